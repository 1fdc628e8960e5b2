#pragma once
// A UI event: listeners set in the scene data (persistent) and listeners added by code.
// `RemoveAllListeners` removes only those added by code, as on the phone engine.

#include <functional>
#include <vector>

namespace Engine {

template <class... Args>
class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;

    // Scene data: a listener that code cannot remove.
    void AddPersistentListener(Listener fn) { persistent_.push_back(std::move(fn)); }
    // Adds a listener; the returned id removes it.
    int AddListener(Listener fn) {
        runtime_.push_back({++nextId_, std::move(fn)});
        return nextId_;
    }
    void RemoveListener(int id) {
        std::erase_if(runtime_, [&](const auto& r) { return r.id == id; });
    }
    void RemoveAllListeners() { runtime_.clear(); }
    [[nodiscard]] int GetPersistentEventCount() const noexcept {
        return static_cast<int>(persistent_.size());
    }
    [[nodiscard]] int RuntimeListenerCount() const noexcept {
        return static_cast<int>(runtime_.size());
    }

    // Persistent listeners first, then those added by code, each in the order added.
    void Invoke(Args... args) const {
        auto p = persistent_;
        auto r = runtime_;
        for (auto& fn : p)
            fn(args...);
        for (auto& e : r)
            e.fn(args...);
    }

  private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Listener> persistent_;
    std::vector<Entry> runtime_;
    int nextId_ = 0;
};

}  // namespace Engine
