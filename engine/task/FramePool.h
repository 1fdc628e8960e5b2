#pragma once
// Recycled memory for short-lived blocks: the coroutine frames and states of step tasks, and
// scene objects with their behaviours and behaviour lists. A task started every few frames (a
// gem's motion, an animation delay) or an object made and destroyed every few frames (a gem)
// would otherwise cost heap allocations each time. Blocks are kept per size class (multiples of 64
// bytes up to 2 KiB) on a free list of the allocating thread and reused for the next block of that
// class; larger blocks go to the heap. Kept blocks are not returned to the heap. Built with
// AddressSanitizer, every block goes to the heap, so that a use after free is still caught.
//
// Allocate and Free are inline: their callers pass sizes known when they are compiled, so a
// block's class is worked out then and taking or giving back a kept block is a list step.

#include <array>
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define MATCH3_FRAME_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MATCH3_FRAME_POOL_OFF 1
#endif
#endif

namespace Engine::FramePool {

namespace Detail {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // up to 2 KiB

struct FreeBlock {
    FreeBlock* next;
};

#ifndef MATCH3_FRAME_POOL_OFF
// The free lists of this thread. Plain pointers, never destroyed: a block freed while the
// program ends (a task held by a static object) still finds its list.
inline thread_local constinit std::array<FreeBlock*, kClasses> heads{};
#endif

// The size class of a block of `size` bytes; kClasses or more for a block too large to keep.
constexpr std::size_t ClassOf(std::size_t size) noexcept {
    return size == 0 ? 0 : (size - 1) / kGranule;
}

}  // namespace Detail

// A block of at least `size` bytes, aligned for any fundamental type.
[[nodiscard]] inline void* Allocate(std::size_t size) {
#ifndef MATCH3_FRAME_POOL_OFF
    const std::size_t c = Detail::ClassOf(size);
    if (c < Detail::kClasses) {
        Detail::FreeBlock*& head = Detail::heads[c];
        if (Detail::FreeBlock* block = head) {
            head = block->next;
            return block;
        }
        return ::operator new((c + 1) * Detail::kGranule);
    }
#endif
    return ::operator new(size);
}

// Gives back a block from Allocate(size) (the same size).
inline void Free(void* block, std::size_t size) noexcept {
    if (!block) return;
#ifndef MATCH3_FRAME_POOL_OFF
    const std::size_t c = Detail::ClassOf(size);
    if (c < Detail::kClasses) {
        auto* free = static_cast<Detail::FreeBlock*>(block);
        Detail::FreeBlock*& head = Detail::heads[c];
        free->next = head;
        head = free;
        return;
    }
#else
    (void)size;
#endif
    ::operator delete(block);
}

// An allocator for std::allocate_shared over the pool.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() noexcept = default;
    template <class U>
    Allocator(const Allocator<U>& /*other*/) noexcept {}  // NOLINT: rebinding converts
    [[nodiscard]] T* allocate(std::size_t n) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                      "pool blocks have the heap's default alignment");
        return static_cast<T*>(Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>& /*other*/) const noexcept {
        return true;
    }
};

}  // namespace Engine::FramePool
