// Counting sorts on the work stacks, one step per entry point: clear the
// bucket slots, count the keys, form the prefix sums, scatter the entry
// numbers.  The slots carry the sort's state from step to step; they and the
// permutation lie in xi32, the int64 keys in wi64 or xi64.  Entry i falls in
// bucket key(i) mod m (truncating 64-bit remainder), which for row-major
// linear indexes and m columns is the entry's column.
#include <cstdint>

#include "module/entry.hpp"
#include "records/record.hpp"

namespace pendrix {
namespace {

using records::fill_run;
using records::seg;

inline int64_t bucket(int64_t key, int32_t m) { return trunc_rem(key, int64_t(m)); }

// Clear: slots 0 to n (n + 1 of them); nothing when n < 0.
void clear_slots(int32_t n, Array<int32_t> xi32, int32_t xptr_base) {
    fill_run(seg(xi32, xptr_base), int64_t(n) + 1, 0);
}

// Count: slot[b + 1] += 1 for the bucket b of each key, in key order.
void count_keys(int32_t m, int32_t count, Seg<const int64_t> keys, Array<int32_t> xi32, int32_t xptr_base) {
    const auto slot = seg(xi32, xptr_base);
    for (int32_t i = 0; i < count; ++i) {
        const int64_t b = bucket(keys[i], m) + 1;
        slot[b] = wrap_add(slot[b], 1);
    }
}

// Prefix sums, bucket form: slot[k + 1] += slot[k] for k = 0 to n - 1.
void prefix_buckets(int32_t n, Array<int32_t> xi32, int32_t xptr_base) {
    const auto slot = seg(xi32, xptr_base);
    for (int64_t k = 0; k < n; ++k) slot[k + 1] = wrap_add(slot[k + 1], slot[k]);
}

// Prefix sums, slot form: slot[k] += slot[k - 1] for k = 1 to n - 1.
void prefix_slots(int32_t n, Array<int32_t> xi32, int32_t xptr_base) {
    const auto slot = seg(xi32, xptr_base);
    for (int64_t k = 1; k < n; ++k) slot[k] = wrap_add(slot[k], slot[k - 1]);
}

// Scatter: in key order, perm[slot[b]] = i, then slot[b] += 1.  Entries
// only move forward within their bucket, so the order is stable.
void scatter_keys(int32_t m, int32_t count, Seg<const int64_t> keys, Array<int32_t> xi32, int32_t xperm_base,
                  int32_t xptr_base) {
    const auto slot = seg(xi32, xptr_base);
    const auto perm = seg(xi32, xperm_base);
    for (int32_t i = 0; i < count; ++i) {
        const int64_t b = bucket(keys[i], m);
        perm[slot[b]] = i;
        slot[b] = wrap_add(slot[b], 1);
    }
}

}  // namespace
}  // namespace pendrix

// Clear n + 1 slots.
PENDRIX_ENTRY(325, (I(n), I(xptr_base), OUTR(i32, xi32)),
              (),
              clear_slots(n, xi32, xptr_base));

PENDRIX_ENTRY(333, (I(n), I(xptr_base), OUTR(i32, xi32)),
              (),
              clear_slots(n, xi32, xptr_base));

PENDRIX_ENTRY(350, (I(n), I(xptr_base), OUTR(i32, xi32)),
              (),
              clear_slots(n, xi32, xptr_base));

// Count, keys in wi64.
PENDRIX_ENTRY(326, (I(m), I(xptr_base), I(nelem), I(sp_base), IN(i64, wi64), OUT(i32, xi32)),
              (),
              count_keys(m, nelem, seg(wi64, sp_base), xi32, xptr_base));

// Count, keys in xi64.
PENDRIX_ENTRY(334, (I(m), I(pnnz), I(xptr_base), I(xsp_base), OUT(i32, xi32), IN(i64, xi64)),
              (),
              count_keys(m, pnnz, seg(xi64, xsp_base), xi32, xptr_base));

PENDRIX_ENTRY(351, (I(m), I(pnnz), I(xptr_base), I(xsp_base), OUT(i32, xi32), IN(i64, xi64)),
              (),
              count_keys(m, pnnz, seg(xi64, xsp_base), xi32, xptr_base));

// Prefix sums over n + 1 bucket slots.
PENDRIX_ENTRY(327, (I(n), I(xptr_base), OUT(i32, xi32)),
              (),
              prefix_buckets(n, xi32, xptr_base));

PENDRIX_ENTRY(352, (I(n), I(xptr_base), OUT(i32, xi32)),
              (),
              prefix_buckets(n, xi32, xptr_base));

// Prefix sums over n slots.
PENDRIX_ENTRY(335, (I(n), I(xptr_base), OUT(i32, xi32)),
              (),
              prefix_slots(n, xi32, xptr_base));

// Scatter, keys in wi64.
PENDRIX_ENTRY(328, (I(m), I(xperm_base), I(xptr_base), I(nelem), I(sp_base), IN(i64, wi64), OUT(i32, xi32)),
              (),
              scatter_keys(m, nelem, seg(wi64, sp_base), xi32, xperm_base, xptr_base));

// Scatter, keys in xi64.
PENDRIX_ENTRY(336, (I(m), I(pnnz), I(xperm_base), I(xptr_base), I(xsp_base), OUT(i32, xi32), IN(i64, xi64)),
              (),
              scatter_keys(m, pnnz, seg(xi64, xsp_base), xi32, xperm_base, xptr_base));

PENDRIX_ENTRY(353, (I(m), I(pnnz), I(xperm_base), I(xptr_base), I(xsp_base), OUT(i32, xi32), IN(i64, xi64)),
              (),
              scatter_keys(m, pnnz, seg(xi64, xsp_base), xi32, xperm_base, xptr_base));
