// Diagonal of E*M for a two-dimensional record E and triplet matrix M: column
// order of M on the x-stack, then a count pass and a fill pass.
//
// Diagonal entry k joins row k of E with column k of M: E(k, g)*M(g, k) for
// each g stored in both, ascending.  M's column runs come from its column
// order; a sparse E's rows are runs of its ascending sp.
#include "algebra/matrix_products.hpp"
#include "module/entry.hpp"

namespace pendrix::algebra {
namespace {

// The walk both passes share.  visit(p, e) sees each product of entry p with
// E's element e, done(k) each diagonal position that becomes an element.
//   dense E:  each column run c of M is position c; entry p meets E(c, row of p).
//   sparse E: position k < ndiag merges row k of E with column k of M by g.
template <class Visit, class Done>
void diagonal_walk(const MatrixColumns& m, bool sparse, Seg<const int64_t> sp, int32_t nelem, int32_t ecols,
                   int32_t ndiag, Visit visit, Done done) {
    if (!sparse) {
        for (int32_t q0 = 0; q0 < m.nnz;) {
            const int32_t q1 = m.run_end(q0);
            for (int32_t q = q0; q < q1; ++q) visit(m.entry(q), linear(m.column(q), ecols, m.row(q)));
            done(m.column(q0));
            q0 = q1;
        }
        return;
    }
    int32_t i = 0, q = 0;
    for (int32_t k = 0; k < ndiag; ++k) {
        int32_t i1 = i, q1 = q;
        while (i1 < nelem && row_of(sp[i1], ecols) == k) ++i1;
        while (q1 < m.nnz && m.column(q1) == k) ++q1;
        const bool matched = merge_matches(
            i, i1, [&](int64_t x) { return col_of(sp[x], ecols); }, q, q1,
            [&](int64_t y) { return int64_t(m.row(y)); }, [&](int64_t x, int64_t y) { visit(m.entry(y), x); });
        if (matched) done(k);
        i = i1;
        q = q1;
    }
}

}  // namespace
}  // namespace pendrix::algebra

using namespace pendrix::algebra;

#define M_COLUMNS MatrixColumns{msubi, msubj, Seg<const int32_t>{xi32, xperm_base}, mnnz}

PENDRIX_ENTRY(437, (I(mcols), I(mnnz), IN(i32, msubj), OUTR(i32, xi32), I(xptr_base), I(xperm_base)),
              (),
              column_sort(xi32, xptr_base, xperm_base, mcols, mnnz, [&](int32_t p) { return msubj[p]; }));

PENDRIX_ENTRY(438, (I(codeptr_base), I(ecols), I(hassp), I(ndiag), I(mnnz), IN(i32, msubi), IN(i32, msubj),
               I(ncodeatom), I(nelem), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), I(sp_base), IN(i32, wi32),
               IN(i64, wi64), IN(i32, xi32), I(xperm_base)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              const Operand w{wi32, {}, {}, ptr_base, 0, 0, codeptr_base};
              diagonal_walk(
                  M_COLUMNS, hassp != 0, Seg<const int64_t>{wi64, sp_base}, nelem, ecols, ndiag,
                  [&](int32_t, int64_t e) { count_product(w, e, ncodeatom > 0, rncodeatom, rnnz); },
                  [&](int32_t) { rnelem = wrap_add(rnelem, int32_t(1)); }));

PENDRIX_ENTRY(439, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos),
               I(hassp), I(ndiag), I(mnnz), IN(i32, msubi), IN(i32, msubj), IN(f64, mval), I(ncodeatom), I(nelem),
               I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base),
               OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base),
               IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), I(xperm_base)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              const Operand w{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base, cconst_base};
              ProductFill f{Result{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base,
                                   rcconst_base, rsp_base, term_pos, code_pos},
                            elem_pos, CodeRule::product(ncodeatom > 0)};
              diagonal_walk(
                  M_COLUMNS, hassp != 0, Seg<const int64_t>{wi64, sp_base}, nelem, ecols, ndiag,
                  [&](int32_t p, int64_t e) { f.element(w, e, mval[p]); }, [&](int32_t k) { f.close(k); });
              f.hand_back(code_pos, elem_pos, term_pos));
