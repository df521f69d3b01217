// Axis permutation and transpose of records.  Every operand element goes to
// exactly one result element, so the result has the operand's sizes and
// there is no count pass.
#include "module/entry.hpp"
#include "structure/counting_pass.hpp"
#include "structure/element_copy.hpp"

namespace pendrix::structure {
namespace {

// Result linear index of every stored element of a sparse operand: operand
// axis k, at coordinate c[k], moves to the result axis dperm[k] whose stride
// is dstride[dperm[k]].
void permuted_positions(Array<const int32_t> dperm, Array<const int32_t> dstride, Array<const int64_t> wsp,
                        int32_t nd, int32_t nelem, Array<const int32_t> shape, Array<int64_t> sp,
                        Array<const int64_t> stride) {
    for (int32_t i = 0; i < nelem; ++i) {
        const int64_t lin = wsp[i];
        int64_t out = 0;
        for (int32_t k = 0; k < nd; ++k) {
            const int64_t c = axis_digit(lin, stride[k], shape[k]);
            out = wrap_add(out, wrap_mul(c, int64_t(dstride[dperm[k]])));
        }
        sp[i] = out;
    }
}

// Sparse permutation fill: result element i takes operand element perm[i]
// and its result linear index sp[perm[i]]; ptr and sp are placed by i.
void fill_sparse_permutation(const Operand& w, Result& r, int32_t nelem, Array<const int64_t> perm,
                             Array<const int64_t> sp, bool code, int32_t& elem_pos) {
    for (int32_t i = 0; i < nelem; ++i) {
        const int64_t e = perm[i];
        copy_element(w, r, e, code);
        elem_pos = wrap_add(elem_pos, int32_t(1));
        r.close(i, sp[e]);
    }
}

// Dense permutation fill: result axis k takes operand axis dperm[k]; stride
// holds the result's strides at dperm[k] and dstride[k] the operand's.
void fill_dense_permutation(const Operand& w, Result& r, Array<const int32_t> dperm, Array<const int32_t> dstride,
                            int32_t nd, int32_t nelem, Array<const int32_t> shape, Array<const int64_t> stride,
                            bool code) {
    r.preset_pointers(code);
    for (int32_t i = 0; i < nelem; ++i) {
        int64_t e = 0;
        for (int32_t k = 0; k < nd; ++k) {
            const int32_t a = dperm[k];
            e = wrap_add(e, wrap_mul(axis_digit(i, stride[a], shape[a]), int64_t(dstride[k])));
        }
        copy_element(w, r, e, code);
        r.close(i);
    }
}

// Transpose of a sparse (d0, d1) operand: a counting pass by column puts the
// element numbers in column order (rows ascending inside a column, since the
// pass is stable), then the elements are copied in that order.
void transpose_sparse(const Operand& w, Result& r, int32_t d0, int32_t d1, Array<const int64_t> sp, int32_t nelem,
                      Array<int32_t> xi32, int32_t xperm_base, int32_t xptr_base, bool code) {
    const auto same = [](int64_t j) { return int32_t(j); };
    const auto column = [&](int32_t i) { return trunc_rem(sp[i], int64_t(d1)); };
    counting_pass(xi32, xptr_base, d1, nelem, same, same, column,
                  [&](int32_t s, int32_t i) { xi32.at(xperm_base, s) = i; });
    r.preset_pointers(false);
    for (int32_t k = 0; k < nelem; ++k) {
        const int32_t e = xi32.at(xperm_base, k);
        copy_element(w, r, e, code);
        const int64_t lin = sp[e];
        r.close(k, wrap_add(trunc_div(lin, int64_t(d1)), wrap_mul(trunc_rem(lin, int64_t(d1)), int64_t(d0))));
    }
}

// Transpose of a dense (d0, d1) operand: result element c*d0 + r is operand
// element r*d1 + c, visited in result order.
void transpose_dense(const Operand& w, Result& r, int32_t d0, int32_t d1, bool code) {
    r.preset_pointers(false);
    int64_t n = 0;
    for (int32_t c = 0; c < d1; ++c)
        for (int32_t row = 0; row < d0; ++row) {
            copy_element(w, r, wrap_add(wrap_mul(row, d1), c), code);
            r.close(n++);
        }
}

}  // namespace
}  // namespace pendrix::structure

using namespace pendrix::structure;

PENDRIX_ENTRY(405,
              (IN(i32, dperm), IN(i32, dstride), I(sp_base), I(nd), I(nelem), I(shape_base), OUT(i64, sp),
               IN(i64, stride), IN(i32, wi32), IN(i64, wi64)),
              (),
              permuted_positions(dperm, dstride, wi64.segment(sp_base), nd, nelem, wi32.segment(shape_base), sp,
                                 stride));

PENDRIX_ENTRY(406,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(nidxs_base), I(ptr_base),
               I(elem_pos), I(term_pos), I(ncodeatom), I(nelem), IN(i64, perm), I(rcconst_base), I(rcode_base),
               I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base),
               I(rptr_base), I(rsp_base), IN(i64, sp), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                       rsp_base, term_pos, code_pos};
              fill_sparse_permutation(Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base,
                                              code_base, cconst_base},
                                      r, nelem, perm, sp, ncodeatom > 0, elem_pos);
              term_pos = r.term_pos; code_pos = r.code_pos);

PENDRIX_ENTRY(407,
              (I(cconst_base), I(code_base), I(codeptr_base), IN(i32, dperm), IN(i32, dstride), I(cof_base),
               I(nidxs_base), I(ptr_base), I(ncodeatom), I(nd), I(nelem), I(rcconst_base), I(rcode_base),
               I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base),
               I(rptr_base), I(shape_base), IN(i64, stride), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base};
              fill_dense_permutation(Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base,
                                             code_base, cconst_base},
                                     r, dperm, dstride, nd, nelem, wi32.segment(shape_base), stride, ncodeatom > 0));

PENDRIX_ENTRY(408,
              (I(cconst_base), I(code_base), I(codeptr_base), I(d0), I(d1), I(cof_base), I(nidxs_base), I(ptr_base),
               I(sp_base), I(ncodeatom), I(nelem), I(xperm_base), I(xptr_base), I(rcconst_base), I(rcode_base),
               I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base),
               I(rptr_base), I(rsp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), OUTR(i32, xi32)),
              (),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                       rsp_base};
              transpose_sparse(Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base,
                                       cconst_base},
                               r, d0, d1, wi64.segment(sp_base), nelem, xi32, xperm_base, xptr_base, ncodeatom > 0));

PENDRIX_ENTRY(409,
              (I(cconst_base), I(code_base), I(codeptr_base), I(d0), I(d1), I(cof_base), I(nidxs_base), I(ptr_base),
               I(ncodeatom), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64),
               OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), IN(f64, wf64), IN(i32, wi32),
               IN(i64, wi64)),
              (),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base};
              transpose_dense(Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base,
                                      cconst_base},
                              r, d0, d1, ncodeatom > 0));
