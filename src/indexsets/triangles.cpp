// Packed triangles of an axis pair: lower-triangle gathers of dense and sparse
// index sets, and expansions of packed triangles into full symmetric blocks.
//
// The pair is block axes 1 (row) and 3 (column) of the five-axis block
// (outer, n, middle, n, inner).  Packed row order puts entry (r, c), c <= r,
// at r(r+1)/2 + c.  Int32 index arithmetic wraps; int64 positions are formed
// from sign-extended int32 arguments.
#include "indexsets/counting_sort.hpp"
#include "module/entry.hpp"

namespace pendrix::indexsets {
namespace {

template <class T>
T row_order_position(T r, T c) {
    return wrap_add(trunc_div(wrap_mul(r, wrap_add(r, T(1))), T(2)), c);
}

// Full block (blocks, n, n, run) from row-ordered packed triangles, written
// consecutively from pos: (a, b) and (b, a) read the same packed run.
int32_t expand_row_order(int32_t n, int32_t blocks, int32_t blocklen, int32_t run, Array<const int64_t> packed,
                         Array<int64_t> out, int32_t pos) {
    if (run <= 0) return pos;
    for (int32_t h = 0; h < blocks; ++h) {
        const int32_t block_start = wrap_mul(h, blocklen);
        for (int32_t a = 0; a < n; ++a)
            for (int32_t b = 0; b < n; ++b) {
                const int32_t t = row_order_position(a > b ? a : b, a < b ? a : b);
                const int32_t from = wrap_mul(wrap_add(block_start, t), run);
                for (int32_t j = 0; j < run; ++j) out[wrap_add(pos, j)] = packed[wrap_add(from, j)];
                pos = wrap_add(pos, run);
            }
    }
    return pos;
}

// Lower triangle of the dense block (d0, d1, d2, d3, d4), the pair moved ahead
// of the middle axis: result (d0, d1(d1+1)/2, d2, d4), written from pos.
int32_t gather_dense_lower(int32_t d0, int32_t d1, int32_t d2, int32_t d3, int32_t d4, int32_t pos,
                           Array<const int64_t> in, Array<int64_t> out) {
    for (int64_t a = 0; a < d0; ++a)
        for (int64_t r = 0; r < d1; ++r) {
            const int64_t ar = wrap_add(wrap_mul(a, int64_t(d1)), r);
            for (int64_t c = 0; c <= r; ++c)
                for (int64_t v = 0; v < d2; ++v) {
                    const int64_t row = wrap_add(wrap_mul(wrap_add(wrap_mul(ar, int64_t(d2)), v), int64_t(d3)), c);
                    const int64_t base = wrap_mul(row, int64_t(d4));
                    for (int64_t w = 0; w < d4; ++w) {
                        out[pos] = in[wrap_add(base, w)];
                        pos = wrap_add(pos, int32_t(1));
                    }
                }
        }
    return pos;
}

struct BlockStrides {
    int64_t s0, s1, s2, s3, s4;  // s4 is not read by the expansion, whose inner stride is 1
};
struct PackedStrides {
    int64_t outer, pair, middle, inner;
};

void identity_int64(int32_t n, Array<int64_t> perm) {
    for (int32_t k = 0; k < n; ++k) perm[k] = k;
}

// Entries of a sparse block on or below the pair's diagonal.
int32_t count_sparse_lower(int32_t d1, int32_t d3, int32_t count, int64_t s1, int64_t s3,
                           Array<const int64_t> sparsity) {
    if (sparsity.absent()) return count;
    const int32_t m = int32_t(sparsity.size());
    const AxisDigit row(s1, d1), column(s3, d3);
    for (int32_t k = 0; k < m; ++k) {
        const int64_t h = sparsity[k];
        if (row(h) >= column(h)) count = wrap_add(count, int32_t(1));
    }
    return count;
}

// The entries the count pass counted, in input order, with their packed keys;
// then the identity permutation the caller sorts by key.
int32_t fill_sparse_lower(int32_t d1, int32_t d2, int32_t d3, int32_t d4, int32_t count,
                          Array<const int64_t> nativeidxs, int32_t nperm, Array<int64_t> perm, Array<int64_t> rnidxs,
                          const PackedStrides& rs, Array<int64_t> rsp, const BlockStrides& s,
                          Array<const int64_t> sparsity) {
    const int32_t m = int32_t(sparsity.size());
    const AxisDigit row(s.s1, d1), column(s.s3, d3), middle(s.s2, d2), inner(s.s4, d4);
    for (int32_t k = 0; k < m; ++k) {
        const int64_t h = sparsity[k];
        const int64_t r = row(h), c = column(h);
        if (r < c) continue;
        const int64_t o = trunc_div(h, s.s0);
        const int64_t v = middle(h), w = inner(h);
        int64_t key = wrap_mul(o, rs.outer);
        key = wrap_add(key, wrap_mul(row_order_position(r, c), rs.pair));
        key = wrap_add(key, wrap_mul(v, rs.middle));
        key = wrap_add(key, wrap_mul(w, rs.inner));
        rnidxs[count] = nativeidxs[k];
        rsp[count] = key;
        count = wrap_add(count, int32_t(1));
    }
    identity_int64(nperm, perm);
    return count;
}

// out[k] = in[perm[k]]: the gather after the caller's sort of perm.
void gather_by_permutation(int32_t n, Array<int64_t> out, Array<const int64_t> perm, Array<const int64_t> in) {
    for (int32_t k = 0; k < n; ++k) out[k] = in[perm[k]];
}

// Full symmetric block (d0, n, d2, n, d4) from the restricted block sequence
// with column >= row, each value complemented: a semidefinite element position
// p becomes the native index ~p of both mirror entries.
void expand_complemented(int32_t d0, int32_t d1, int32_t d2, int32_t d3, int32_t d4, Array<const int64_t> in,
                         Array<int64_t> out, const BlockStrides& s) {
    int32_t t = 0;
    for (int64_t i = 0; i < d0; ++i)
        for (int64_t j = 0; j < d3; ++j)
            for (int64_t k = 0; k < d2; ++k)
                for (int64_t l = j; l < d1; ++l) {
                    const int64_t common = wrap_add(wrap_mul(i, s.s0), wrap_mul(k, s.s2));
                    const int64_t lower = wrap_add(common, wrap_add(wrap_mul(l, s.s1), wrap_mul(j, s.s3)));
                    const int64_t upper = wrap_add(common, wrap_add(wrap_mul(j, s.s1), wrap_mul(l, s.s3)));
                    for (int64_t m = 0; m < d4; ++m) {
                        const int64_t x = ~in[wrap_add(int64_t(t), m)];
                        out[wrap_add(lower, m)] = x;
                        out[wrap_add(upper, m)] = x;
                    }
                    t = wrap_add(t, d4);
                }
}

// Full symmetric block from the restricted block sequence (column >= row when
// `upper`, else column <= row), int32 values copied as they are, read from
// position count on.  dim slot 3 is taken equal to slot 1.
int32_t expand_int32(Array<const int32_t> dim, int32_t count, Array<const int32_t> in, Array<int32_t> out,
                     Array<const int32_t> stride, bool upper) {
    const int32_t d0 = dim[0], n = dim[1], d2 = dim[2], d4 = dim[4];
    // The strides are read only when some entry is written.
    if (d0 <= 0 || n <= 0 || d2 <= 0 || d4 <= 0) return count;
    const int32_t s0 = stride[0], s1 = stride[1], s2 = stride[2], s3 = stride[3], s4 = stride[4];
    for (int32_t a = 0; a < d0; ++a)
        for (int32_t b = 0; b < n; ++b)
            for (int32_t c = 0; c < d2; ++c) {
                const int32_t common = wrap_add(wrap_mul(a, s0), wrap_mul(c, s2));
                const int32_t first = upper ? b : 0, end = upper ? n : wrap_add(b, int32_t(1));
                for (int32_t d = first; d < end; ++d) {
                    const int32_t here = wrap_add(common, wrap_add(wrap_mul(b, s1), wrap_mul(d, s3)));
                    const int32_t mirror = wrap_add(common, wrap_add(wrap_mul(d, s1), wrap_mul(b, s3)));
                    for (int32_t e = 0; e < d4; ++e) {
                        const int32_t x = in[count];
                        const int32_t inner = wrap_mul(e, s4);
                        out[wrap_add(here, inner)] = x;
                        out[wrap_add(mirror, inner)] = x;
                        count = wrap_add(count, int32_t(1));
                    }
                }
            }
    return count;
}

}  // namespace
}  // namespace pendrix::indexsets

