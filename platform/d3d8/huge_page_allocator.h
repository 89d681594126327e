// huge_page_allocator.h: an allocator backing big blocks with huge pages (back, depth buffers).
// Needs: Linux madvise(MADV_HUGEPAGE) (elsewhere ordinary memory).
//   [X] a block of kThreshold (1 MiB) or more is rounded up to whole 2 MiB pages, aligned to
//       2 MiB, and the kernel is asked to back it with huge pages (madvise MADV_HUGEPAGE; where
//       transparent huge pages are off, or the kernel has none to give, it is ordinary memory)
//   [X] smaller blocks come from operator new
//   [X] allocation failure throws std::bad_alloc, as std::allocator does
//   [X] under AddressSanitizer the rounding past a block's end is poisoned, so that a read or
//       write past the end is reported as it would be in a block of the exact size
//
// Filling a new 870 x 640 back and depth buffer then takes a few page faults instead of about
// 800, which was a large part of creating the device, and so of the program's time to its first
// frame.
#pragma once

#include <sanitizer/asan_interface.h>  // ASAN_(UN)POISON_MEMORY_REGION: no-ops without ASan
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>

namespace d3d8 {

namespace huge_pages {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kThreshold = std::size_t{1} << 20;

inline std::size_t rounded(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

inline void* allocate(std::size_t bytes) {
    if (bytes < kThreshold) return ::operator new(bytes);
    if (bytes > std::numeric_limits<std::size_t>::max() - kHugePage) throw std::bad_alloc();
    const std::size_t size = rounded(bytes);
    void* p = nullptr;
    if (posix_memalign(&p, kHugePage, size) != 0 || p == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(p, size, MADV_HUGEPAGE);  // advice only: its result changes nothing
#endif
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(p) + bytes, size - bytes);
    return p;
}

inline void deallocate(void* p, std::size_t bytes) {
    if (bytes < kThreshold) {
        ::operator delete(p);
        return;
    }
    ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(p) + bytes, rounded(bytes) - bytes);
    std::free(p);
}

}  // namespace huge_pages

template <class T>
struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() noexcept = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(huge_pages::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { huge_pages::deallocate(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace d3d8
