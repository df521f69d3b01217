// Summing a record along an axis.  A result element concatenates the terms
// of the operand elements on its line along the axis, in increasing
// coordinate on the axis; the terms are neither merged nor reordered.
#include "module/entry.hpp"
#include "structure/counting_pass.hpp"
#include "structure/element_copy.hpp"

namespace pendrix::structure {
namespace {

// Radix sort of the permutation by every axis but `axis`, the last axis
// first, so that the elements of one result element end up adjacent and, as
// the passes are stable, keep their order along the summed axis.  Summing
// the last axis needs no sort: the stored order already groups the lines.
Status sort_by_other_axes(int32_t& xperm_base, int32_t axis, int32_t nd, int32_t nelem, int32_t xptr_base,
                          Array<const int32_t> shape, Array<const int64_t> sp, int32_t& xperm2_base,
                          Array<int32_t> xi32) {
    const int32_t last = wrap_sub(nd, int32_t(1));
    if (axis >= last) return Status::ok;
    ScratchArray<int64_t> stride(nd);
    if (!stride.ok()) return Status::no_memory;
    stride[last] = 1;
    for (int32_t g = last - 1; g >= 0; --g) stride[g] = wrap_mul(stride[g + 1], int64_t(shape[g + 1]));
    ScratchArray<int32_t> axes(last);
    if (!axes.ok()) return Status::no_memory;
    // The last axis first, the summed one left out; the list never runs past
    // its nd-1 entries.
    int32_t count = 0;
    for (int32_t g = last; g > axis && count < last; --g) axes[count++] = g;
    for (int32_t g = axis - 1; g >= 0 && count < last; --g) axes[count++] = g;
    const auto same = [](int64_t j) { return int32_t(j); };
    for (int32_t p = 0; p < count; ++p) {
        const int32_t g = axes[p];
        const int32_t h = shape[g];
        const int64_t step = stride[g];
        const int32_t from = xperm_base, to = xperm2_base;
        counting_pass(
            xi32, xptr_base, h, nelem, same, [&](int64_t j) { return xi32.at(from, j); },
            [&](int32_t q) { return axis_digit(sp[q], step, h); },
            [&](int32_t s, int32_t q) { xi32.at(to, s) = q; });
        swap_bases(xperm_base, xperm2_base);
    }
    return Status::ok;
}

// Group of an element: its position before the axis (hi) and after it (lo).
struct Group {
    int64_t hi, lo;
    bool operator==(const Group&) const = default;
};
inline Group group_of(int64_t lin, int32_t s0, int32_t d0, int32_t d2) {
    return Group{trunc_rem(trunc_div(lin, int64_t(s0)), int64_t(d0)), trunc_rem(lin, int64_t(d2))};
}

// Counts the groups of the sorted permutation, carrying the last group seen.
void count_groups(int32_t xperm_base, int32_t d0, int32_t d2, int32_t nelem, int64_t& prev_hi, int64_t& prev_lo,
                  int32_t& rnelem, int32_t s0, Array<const int64_t> sp, Array<const int32_t> xi32) {
    for (int32_t j = 0; j < nelem; ++j) {
        const Group g = group_of(sp[xi32.at(xperm_base, j)], s0, d0, d2);
        if (g.hi != prev_hi || g.lo != prev_lo) {
            prev_hi = g.hi;
            prev_lo = g.lo;
            rnelem = wrap_add(rnelem, int32_t(1));
        }
    }
}

// One result element per run of equal groups in positions [done, end).
void fill_sparse_sum(const Operand& w, Result& r, int32_t xperm_base, int32_t d0, int32_t d2, int32_t& done,
                     int32_t& elem_pos, int32_t end, bool code, int32_t s0, Array<const int64_t> sp,
                     Array<const int32_t> xi32) {
    const auto group_at = [&](int32_t pos) { return group_of(sp[xi32.at(xperm_base, pos)], s0, d0, d2); };
    while (done < end) {
        const Group g = group_at(done);
        int32_t pos = done;
        do {
            copy_element(w, r, xi32.at(xperm_base, pos), code);
            ++pos;
        } while (pos < end && group_at(pos) == g);
        r.close(elem_pos, wrap_add(wrap_mul(g.hi, int64_t(d2)), g.lo));
        elem_pos = wrap_add(elem_pos, int32_t(1));
        done = pos;
    }
}

// Dense operand: element (i, k, j) is s0*i + s1*k + j; every result element
// (i, j) is written, also one that receives no terms.
void fill_dense_sum(const Operand& w, Result& r, int32_t d0, int32_t d1, int32_t d2, int32_t& elem_pos, bool code,
                    int32_t s0, int32_t s1) {
    for (int32_t i = 0; i < d0; ++i)
        for (int32_t j = 0; j < d2; ++j) {
            for (int32_t k = 0; k < d1; ++k)
                copy_element(w, r, wrap_add(wrap_add(wrap_mul(s0, i), wrap_mul(s1, k)), j), code);
            r.close(elem_pos);
            elem_pos = wrap_add(elem_pos, int32_t(1));
        }
}

}  // namespace
}  // namespace pendrix::structure

using namespace pendrix::structure;

PENDRIX_ENTRY(512, (I(xperm_base), I(nelem), OUT(i32, xi32)),
              (),
              identity_permutation(xi32, xperm_base, nelem));

PENDRIX_ENTRY(513,
              (I(xperm_base), I(axis), I(nd), I(nelem), I(xptr_base), I(shape_base), I(sp_base), I(xperm2_base),
               IN(i32, wi32), IN(i64, wi64), OUT(i32, xi32)),
              (V(xperm_base), V(xperm2_base)),
              return sort_by_other_axes(xperm_base, axis, nd, nelem, xptr_base, wi32.segment(shape_base),
                                        wi64.segment(sp_base), xperm2_base, xi32));

PENDRIX_ENTRY(516,
              (I(xperm_base), I(d0), I(d2), I(nelem), L(prev_hi), L(prev_lo), I(rnelem), I(s0), I(sp_base),
               IN(i64, wi64), IN(i32, xi32)),
              (V(prev_hi), V(prev_lo), V(rnelem)),
              count_groups(xperm_base, d0, d2, nelem, prev_hi, prev_lo, rnelem, s0, wi64.segment(sp_base), xi32));

PENDRIX_ENTRY(519,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(xperm_base), I(d0), I(d2),
               I(done), I(elem_pos), I(term_pos), I(end), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base),
               I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rncodeatom),
               I(rnidxs_base), I(rptr_base), I(rsp_base), I(s0), I(sp_base), IN(f64, wf64), IN(i32, wi32),
               IN(i64, wi64), IN(i32, xi32)),
              (V(code_pos), V(done), V(elem_pos), V(term_pos)),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                       rsp_base, term_pos, code_pos};
              fill_sparse_sum(Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base,
                                      cconst_base},
                              r, xperm_base, d0, d2, done, elem_pos, end, rncodeatom > 0, s0, wi64.segment(sp_base),
                              xi32);
              term_pos = r.term_pos; code_pos = r.code_pos);

PENDRIX_ENTRY(524,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(d0), I(d1), I(d2),
               I(elem_pos), I(term_pos), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base),
               I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rncodeatom), I(rnidxs_base),
               I(rptr_base), I(s0), I(s1), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                       0, term_pos, code_pos};
              fill_dense_sum(Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base,
                                     cconst_base},
                             r, d0, d1, d2, elem_pos, rncodeatom > 0, s0, s1);
              term_pos = r.term_pos; code_pos = r.code_pos);
