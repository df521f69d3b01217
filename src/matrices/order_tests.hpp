// Order tests over int64 runs shared by the checks of compressed rows, coefficient
// lists and affine rows.  Each stops reading at the first pair that fails.
#pragma once

#include <cstdint>

#include "module/entry.hpp"

namespace pendrix::matrices {

// a[k] <= a[k+1] for k = 0..n-1 (n+1 entries read); true when n <= 0.
inline bool never_decreases(Array<const int64_t> a, int64_t n) {
    for (int64_t k = 0; k < n; ++k)
        if (a[k] > a[k + 1]) return false;
    return true;
}

// a[k] < a[k+1] for k = 0..n-1; true when n <= 0.
inline bool strictly_increases(Array<const int64_t> a, int64_t n) {
    for (int64_t k = 0; k < n; ++k)
        if (a[k] >= a[k + 1]) return false;
    return true;
}

// Clears a success flag that is still set when the test fails; a cleared flag
// stays cleared and the test is not run.
template <class Test>
inline void keep_if(int32_t& ok, Test test) {
    if (ok != 0 && !test()) ok = 0;
}

}  // namespace pendrix::matrices
