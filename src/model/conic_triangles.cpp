// Maps between a symmetric axis pair and the packed lower triangle of a conic constraint,
// the scales of off-diagonal members, and the moved-axis reorder of constant terms.
//
// A packed table holds, per block (outer i0, middle f, inner k), the lower triangle of the
// n x n pair column by column: entry (r, c), r >= c, at r + c(2n-c-1)/2, then the block
// stride times the block number (i0*d2 + f)*d4 + k.
#include <algorithm>

#include "module/entry.hpp"

namespace pendrix::model {
namespace {

// The column-order position of the lower entry (r, c) in a triangle of order n.
int64_t column_order(int64_t r, int64_t c, int64_t n) {
    return wrap_add(r, wrap_mul(c, wrap_sub(wrap_sub(wrap_mul(int64_t(2), n), c), int64_t(1))) / 2);
}

struct PairBlock {
    int64_t d0, d1, d2, d3, d4;

    int64_t block(int64_t i0, int64_t f, int64_t k) const { return (i0 * d2 + f) * d4 + k; }
};

// Walks the packed members block after block: each column's diagonal member is passed,
// the members below it take the scale `value`.
int32_t scale_off_diagonal(Array<double> acon_elm_scale, Array<const int32_t> aconidxs, const PairBlock& p,
                           int32_t pos, double value) {
    const int64_t nblk = wrap_mul(wrap_mul(p.d0, p.d2), p.d4);
    if (nblk <= 0 || p.d1 <= 0) return pos;
    for (int64_t b = 0; b < nblk; ++b)
        for (int64_t c = 0; c < p.d1; ++c) {
            pos = wrap_add(pos, 1);
            for (int64_t r = c + 1; r < p.d3; ++r) {
                acon_elm_scale[aconidxs[pos]] = value;
                pos = wrap_add(pos, 1);
            }
        }
    return pos;
}

// Places the rows of one triangle part, given in row-major order of (i0, i, f, j, k), at their
// packed positions.  The upper part's entry (i, j), j >= i, is the mirror of the lower entry
// (j, i) and goes to that entry's column-order position, so that every table, whichever part
// it was packed from, is read the same way by the expansion.
int32_t pack_triangle(Array<const int32_t> afeidxs, Array<int32_t> afetrilperm, int32_t tstride, const PairBlock& p,
                      int32_t pos, bool upper) {
    auto store = [&](int64_t t, int64_t i0, int64_t f) {
        for (int64_t k = 0; k < p.d4; ++k) {
            afetrilperm[t + int64_t(tstride) * p.block(i0, f, k)] = afeidxs[pos];
            pos = wrap_add(pos, 1);
        }
    };
    for (int64_t i0 = 0; i0 < p.d0; ++i0)
        for (int64_t i = 0; i < p.d3; ++i)
            for (int64_t f = 0; f < p.d2; ++f) {
                if (upper)
                    for (int64_t j = i; j < p.d1; ++j) store(column_order(j, i, p.d1), i0, f);
                else
                    for (int64_t j = 0; j <= i; ++j) store(column_order(i, j, p.d1), i0, f);
            }
    return pos;
}

// The full symmetric block in row-major order of (i0, i, f, j, k): (i, j) and (j, i) both read
// the packed entry (max, min).
void expand_triangle(Array<const int32_t> afeidxs, int32_t tstride, const PairBlock& p, Array<int32_t> pafeidxs) {
    int64_t e = 0;
    for (int64_t i0 = 0; i0 < p.d0; ++i0)
        for (int64_t i = 0; i < p.d1; ++i)
            for (int64_t f = 0; f < p.d2; ++f)
                for (int64_t j = 0; j < p.d3; ++j) {
                    const int64_t t = column_order(std::max(i, j), std::min(i, j), p.d1);
                    for (int64_t k = 0; k < p.d4; ++k)
                        pafeidxs[e++] = afeidxs[t + int64_t(tstride) * p.block(i0, f, k)];
                }
}

// perm[q] for the element q = (i*nb + k)*nc + j of an (na, nb, nc) block is its position with
// the middle axis moved last, (i*nc + j)*nb + k, counted from pos; the constants follow it.
int32_t move_middle_axis(int32_t nb, int32_t na, int32_t nc, int32_t nofs, Array<double> g, int32_t pos,
                         Array<const double> ofs, Array<int32_t> perm) {
    for (int32_t i = 0; i < na; ++i)
        for (int32_t j = 0; j < nc; ++j)
            for (int32_t k = 0; k < nb; ++k) {
                perm[wrap_add(wrap_mul(wrap_add(wrap_mul(i, nb), k), nc), j)] = pos;
                pos = wrap_add(pos, 1);
            }
    if (!ofs.absent())
        for (int32_t q = 0; q < nofs; ++q) g[perm[q]] = ofs[q];
    return pos;
}

}  // namespace
}  // namespace pendrix::model

using namespace pendrix::model;

PENDRIX_ENTRY(81,
              (OUT(f64, acon_elm_scale), IN(i32, aconidxs), L(d0), L(d1), L(d2), L(d3), L(d4), I(pos),
               D(value)),
              (V(pos)),
              pos = scale_off_diagonal(acon_elm_scale, aconidxs, PairBlock{d0, d1, d2, d3, d4}, pos, value));

PENDRIX_ENTRY(82,
              (IN(i32, afeidxs), OUT(i32, afetrilperm), I(tstride), L(d0), L(d1), L(d2), L(d3), L(d4), I(pos),
               I(upper)),
              (V(pos)),
              pos = pack_triangle(afeidxs, afetrilperm, tstride, PairBlock{d0, d1, d2, d3, d4}, pos, upper != 0));

// The flag `upper` changes nothing: every packed table is in column order.
PENDRIX_ENTRY(83,
              (IN(i32, afeidxs), I(tstride), L(d0), L(d1), L(d2), L(d3), L(d4), OUT(i32, pafeidxs),
               I(upper)),
              (),
              expand_triangle(afeidxs, tstride, PairBlock{d0, d1, d2, d3, d4}, pafeidxs));

PENDRIX_ENTRY(90,
              (I(nb), I(na), I(nc), I(nofs), OUT(f64, g), I(pos), IN(f64, ofs), OUT(i32, perm)),
              (V(pos)),
              pos = move_middle_axis(nb, na, nc, nofs, g, pos, ofs, perm));
