#pragma once
// Textures kept by a key while they are drawn: an entry that has not been used for `keepFrames`
// drawn frames is destroyed at the next sweep (one every `sweepFrames` drawn frames), so pictures
// made for a passing size or a text that changed do not pile up. Null textures (a failed load)
// are kept like any other answer.

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <utility>

namespace Engine {

// Every texture a cache makes is stamped with a serial number of its own (its SDL user data), so
// that whoever remembers a texture from an earlier frame (the painter, comparing pictures) can
// tell it from a later texture that got the same address.
struct TextureSerial {
    // Stamps `texture` with the next serial number.
    static void Stamp(SDL_Texture* texture) noexcept {
        SDL_SetTextureUserData(texture, reinterpret_cast<void*>(++last_));
    }
    // The serial number of `texture`; 0 for a texture no cache made.
    [[nodiscard]] static std::uintptr_t Of(SDL_Texture* texture) noexcept {
        return reinterpret_cast<std::uintptr_t>(SDL_GetTextureUserData(texture));
    }

  private:
    static inline std::uintptr_t last_ = 0;
};

struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
};

template <class Key, class Hash = std::hash<Key>>
class TextureCache {
  public:
    explicit TextureCache(std::int64_t keepFrames = 180, std::int64_t sweepFrames = 60) noexcept
        : keepFrames_(keepFrames), sweepFrames_(sweepFrames > 0 ? sweepFrames : 1) {}
    ~TextureCache() { Clear(); }
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The entry for `key`, made by `make()` (returning a CachedTexture) when absent.
    template <class Make>
    CachedTexture Get(const Key& key, Make&& make) {
        auto it = entries_.find(key);
        if (it == entries_.end()) {
            CachedTexture made = make();
            if (made.texture) TextureSerial::Stamp(made.texture);
            ++changes_;
            it = entries_.emplace(key, Entry{made, frame_}).first;
        }
        it->second.lastUsed = frame_;
        return it->second.value;
    }
    // The entry for `key` if there is one (marked as used).
    const CachedTexture* Find(const Key& key) {
        auto it = entries_.find(key);
        if (it == entries_.end()) return nullptr;
        it->second.lastUsed = frame_;
        return &it->second.value;
    }
    // Ends a drawn frame; every `sweepFrames` frames, entries unused for too long are destroyed.
    void EndFrame() {
        if (++frame_ % sweepFrames_ != 0) return;
        std::erase_if(entries_, [this](auto& kv) {
            if (frame_ - kv.second.lastUsed <= keepFrames_) return false;
            if (kv.second.value.texture) SDL_DestroyTexture(kv.second.value.texture);
            ++changes_;
            return true;
        });
    }
    // Destroys the texture of `key`, which answers null from then on (as a failed make does).
    void Drop(const Key& key) {
        auto it = entries_.find(key);
        if (it == entries_.end()) return;
        if (it->second.value.texture) SDL_DestroyTexture(it->second.value.texture);
        it->second.value = CachedTexture{};
    }
    void Clear() {
        for (auto& [key, e] : entries_)
            if (e.value.texture) SDL_DestroyTexture(e.value.texture);
        entries_.clear();
    }
    [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
    // How many entries were made or destroyed so far.
    [[nodiscard]] std::int64_t changes() const noexcept { return changes_; }
    // The bytes of the textures used in the last ended frame (four a pixel, as they are held).
    [[nodiscard]] std::size_t BytesUsedLastFrame() const noexcept { return Bytes(true); }
    // The bytes of all the textures kept.
    [[nodiscard]] std::size_t BytesHeld() const noexcept { return Bytes(false); }

  private:
    struct Entry {
        CachedTexture value;
        std::int64_t lastUsed = 0;
    };
    [[nodiscard]] std::size_t Bytes(bool lastFrameOnly) const noexcept {
        std::size_t bytes = 0;
        for (const auto& [key, e] : entries_)
            if ((!lastFrameOnly || e.lastUsed == frame_ - 1) && e.value.texture)
                bytes += static_cast<std::size_t>(e.value.width) *
                         static_cast<std::size_t>(e.value.height) * 4;
        return bytes;
    }
    std::unordered_map<Key, Entry, Hash> entries_;
    std::int64_t frame_ = 0;
    std::int64_t keepFrames_;
    std::int64_t sweepFrames_;
    std::int64_t changes_ = 0;
};

}  // namespace Engine
