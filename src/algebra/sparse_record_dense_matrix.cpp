// Matrix product E*M of a sparse two-dimensional record and a dense row-major
// matrix: clear the row counters on the x-stack, then one fill.
//
// The fill first turns the cleared counters into E's row pointers, then
// writes every (r, c) of the result in row-major order: the elements of row
// r, each weighted by M(its column, c).
#include "algebra/matrix_products.hpp"
#include "module/entry.hpp"

namespace pendrix::algebra {
namespace {

void fill(const Operand& w, Seg<const int64_t> sp, int32_t nelem, int32_t erows, int32_t ecols,
          Array<const double> mval, int32_t mcols, Array<int32_t> xi32, int32_t xptr_base, ProductFill& f) {
    row_pointers(xi32, xptr_base, erows, nelem, [&](int32_t e) { return row_of(sp[e], ecols); });
    const ColumnOrder rows{structure::read_only(xi32), xptr_base, 0};
    for (int32_t r = 0; r < erows; ++r)
        for (int32_t c = 0; c < mcols; ++c) {
            const int32_t e1 = rows.end(r);
            for (int32_t e = rows.first(r); e < e1; ++e)
                f.element(w, e, mval[linear(col_of(sp[e], ecols), mcols, c)]);
            f.close();
        }
}

}  // namespace
}  // namespace pendrix::algebra

using namespace pendrix::algebra;

PENDRIX_ENTRY(458, (I(nclear), OUTR(i32, xi32), I(xclear_base)),
              (),
              clear_slots(xi32, xclear_base, nclear));

PENDRIX_ENTRY(459, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(erows), I(ecols),
               I(elem_pos), I(mcols), IN(f64, mval), I(ncodeatom), I(nelem), I(nidxs_base), I(term_pos), I(ptr_base),
               I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32),
               OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64),
               OUT(i32, xi32), I(xptr_base)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              ProductFill f{Result{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base,
                                   rcconst_base, 0, term_pos, code_pos},
                            elem_pos, CodeRule::product(ncodeatom > 0)};
              fill(Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base, cconst_base},
                   Seg<const int64_t>{wi64, sp_base}, nelem, erows, ecols, mval, mcols, xi32, xptr_base, f);
              f.hand_back(code_pos, elem_pos, term_pos));
