#include "engine/task/FramePool.h"

#include <array>

#if defined(__SANITIZE_ADDRESS__)
#define MATCH3_FRAME_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MATCH3_FRAME_POOL_OFF 1
#endif
#endif

namespace Engine::FramePool {
#ifndef MATCH3_FRAME_POOL_OFF
namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // up to 2 KiB

struct FreeBlock {
    FreeBlock* next;
};

// The free lists of this thread. Plain pointers, never destroyed: a block freed while the
// program ends (a task held by a static object) still finds its list.
thread_local constinit std::array<FreeBlock*, kClasses> heads{};

// The size class of a block of `size` bytes; kClasses or more for a block too large to keep.
std::size_t ClassOf(std::size_t size) noexcept {
    return size == 0 ? 0 : (size - 1) / kGranule;
}

}  // namespace
#endif

void* Allocate(std::size_t size) {
#ifndef MATCH3_FRAME_POOL_OFF
    const std::size_t c = ClassOf(size);
    if (c < kClasses) {
        FreeBlock*& head = heads[c];
        if (FreeBlock* block = head) {
            head = block->next;
            return block;
        }
        return ::operator new((c + 1) * kGranule);
    }
#endif
    return ::operator new(size);
}

void Free(void* block, std::size_t size) noexcept {
    if (!block) return;
#ifndef MATCH3_FRAME_POOL_OFF
    const std::size_t c = ClassOf(size);
    if (c < kClasses) {
        auto* free = static_cast<FreeBlock*>(block);
        FreeBlock*& head = heads[c];
        free->next = head;
        head = free;
        return;
    }
#else
    (void)size;
#endif
    ::operator delete(block);
}

}  // namespace Engine::FramePool
