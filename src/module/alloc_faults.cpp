// The allocation switch of the test build: the suite fails the n-th
// allocation of a call on purpose, to run the MemoryError path of every
// scratch array and object-list table.  The release build has none of this:
// there frame_calloc is calloc and the initialiser is the only export.
#ifdef PENDRIX_ALLOC_FAULTS
#include "frame.hpp"

namespace pendrix {
namespace {

// Allocations counted since the switch was last set, and the one to fail
// (0: none).  Entry points run under the interpreter lock, one at a time.
int64_t allocations_made = 0;
int64_t allocation_to_fail = 0;

}  // namespace

void* frame_calloc(size_t count, size_t size) {
    allocations_made += 1;
    if (allocations_made == allocation_to_fail) return nullptr;
    return std::calloc(count, size);
}

}  // namespace pendrix

// Reached through ctypes from the tests.
extern "C" __attribute__((visibility("default"))) void pendrix_fail_allocation(int64_t n) {
    pendrix::allocation_to_fail = n;
    pendrix::allocations_made = 0;
}

extern "C" __attribute__((visibility("default"))) int64_t pendrix_allocations_made() {
    return pendrix::allocations_made;
}
#endif
