#pragma once
// Recycled memory for short-lived blocks: the coroutine frames and states of step tasks, and
// scene objects with their behaviours and behaviour lists. A task started every few frames (a
// gem's motion, an animation delay) or an object made and destroyed every few frames (a gem)
// would otherwise cost heap allocations each time. Blocks are kept per size class (multiples of 64
// bytes up to 2 KiB) on a free list of the allocating thread and reused for the next block of that
// class; larger blocks go to the heap. Kept blocks are not returned to the heap. Built with
// AddressSanitizer, every block goes to the heap, so that a use after free is still caught.

#include <cstddef>
#include <new>

namespace Engine::FramePool {

// A block of at least `size` bytes, aligned for any fundamental type.
[[nodiscard]] void* Allocate(std::size_t size);
// Gives back a block from Allocate(size) (the same size).
void Free(void* block, std::size_t size) noexcept;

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
