// The stable counting pass behind the radix sorts of the structural
// operations, and the identity permutation they start from.
//
// One pass sorts item numbers into h buckets by a digit 0..h-1 over h+1 int32
// slots on the x-stack: clear the slots, count digit d in slot d+1, sum the
// slots in place so that slot d holds the first output position of digit d,
// then scatter the items in input order, each to its slot's position, which
// then moves on by one.  Items with equal digits keep their input order.
// Nothing shifts the slots back: afterwards slot d holds the end of bucket d.
//
// The sorts differ in where the digits come from, in which order the items
// are counted (the histogram does not depend on it) and in when a pass is
// skipped; they pass those in as functions.
#pragma once

#include <cstdint>

#include "module/entry.hpp"

namespace pendrix::structure {

// Int64 digit of a key on one axis: (key / stride) mod extent, truncating.
inline int64_t axis_digit(int64_t key, int64_t stride, int64_t extent) {
    return trunc_rem(trunc_div(key, stride), extent);
}

// Counts the key of each of n items in slot key+1 and sums the first h+1
// slots in place, so that slot d holds the first output position of key d
// and slot h the end of the last bucket.  The slots must start at zero.
template <class Key>
inline void count_and_prefix(const Array<int32_t>& xi32, int32_t slot_base, int32_t h, int64_t n, Key key) {
    for (int64_t j = 0; j < n; ++j) {
        int32_t& s = xi32.at(slot_base, int64_t(key(j)) + 1);
        s = wrap_add(s, int32_t(1));
    }
    for (int64_t j = 0; j < int64_t(h); ++j) {
        int32_t& s = xi32.at(slot_base, j + 1);
        s = wrap_add(s, xi32.at(slot_base, j));
    }
}

// One pass over n items with h buckets whose slots start at xi32[slot_base].
//   count_item(j)   the j-th item counted
//   scatter_item(j) the j-th item scattered, in input order
//   digit(q)        the bucket of item q
//   place(s, q)     puts item q at output position s
// The slots are cleared only when h >= 0 (h+1 of them).
template <class CountItem, class ScatterItem, class Digit, class Place>
inline void counting_pass(const Array<int32_t>& xi32, int32_t slot_base, int32_t h, int64_t n,
                          CountItem count_item, ScatterItem scatter_item, Digit digit, Place place) {
    for (int64_t k = 0; k <= int64_t(h); ++k) xi32.at(slot_base, k) = 0;
    count_and_prefix(xi32, slot_base, h, n, [&](int64_t j) { return digit(count_item(j)); });
    for (int64_t j = 0; j < n; ++j) {
        const int32_t q = scatter_item(j);
        int32_t& s = xi32.at(slot_base, digit(q));
        place(s, q);
        s = wrap_add(s, int32_t(1));
    }
}

// The pass most sorts run: items are read from the permutation area at
// `from` and written to the one at `to`, and counted in the same order.
template <class Digit>
inline void permutation_pass(const Array<int32_t>& xi32, int32_t slot_base, int32_t h, int64_t n, int32_t from,
                             int32_t to, Digit digit) {
    const auto item = [&](int64_t j) { return xi32.at(from, j); };
    counting_pass(xi32, slot_base, h, n, item, item, digit,
                  [&](int32_t s, int32_t q) { xi32.at(to, s) = q; });
}

// Element numbers 0..n-1 at xi32[base]; nothing when n < 1.
inline void identity_permutation(const Array<int32_t>& xi32, int32_t base, int32_t n) {
    for (int32_t i = 0; i < n; ++i) xi32.at(base, i) = i;
}

inline void swap_bases(int32_t& a, int32_t& b) {
    const int32_t t = a;
    a = b;
    b = t;
}

}  // namespace pendrix::structure
