// vtable_slot.h: the virtual-table slot of a virtual member function, for checking slot order.
// Needs: the Itanium C++ ABI on x86 (g++ and clang on Linux), where a pointer to a virtual
// member function holds 1 + the slot's byte offset in the table.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__GXX_ABI_VERSION) && (defined(__x86_64__) || defined(__i386__))
#define DEMO_HAS_VTABLE_SLOTS 1
#else
#define DEMO_HAS_VTABLE_SLOTS 0
#endif

namespace probe {

// Slot index of the virtual member function f, or -1 when f is not virtual.
template <class F>
long vtableSlot(F f) {
    static_assert(sizeof(F) == 2 * sizeof(void*), "an Itanium pointer to member function");
    struct {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adj;
    } raw;
    std::memcpy(&raw, &f, sizeof(raw));
    if ((raw.ptr & 1) == 0) return -1;
    return static_cast<long>((raw.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

}  // namespace probe
