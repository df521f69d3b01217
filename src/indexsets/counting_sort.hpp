// The stable counting sort shared by the sorts of index sets, and the axis
// digit that the radix sort by axes feeds it.
//
// A counting sort of m items into n buckets uses n+1 slots: clear them, count
// key k in slot k+1, sum the slots in place so that slot k holds the first
// output position of bucket k, then scatter the items in input order, each to
// the position its slot holds, which then moves on by one.  Items with equal
// keys keep their input order, and afterwards slot k holds the end of bucket
// k.  An optional shift back turns the slots into bucket starts again.  The
// callers drive the steps one at a time (one entry point per step) or all at
// once, over int32 or int64 slots.
//
// The digit of a linear index on an axis is (index / stride) % extent with
// truncating division.  Both divisors stay fixed for a whole pass, so the
// digit precomputes a multiply-and-shift for each and divides with that.
#pragma once

#include <cstdint>

#include "module/entry.hpp"
#include "structure/counting_pass.hpp"

namespace pendrix::indexsets {

// Division of a non-negative int64 by a fixed positive divisor d through one
// 64x64->128 multiplication: with l = ceil(log2 d) and m = ceil(2^(63+l) / d),
// floor(x / d) = (x * m) >> (63 + l) for every 0 <= x < 2^63, and m fits in
// 64 bits.
class InvariantDivisor {
    __extension__ typedef unsigned __int128 Wide;

public:
    InvariantDivisor() = default;
    explicit InvariantDivisor(uint64_t d) {
        int l = 0;
        while (l < 63 && (uint64_t(1) << l) < d) ++l;
        shift_ = 63 + l;
        // ceil(2^(63+l) / d), formed in 128 bits.
        const Wide p = Wide(1) << shift_;
        multiplier_ = uint64_t((p + d - 1) / d);
    }
    uint64_t divide(uint64_t x) const { return uint64_t((Wide(x) * multiplier_) >> shift_); }

private:
    uint64_t multiplier_ = 0;
    int shift_ = 0;
};

// The coordinate of a linear index on one axis: (key / stride) % extent in
// int64 truncating arithmetic.  Positive divisors and non-negative keys (every
// valid pattern entry) take the precomputed divisions; anything else takes the
// plain ones, which give the same truncating result.
class AxisDigit {
public:
    AxisDigit(int64_t stride, int64_t extent) : stride_(stride), extent_(extent), fast_(stride > 0 && extent > 0) {
        if (fast_) {
            by_stride_ = InvariantDivisor(uint64_t(stride));
            by_extent_ = InvariantDivisor(uint64_t(extent));
        }
    }
    int64_t operator()(int64_t key) const {
        if (fast_ && key >= 0) [[likely]] {
            const uint64_t q = by_stride_.divide(uint64_t(key));
            return int64_t(q - by_extent_.divide(q) * uint64_t(extent_));
        }
        return structure::axis_digit(key, stride_, extent_);
    }

private:
    int64_t stride_, extent_;
    bool fast_;
    InvariantDivisor by_stride_, by_extent_;
};

// Step 1: slots 0..nbucket set to 0; nothing when nbucket < 0.
template <class S>
inline void clear_buckets(const Array<S>& slot, int64_t nbucket) {
    for (int64_t k = 0; k <= nbucket; ++k) slot[k] = 0;
}

// Step 2: key(i) counted in slot key+1 for the items i = 0..m-1.
template <class S, class Key>
inline void count_keys(const Array<S>& slot, int64_t m, Key key) {
    for (int64_t i = 0; i < m; ++i) {
        S& s = slot[int64_t(key(i)) + 1];
        s = wrap_add(s, S(1));
    }
}

// Step 3: slot k+1 += slot k for k = 0..nbucket-1.
template <class S>
inline void prefix_buckets(const Array<S>& slot, int64_t nbucket) {
    for (int64_t k = 0; k < nbucket; ++k) slot[k + 1] = wrap_add(slot[k + 1], slot[k]);
}

// Step 4: for the items i = 0..m-1 in input order, q = item(i) goes to the
// position its key's slot holds (place(position, q)), and the slot moves on.
template <class S, class Item, class Key, class Place>
inline void scatter_items(const Array<S>& slot, int64_t m, Item item, Key key, Place place) {
    for (int64_t i = 0; i < m; ++i) {
        const auto q = item(i);
        S& s = slot[int64_t(key(q))];
        place(s, q);
        s = wrap_add(s, S(1));
    }
}

// Step 5: slot k = slot k-1 for k = nbucket down to 1; slot 0 is the caller's.
template <class S>
inline void shift_back(const Array<S>& slot, int64_t nbucket) {
    for (int64_t k = nbucket; k >= 1; --k) slot[k] = slot[k - 1];
}

// Steps 1 to 4 in one call: m items, keys in [0, nbucket), counted in the
// order item(0..m-1) and scattered in the same order.
template <class S, class Item, class Key, class Place>
inline void counting_sort(const Array<S>& slot, int64_t nbucket, int64_t m, Item item, Key key, Place place) {
    clear_buckets(slot, nbucket);
    count_keys(slot, m, [&](int64_t i) { return key(item(i)); });
    prefix_buckets(slot, nbucket);
    scatter_items(slot, m, item, key, place);
}

// Entry numbers 0..n-1; nothing when n < 1.
inline void identity(const Array<int32_t>& area, int32_t n) {
    for (int32_t i = 0; i < n; ++i) area[i] = i;
}

}  // namespace pendrix::indexsets
