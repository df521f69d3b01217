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
// 64 bits.  For d >= 2 that is the high word shifted by l-1; d = 1 is the
// identity; the test is the same for a whole pass, so it predicts well.
class InvariantDivisor {
    __extension__ typedef unsigned __int128 Wide;

public:
    InvariantDivisor() = default;
    explicit InvariantDivisor(uint64_t d) : one_(d == 1) {
        int l = 0;
        while (l < 63 && (uint64_t(1) << l) < d) ++l;
        if (one_) return;
        shift_ = l - 1;
        // ceil(2^(63+l) / d), formed in 128 bits.
        const Wide p = Wide(1) << (63 + l);
        multiplier_ = uint64_t((p + d - 1) / d);
    }
    uint64_t divide(uint64_t x) const {
        if (one_) return x;
        const Wide product = Wide(x) * Wide(multiplier_);
        return uint64_t(product >> 64) >> shift_;
    }

private:
    uint64_t multiplier_ = 0;
    int shift_ = 0;
    bool one_ = true;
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
            uint64_t x = uint64_t(key);
            // Hides that x is a non-negative int64: knowing it, the compiler
            // widens it as signed for the 128-bit product, one multiply more.
            asm("" : "+r"(x));
            const uint64_t q = by_stride_.divide(x);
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
inline void clear_buckets(Array<S> slot, int64_t nbucket) {
    for (int64_t k = 0; k <= nbucket; ++k) slot[k] = 0;
}

// Step 2: key(i) counted in slot key+1 for the items i = 0..m-1.
template <class S, class Key>
inline void count_keys(Array<S> slot, int64_t m, Key key) {
    for (int64_t i = 0; i < m; ++i) {
        S& s = slot[int64_t(key(i)) + 1];
        s = wrap_add(s, S(1));
    }
}

// Step 3: slot k+1 += slot k for k = 0..nbucket-1.
template <class S>
inline void prefix_buckets(Array<S> slot, int64_t nbucket) {
    for (int64_t k = 0; k < nbucket; ++k) slot[k + 1] = wrap_add(slot[k + 1], slot[k]);
}

// Step 4: for the items i = 0..m-1 in input order, q = item(i) goes to the
// position its key's slot holds (place(position, q)), and the slot moves on.
template <class S, class Item, class Key, class Place>
inline void scatter_items(Array<S> slot, int64_t m, Item item, Key key, Place place) {
    for (int64_t i = 0; i < m; ++i) {
        const auto q = item(i);
        S& s = slot[int64_t(key(q))];
        place(s, q);
        s = wrap_add(s, S(1));
    }
}

// Step 4 over a permutation area: the items are the entry numbers from[0..m-1]
// and each goes to `to`.  Visiting entries in that order makes every key a
// gather from the caller's arrays, so the keys of entries 0..m-1 are computed
// once in entry order into a table a fraction of their size, and the scatter
// reads them from there (fetched a few items ahead).  An entry number outside
// 0..m-1, or a table that cannot be allocated, takes key(e) directly: the
// result is the same either way.
template <class S, class Key>
inline void scatter_permutation(Array<S> slot, int64_t m, Array<const int32_t> from, Array<int32_t> to, Key key) {
    const auto place = [=](int32_t s, int32_t e) { to[s] = e; };
    const auto item = [=](int64_t i) { return from[i]; };
    ScratchArray<int32_t> table(m);
    if (!table.ok()) {
        scatter_items(slot, m, item, key, place);
        return;
    }
    int32_t* const keys = table.data();
    for (int64_t e = 0; e < m; ++e) keys[e] = int32_t(key(e));
    constexpr int64_t ahead = 16;
    scatter_items(
        slot, m,
        [=](int64_t i) {
            if (i + ahead < m) {
                const uint64_t next = uint32_t(from[i + ahead]);
                __builtin_prefetch(keys + (next < uint64_t(m) ? next : 0));
            }
            return from[i];
        },
        [=](int32_t e) { return uint64_t(uint32_t(e)) < uint64_t(m) ? int64_t(keys[e]) : int64_t(key(e)); }, place);
}

// Step 5: slot k = slot k-1 for k = nbucket down to 1; slot 0 is the caller's.
template <class S>
inline void shift_back(Array<S> slot, int64_t nbucket) {
    for (int64_t k = nbucket; k >= 1; --k) slot[k] = slot[k - 1];
}

// Steps 1 to 4 in one call: m items, keys in [0, nbucket), counted in the
// order item(0..m-1) and scattered in the same order.
template <class S, class Item, class Key, class Place>
inline void counting_sort(Array<S> slot, int64_t nbucket, int64_t m, Item item, Key key, Place place) {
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
