// Repeats of an index set along a new leading or trailing axis or along an
// existing axis (sparse keys, or a dense scatter).
//
// The sparse kernels write reps*n entries from the running position `count`.
// The leading and trailing repeats keep the keys ascending; the repeat along
// an existing axis groups the copies of each operand entry together, which
// leaves the keys out of order for the caller's axis sort.
#include "module/entry.hpp"

namespace pendrix::indexsets {
namespace {

struct SparseRepeat {
    Array<int64_t> rnativeidxs, rsp;
    Array<const int64_t> tnativeidxs, tsp;
    int32_t count;

    void put(int32_t i, int64_t key) {
        rsp[count] = key;
        rnativeidxs[count] = tnativeidxs[i];
        count = wrap_add(count, int32_t(1));
    }
};

// Copy i (i < reps) of the whole operand at key offset i*blocksize.
int32_t repeat_leading(int64_t blocksize, int32_t reps, int32_t n, SparseRepeat r) {
    for (int64_t i = 0; i < reps; ++i) {
        const int64_t shift = wrap_mul(i, blocksize);
        for (int32_t w = 0; w < n; ++w) r.put(w, wrap_add(shift, r.tsp[w]));
    }
    return r.count;
}

// Each element repeated in place along a new last axis of extent reps.
int32_t repeat_trailing(int32_t reps, int32_t n, SparseRepeat r) {
    if (reps <= 0) return r.count;  // the operand is read only for copies written
    for (int32_t i = 0; i < n; ++i) {
        const int64_t base = wrap_mul(r.tsp[i], int64_t(reps));
        for (int64_t j = 0; j < reps; ++j) r.put(i, wrap_add(base, j));
    }
    return r.count;
}

struct AxisRepeat {
    int64_t extent, inner, outer_stride, outer_div, axis_div;
};

// The operand (outer, extent, inner) becomes (outer, reps*extent, inner); copy
// j of axis coordinate c lands on c + j*extent.
int32_t repeat_on_axis(const AxisRepeat& a, int32_t reps, int32_t n, SparseRepeat r) {
    if (reps <= 0) return r.count;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t w = r.tsp[i];
        const int64_t o = wrap_mul(trunc_div(w, a.outer_div), a.outer_stride);
        const int64_t c = trunc_rem(trunc_div(w, a.axis_div), a.extent);
        const int64_t oe = wrap_add(o, trunc_rem(w, a.inner));
        for (int64_t j = 0; j < reps; ++j)
            r.put(i, wrap_add(oe, wrap_mul(wrap_add(c, wrap_mul(j, a.extent)), a.inner)));
    }
    return r.count;
}

// Dense scatter of the block (outer, extent, inner) read from pos; returns
// pos advanced over the operand, also when reps is 0.
int32_t repeat_dense(int32_t outer, int32_t extent, int32_t inner, int32_t pos, int32_t reps,
                     Array<int64_t> rnativeidxs, int32_t outer_stride, int32_t axis_stride,
                     Array<const int64_t> tnativeidxs) {
    for (int64_t i = 0; i < outer; ++i)
        for (int64_t a = 0; a < extent; ++a) {
            for (int64_t b = 0; b < inner && reps > 0; ++b) {
                const int64_t x = tnativeidxs[wrap_add(int64_t(pos), b)];
                const int64_t at = wrap_add(wrap_mul(i, int64_t(outer_stride)), b);
                for (int64_t j = 0; j < reps; ++j)
                    rnativeidxs[wrap_add(wrap_mul(wrap_add(wrap_mul(j, int64_t(extent)), a), int64_t(axis_stride)),
                                         at)] = x;
            }
            if (inner > 0) pos = wrap_add(pos, inner);
        }
    return pos;
}

}  // namespace
}  // namespace pendrix::indexsets

using namespace pendrix::indexsets;

// The caller keeps count + reps * n below 2^31: the output position is int32.
PENDRIX_ENTRY(208,
              (L(blocksize), I(count), I(reps), I(n), OUT(i64, rnativeidxs), OUT(i64, rsp), IN(i64, tnativeidxs),
               IN(i64, tsp)),
              (V(count)),
              count = repeat_leading(blocksize, reps, n, SparseRepeat{rnativeidxs, rsp, tnativeidxs, tsp, count}));

// The caller keeps count + reps * n below 2^31: the output position is int32.
PENDRIX_ENTRY(209, (I(count), I(reps), I(n), OUT(i64, rnativeidxs), OUT(i64, rsp), IN(i64, tnativeidxs), IN(i64, tsp)),
              (V(count)), count = repeat_trailing(reps, n, SparseRepeat{rnativeidxs, rsp, tnativeidxs, tsp, count}));

// The caller keeps count + reps * n below 2^31: the output position is int32.
PENDRIX_ENTRY(210,
              (I(extent), I(inner), I(count), I(reps), I(n), I(outer_stride), OUT(i64, rnativeidxs), OUT(i64, rsp),
               I(outer_div), I(axis_div), IN(i64, tnativeidxs), IN(i64, tsp)),
              (V(count)),
              count = repeat_on_axis(AxisRepeat{extent, inner, outer_stride, outer_div, axis_div}, reps, n,
                                     SparseRepeat{rnativeidxs, rsp, tnativeidxs, tsp, count}));

// The caller keeps pos + outer * extent * inner below 2^31: the read position is int32.
PENDRIX_ENTRY(218,
              (I(outer), I(extent), I(inner), I(pos), I(reps), OUT(i64, rnativeidxs), I(outer_stride), I(axis_stride),
               IN(i64, tnativeidxs)),
              (V(pos)),
              pos = repeat_dense(outer, extent, inner, pos, reps, rnativeidxs, outer_stride, axis_stride, tnativeidxs));