using namespace pendrix::indexsets;

// The caller keeps every position it reads or writes below 2^31: the packed and output positions are int32.
PENDRIX_ENTRY(145, (I(d1), I(d0), I(blocklen), I(d4), IN(i64, nativeidxs), OUT(i64, nidxs), I(pos)), (V(pos)),
              pos = expand_row_order(d1, d0, blocklen, d4, nativeidxs, nidxs, pos));

PENDRIX_ENTRY(146, (I(n), OUT(i64, perm)), (), identity_int64(n, perm));

// The caller keeps pos plus the entries written below 2^31: the output position is int32.
PENDRIX_ENTRY(153, (I(d0), I(d1), I(d2), I(d3), I(d4), I(pos), IN(i64, nativeidxs), OUT(i64, nidxs)), (V(pos)),
              pos = gather_dense_lower(d0, d1, d2, d3, d4, pos, nativeidxs, nidxs));

PENDRIX_ENTRY(157, (I(d1), I(d3), I(count), I(s1), I(s3), IN(i64, sparsity)), (V(count)),
              count = count_sparse_lower(d1, d3, count, s1, s3, sparsity));

// The caller keeps count plus the entries written below 2^31: the output position is int32.
PENDRIX_ENTRY(158,
              (I(d1), I(d2), I(d3), I(d4), I(count), IN(i64, nativeidxs), I(nperm), OUT(i64, perm), OUT(i64, rnidxs),
               I(rs0), I(rs1), I(rs2), I(rs3), OUT(i64, rsp), I(s0), I(s1), I(s2), I(s3), I(s4), IN(i64, sparsity)),
              (V(count)),
              count = fill_sparse_lower(d1, d2, d3, d4, count, nativeidxs, nperm, perm, rnidxs,
                                        PackedStrides{rs0, rs1, rs2, rs3}, rsp, BlockStrides{s0, s1, s2, s3, s4},
                                        sparsity));

PENDRIX_ENTRY(159, (I(n), OUT(i64, nidxs), IN(i64, perm), IN(i64, rnidxs)), (),
              gather_by_permutation(n, nidxs, perm, rnidxs));

PENDRIX_ENTRY(160, (I(n), IN(i64, perm), IN(i64, rsp), OUT(i64, sp)), (), gather_by_permutation(n, sp, perm, rsp));

PENDRIX_ENTRY(195,
              (I(d0), I(d1), I(d2), I(d3), I(d4), IN(i64, nativeidxs), OUT(i64, residxs), I(s0), I(s1), I(s2), I(s3)),
              (), expand_complemented(d0, d1, d2, d3, d4, nativeidxs, residxs, BlockStrides{s0, s1, s2, s3, 1}));

// The caller keeps every position it writes below 2^31: positions are formed in int32 from the int32 strides.
PENDRIX_ENTRY(261, (INR(i32, dim), I(count), IN(i32, nativeidxs), OUT(i32, nidxs), IN(i32, stride), I(upper)),
              (V(count)), count = expand_int32(dim, count, nativeidxs, nidxs, stride, upper != 0));
