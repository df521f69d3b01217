// Elementwise product of a record with a constant stored as a linear pattern
// (check, count, fill), and the product of a record with a double scalar.
// The pattern product keeps one element per listed position the record holds,
// its terms scaled by the constant there; the scalar product scales every term.
// Terms are kept whatever the constant, 0.0 included.
#include "algebra/operand_walks.hpp"
#include "module/entry.hpp"

namespace pendrix::algebra {
namespace {

// Every entry within [0, limit), and strictly increasing.
void check_pattern(int32_t& outofrange, int32_t& unsorted, Array<const int64_t> msp, int64_t limit) {
    const int32_t n = int32_t(msp.count);
    for (int32_t k = 0; k < n; ++k)
        if (msp[k] < 0 || msp[k] >= limit) outofrange = 1;
    for (int32_t k = 0; k + 1 < n; ++k)
        if (msp[k] >= msp[k + 1]) unsorted = 1;
}

// Elements, terms and atoms of the pattern product; a dense record's element
// count is replaced by the pattern's length, a sparse one's is added to.
void count_pattern(int32_t& rncodeatom, int32_t& rnelem, int32_t& rnnz, bool sparse, bool code, int32_t nelem,
                   const Operand& x, int32_t sp_base, Array<const int64_t> msp) {
    const int32_t n = int32_t(msp.count);
    if (!sparse) rnelem = n;
    const CodeRule rule = CodeRule::product(code);
    for_each_listed(msp, n, sparse, x.i64, sp_base, nelem, [&](int64_t, int64_t e) {
        if (sparse) rnelem = wrap_add(rnelem, int32_t(1));
        const int32_t m = x.terms(e);
        rnnz = wrap_add(rnnz, m);
        if (code) rncodeatom = wrap_add(rncodeatom, weighted_atoms(rule, m, x.atoms(e)));
    });
}

void fill_pattern(Result& r, bool code, bool rcode, bool sparse, int32_t nelem, const Operand& x, int32_t sp_base,
                  Array<const int64_t> msp, Array<const double> mcof, Array<int32_t> rshape, Array<const int32_t> shape,
                  int32_t rnd) {
    r.preset_pointers(rcode);
    for (int32_t k = 0; k < rnd; ++k) rshape[k] = shape[k];
    const CodeRule rule = CodeRule::product(code);
    int64_t k = 0;
    for_each_listed(msp, int32_t(msp.count), sparse, x.i64, sp_base, nelem, [&](int64_t i, int64_t e) {
        weighted_element(x, r, e, mcof[i], rule);
        r.close(k++, msp[i]);
    });
}

// A copy of the record with every term scaled by alpha; ptr, sp and shape as
// they are.
void scale_record(Result& r, double alpha, bool code, bool sparse, int32_t nd, int32_t nelem, int32_t nnz,
                  const Operand& x, int32_t shape_base, int32_t sp_base, int32_t rshape_base) {
    for (int64_t e = 0; e <= nelem; ++e) r.i32.at(r.ptr_base, e) = x.ptr(e);
    if (sparse)
        for (int64_t e = 0; e < nelem; ++e) r.i64.at(r.sp_base, e) = x.i64.at(sp_base, e);
    for (int64_t k = 0; k < nd; ++k) r.i32.at(rshape_base, k) = x.i32.at(shape_base, k);
    if (code) r.i32.at(r.codeptr_base, 0) = 0;
    const CodeRule rule = CodeRule::product(code);
    for (int32_t t = 0; t < nnz; ++t) weighted_term(x, r, t, alpha, rule);
}

}  // namespace
}  // namespace pendrix::algebra

using namespace pendrix::algebra;

PENDRIX_ENTRY(446, (I(outofrange), I(unsorted), IN(i64, msp), L(limit)),
              (B(outofrange), B(unsorted)),
              check_pattern(outofrange, unsorted, msp, limit));

PENDRIX_ENTRY(447,
              (I(codeptr_base), I(hassp), IN(i64, msp), I(ncodeatom), I(nelem), I(ptr_base), I(rncodeatom),
               I(rnelem), I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              Operand x{wi32, wi64, {}, ptr_base};
              x.codeptr_base = codeptr_base;
              count_pattern(rncodeatom, rnelem, rnnz, hassp != 0, ncodeatom > 0, nelem, x, sp_base, msp));

PENDRIX_ENTRY(449,
              (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(hassp), IN(f64, mcof), IN(i64, msp),
               I(ncodeatom), I(nelem), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base),
               I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rncodeatom), I(rnd),
               I(rnidxs_base), I(rptr_base), I(rshape_base), I(rsp_base), I(shape_base), I(sp_base), IN(f64, wf64),
               IN(i32, wi32), IN(i64, wi64)),
              (),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                       rsp_base};
              fill_pattern(r, ncodeatom > 0, rncodeatom > 0, hassp != 0, nelem,
                           Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base,
                                   cconst_base},
                           sp_base, msp, mcof, ri32.segment(rshape_base), wi32.segment(shape_base), rnd));

PENDRIX_ENTRY(450,
              (D(alpha), I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(hassp), I(ncodeatom), I(nd),
               I(nelem), I(nidxs_base), I(nnz), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base),
               I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base),
               I(rshape_base), I(rsp_base), I(shape_base), I(sp_base), IN(f64, wf64), INR(i32, wi32),
               IN(i64, wi64)),
              (),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                       rsp_base};
              scale_record(r, alpha, ncodeatom > 0, hassp != 0, nd, nelem, nnz,
                           Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base,
                                   cconst_base},
                           shape_base, sp_base, rshape_base));
