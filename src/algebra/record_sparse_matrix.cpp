// Matrix product E*M of a two-dimensional record and a triplet matrix read in
// column order from the x-stack; count and fill passes for sparse and dense E.
//
// Element (r, c) of the result joins row r of E with column c of M: E(r, g)
// weighted by M(g, c) for each g stored in both, ascending.
#include "algebra/matrix_products.hpp"
#include "module/entry.hpp"

namespace pendrix::algebra {
namespace {

// Sparse E from element `from`: each row run of E merged with each column run
// of M's list, E's columns against M's rows.  visit(p, e) sees each matched
// pair of entry p and element e, done(r, c) each pair of runs with at least
// one match.  Returns where E's walk stopped.
template <class Visit, class Done>
int32_t sparse_walk(const MatrixColumns& m, Seg<const int64_t> sp, int32_t from, int32_t nelem, int32_t ecols,
                    Visit visit, Done done) {
    int32_t e0 = from;
    while (e0 < nelem) {
        const int32_t e1 = int32_t(pprod::same_row_end(sp, e0, nelem, ecols));
        const int64_t r = row_of(sp[e0], ecols);
        for (int32_t q0 = 0; q0 < m.nnz;) {
            const int32_t q1 = m.run_end(q0);
            const bool matched = merge_matches(
                e0, e1, [&](int64_t x) { return col_of(sp[x], ecols); }, q0, q1,
                [&](int64_t y) { return int64_t(m.row(y)); }, [&](int64_t x, int64_t y) { visit(m.entry(y), x); });
            if (matched) done(r, m.column(q0));
            q0 = q1;
        }
        e0 = e1;
    }
    return e0;
}

// Dense E (erows x ecols): every (r, c) in row-major order, entry p of M's
// column c meeting E(r, row of p); done(r, c) after each.
template <class Visit, class Done>
void dense_walk(Array<const int32_t> msubi, const ColumnOrder& cols, int32_t erows, int32_t ecols, int32_t mcols,
                Visit visit, Done done) {
    for (int32_t r = 0; r < erows; ++r)
        for (int32_t c = 0; c < mcols; ++c) {
            const int32_t q1 = cols.end(c);
            for (int32_t q = cols.first(c); q < q1; ++q) {
                const int32_t p = cols.item(q);
                visit(p, linear(r, ecols, msubi[p]));
            }
            done(r, c);
        }
}

}  // namespace
}  // namespace pendrix::algebra

using namespace pendrix::algebra;

#define E_OPERAND Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base, cconst_base}
#define E_SIZES Operand{wi32, {}, {}, ptr_base, 0, 0, codeptr_base}
#define R_RECORD                                                                                         \
    Result{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base, \
           rsp_base, term_pos, code_pos}

PENDRIX_ENTRY(453, (I(nclear), I(xclear_base), I(xptr_base), I(mcols), I(mnnz), I(xperm_base), IN(i32, msubj),
               OUTR(i32, xi32)),
              (),
              column_sort(xi32, xptr_base, xperm_base, mcols, mnnz, [&](int32_t p) { return msubj[p]; });
              clear_slots(xi32, xclear_base, nclear));

PENDRIX_ENTRY(454, (I(codeptr_base), I(ecols), I(mnnz), I(xperm_base), IN(i32, msubi), IN(i32, msubj), IN(f64, mval),
               I(ncodeatom), I(nelem), I(ptr_base), I(rncodeatom), I(rnelem), L(rnnz), I(sp_base), IN(i32, wi32),
               IN(i64, wi64), IN(i32, xi32)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              sparse_walk(
                  MatrixColumns{msubi, msubj, {xi32, xperm_base}, mnnz}, Seg<const int64_t>{wi64, sp_base}, 0, nelem,
                  ecols, [&](int32_t, int32_t e) { count_product(E_SIZES, e, ncodeatom > 0, rncodeatom, rnnz); },
                  [&](int64_t, int32_t) { rnelem = wrap_add(rnelem, int32_t(1)); }));

PENDRIX_ENTRY(455, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos),
               I(epos), I(mcols), I(mnnz), I(xperm_base), IN(i32, msubi), IN(i32, msubj), IN(f64, mval), I(ncodeatom),
               I(nelem), I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base),
               I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base),
               I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(code_pos), V(elem_pos), V(epos), V(term_pos)),
              ProductFill f{R_RECORD, elem_pos, CodeRule::product(ncodeatom > 0)};
              const Operand w = E_OPERAND;
              epos = sparse_walk(
                  MatrixColumns{msubi, msubj, {xi32, xperm_base}, mnnz}, Seg<const int64_t>{wi64, sp_base}, epos,
                  nelem, ecols, [&](int32_t p, int32_t e) { f.element(w, e, mval[p]); },
                  [&](int64_t r, int32_t c) { f.close(linear(r, mcols, c)); });
              f.hand_back(code_pos, elem_pos, term_pos));

PENDRIX_ENTRY(456, (I(codeptr_base), I(erows), I(ecols), I(xptr_base), I(mcols), I(xperm_base), IN(i32, msubi),
               I(ncodeatom), I(ptr_base), I(rncodeatom), I(rnnz), IN(i32, wi32), IN(i32, xi32)),
              (V(rncodeatom), V(rnnz)),
              dense_walk(
                  msubi, ColumnOrder{xi32, xptr_base, xperm_base}, erows, ecols, mcols,
                  [&](int32_t, int64_t e) { count_product(E_SIZES, e, ncodeatom > 0, rncodeatom, rnnz); },
                  [](int32_t, int32_t) {}));

PENDRIX_ENTRY(457, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(erows), I(ecols),
               I(xptr_base), I(mcols), I(xperm_base), IN(i32, msubi), IN(f64, mval), I(nidxs_base), I(term_pos),
               I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), I(elem_pos), OUT(f64, rf64),
               OUT(i32, ri32), OUT(i64, ri64), I(hascode), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(f64, wf64),
               IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(code_pos), V(term_pos), V(elem_pos)),
              ProductFill f{R_RECORD, elem_pos, CodeRule::product(hascode != 0)};
              const Operand w = E_OPERAND;
              dense_walk(
                  msubi, ColumnOrder{xi32, xptr_base, xperm_base}, erows, ecols, mcols,
                  [&](int32_t p, int64_t e) { f.element(w, e, mval[p]); },
                  [&](int32_t r, int32_t c) { f.close(linear(r, mcols, c)); });
              f.hand_back(code_pos, elem_pos, term_pos));
