// The stable counting sorts on int64 pointer slots behind the triplet
// conversions and the compressed-row build.
//
// A key q is counted in slot q + lead, a running sum turns the counts into
// bucket starts, and the scatter takes each entry's position from its
// bucket's cursor slot, which then moves on by one; entries of equal key keep
// their input order.  Nothing shifts the slots back.
//
// The triplet conversions count with lead 2 over nkeys+2 slots: after the
// running sum slot q+1 holds the start of bucket q and is its cursor, and
// after the scatter slot q holds that start, so slots 0..nkeys are the
// compressed pointers as they stand.  The compressed-row build counts with
// lead 1 over nrow+1 slots, scatters through slot q and shifts back itself.
#pragma once

#include <cstdint>

#include "module/entry.hpp"

namespace pendrix::matrices {

// How far ahead the scatters and gathers in random order fetch their entries.
inline constexpr int64_t kAhead = 32;
inline void prefetch(const void* p) { __builtin_prefetch(p, 0, 3); }
inline void prefetch_write(const void* p) { __builtin_prefetch(p, 1, 3); }

inline void add_one(int64_t& slot) { slot = wrap_add(slot, int64_t(1)); }

// slots[key(k) + lead] += 1 for k < n.
template <class Key>
inline void count_keys(const Array<int64_t>& slots, int64_t lead, int64_t n, Key key) {
    for (int64_t k = 0; k < n; ++k) add_one(slots[int64_t(key(k)) + lead]);
}

// slots[k] += slots[k-1] for k = first..last, in increasing k; nothing when
// last < first, and slot first-1 is read but never written.
inline void running_sum(const Array<int64_t>& slots, int64_t first, int64_t last) {
    for (int64_t k = first; k <= last; ++k) slots[k] = wrap_add(slots[k], slots[k - 1]);
}

// The position a cursor slot holds; the slot moves on to the next one.
inline int64_t take_position(int64_t& cursor) {
    const int64_t q = cursor;
    add_one(cursor);
    return q;
}

// The pointer slots of a triplet conversion: a key is counted two slots up
// and its bucket's cursor is the slot one up.
inline constexpr int64_t kTwoSlotLead = 2;

template <class Key>
inline void two_slot_count(const Array<int64_t>& slots, int64_t n, Key key) {
    count_keys(slots, kTwoSlotLead, n, key);
}

// The prefix through `last_slot`: slots 2..last_slot; below 2 nothing.
inline void two_slot_prefix(const Array<int64_t>& slots, int32_t last_slot) {
    running_sum(slots, kTwoSlotLead, last_slot);
}

// The cursor of bucket `key` once the prefix has run.  Through a view that starts
// at slot 1 (the transposing scatter's) the cursor of bucket q is slot q itself.
inline int64_t& two_slot_cursor(const Array<int64_t>& slots, int64_t key) { return slots[key + 1]; }

}  // namespace pendrix::matrices
