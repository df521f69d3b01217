// Inner product of a record with a sparse constant vector (positions vsub,
// values vcof): a check of the positions, then a count pass and a fill pass.
// The product is one scalar expression: the terms of the record's element at
// each listed position, weighted by the vector's value there, in vsub order.
// The fill appends terms at running positions; the caller closes the element.
#include "algebra/operand_walks.hpp"
#include "module/entry.hpp"

namespace pendrix::algebra {
namespace {

// Strictly increasing, and (as far as the ends tell) within [0, vlimit].
void check_positions(int32_t& oob, int32_t& unsorted, int64_t vlimit, Array<const int64_t> vsub) {
    const int32_t n = int32_t(vsub.count);
    for (int32_t i = 1; i < n; ++i)
        if (vsub[i] <= vsub[i - 1]) unsorted = 1;
    if (n > 0 && (vsub[0] < 0 || vsub[n - 1] > vlimit)) oob = 1;
}

int32_t count_terms(int32_t rnnz, bool sparse, int32_t nelem, const Operand& x, int32_t sp_base,
                    Array<const int64_t> vsub) {
    for_each_listed(vsub, int32_t(vsub.count), sparse, x.i64, sp_base, nelem,
                    [&](int64_t, int64_t e) { rnnz = wrap_add(rnnz, x.terms(e)); });
    return rnnz;
}

void fill_terms(Result& r, bool code, bool sparse, int32_t nelem, const Operand& x, int32_t sp_base,
                Array<const int64_t> vsub, Array<const double> vcof) {
    const CodeRule rule = CodeRule::product(code);
    for_each_listed(vsub, int32_t(vsub.count), sparse, x.i64, sp_base, nelem,
                    [&](int64_t i, int64_t e) { weighted_element(x, r, e, vcof[i], rule); });
}

}  // namespace
}  // namespace pendrix::algebra

using namespace pendrix::algebra;

PENDRIX_ENTRY(432, (I(oob), I(unsorted), L(vlimit), IN(i64, vsub)),
              (B(oob), B(unsorted)),
              check_positions(oob, unsorted, vlimit, vsub));

PENDRIX_ENTRY(433,
              (I(hassp), I(nelem), I(ptr_base), I(rnnz), I(sp_base), IN(i64, vsub), IN(i32, wi32), IN(i64, wi64)),
              (V(rnnz)),
              rnnz = count_terms(rnnz, hassp != 0, nelem, Operand{wi32, wi64, {}, ptr_base}, sp_base, vsub));

PENDRIX_ENTRY(434,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(hassp), I(term_pos),
               I(nelem), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base),
               OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(hascode), I(rnidxs_base), I(sp_base),
               IN(f64, vcof), IN(i64, vsub), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(term_pos)),
              const Operand x{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base, cconst_base};
              at_positions(Result{ri32, ri64, rf64, 0, rnidxs_base, rcof_base, rcodeptr_base, rcode_base,
                                  rcconst_base},
                           code_pos, term_pos,
                           [&](Result& r) { fill_terms(r, hascode > 0, hassp != 0, nelem, x, sp_base, vsub, vcof); }));
