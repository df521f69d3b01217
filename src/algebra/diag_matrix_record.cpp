// Diagonal of M*E for a triplet matrix M and a two-dimensional record E, with
// passes for a dense E and for a sparse E sorted by column on the x-stack.
//
// Diagonal entry h joins row h of M with column h of E: M(h, g)*E(g, h) for
// each g stored in both, ascending.  M's entries are taken from the element
// count of msubi; its rows are runs of the row-major triplets.
#include "algebra/matrix_products.hpp"
#include "module/entry.hpp"

namespace pendrix::algebra {
namespace {

// Dense E: each row run h of M from entry `from` is position h, entry p
// meeting E(column of p, h).  Returns where the walk stopped.
template <class Visit, class Done>
int64_t dense_walk(const Triplets& m, int64_t from, int32_t ecols, Visit visit, Done done) {
    const int64_t n = m.subi.count;
    int64_t k0 = from;
    while (k0 < n) {
        const int64_t k1 = m.row_run_end(k0, n);
        const int32_t h = m.subi[k0];
        for (int64_t k = k0; k < k1; ++k) visit(k, linear(m.subj[k], ecols, h));
        done(h);
        k0 = k1;
    }
    return k0;
}

// A sparse E in column order.
struct SparseColumns {
    ColumnOrder order;
    Seg<const int64_t> sp;
    int32_t nelem;
    int32_t ecols;

    int64_t column(int64_t q) const { return col_of(sp[order.item(q)], ecols); }
    int64_t row(int64_t q) const { return row_of(sp[order.item(q)], ecols); }
};

// Sparse E: M's rows and E's columns advance together; where a row h of M
// meets a column h of E their runs are merged by g (M's column against E's
// row).  p and q are M's and the column list's positions, updated to where
// the walk stopped.
template <class Visit, class Done>
void sparse_walk(const Triplets& m, const SparseColumns& e, int32_t& p, int32_t& q, Visit visit, Done done) {
    const int32_t n = int32_t(m.subi.count);
    while (p < n && q < e.nelem) {
        const int64_t h = m.subi[p], c = e.column(q);
        if (h < c) {
            ++p;
        } else if (c < h) {
            ++q;
        } else {
            const int32_t p1 = int32_t(m.row_run_end(p, n));
            int32_t q1 = q + 1;
            while (q1 < e.nelem && e.column(q1) == h) ++q1;
            const bool matched = merge_matches(
                p, p1, [&](int64_t k) { return int64_t(m.subj[k]); }, q, q1, [&](int64_t l) { return e.row(l); },
                [&](int64_t k, int64_t l) { visit(k, e.order.item(l)); });
            if (matched) done(h);
            p = p1;
            q = q1;
        }
    }
}

void count_sparse(const Operand& w, const Triplets& m, const SparseColumns& e, Array<int32_t> xi32, bool code,
                  int32_t& rncodeatom, int32_t& rnelem, int32_t& rnnz) {
    column_sort(xi32, e.order.ptr_base, e.order.perm_base, e.ecols, e.nelem,
                [&](int32_t i) { return col_of(e.sp[i], e.ecols); });
    int32_t p = 0, q = 0;
    sparse_walk(
        m, e, p, q, [&](int64_t, int32_t el) { count_product(w, el, code, rncodeatom, rnnz); },
        [&](int64_t) { rnelem = wrap_add(rnelem, int32_t(1)); });
}

}  // namespace
}  // namespace pendrix::algebra

using namespace pendrix::algebra;

#define E_OPERAND Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base, cconst_base}
#define E_SIZES Operand{wi32, {}, {}, ptr_base, 0, 0, codeptr_base}
#define R_RECORD(term, code)                                                                             \
    Result{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base, \
           rsp_base, term, code}

PENDRIX_ENTRY(441, (I(codeptr_base), I(ecols), I(mpos), IN(i32, msubi), IN(i32, msubj), I(ncodeatom), I(ptr_base),
               I(rncodeatom), I(rnelem), I(rnnz), IN(i32, wi32)),
              (V(mpos), V(rncodeatom), V(rnelem), V(rnnz)),
              mpos = int32_t(dense_walk(
                  Triplets{msubi, msubj, {}}, mpos, ecols,
                  [&](int64_t, int64_t e) { count_product(E_SIZES, e, ncodeatom > 0, rncodeatom, rnnz); },
                  [&](int32_t) { rnelem = wrap_add(rnelem, int32_t(1)); })));

PENDRIX_ENTRY(442, (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(ecols), I(ndiag), IN(i32, msubi),
               IN(i32, msubj), IN(f64, mval), I(ncodeatom), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base),
               I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rncodeatom),
               I(rnidxs_base), I(rptr_base), I(rshape_base), I(rsp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (),
              ProductFill f{R_RECORD(0, 0), 0, CodeRule::product(rncodeatom > 0)};
              f.r.preset_pointers(ncodeatom > 0);
              ri32.at(rshape_base, 0) = ndiag;
              const Operand w = E_OPERAND;
              const Triplets m{msubi, msubj, mval};
              dense_walk(
                  m, 0, ecols, [&](int64_t k, int64_t e) { f.element(w, e, m.val[k]); },
                  [&](int32_t h) { f.close(h); }));

PENDRIX_ENTRY(443, (I(codeptr_base), I(ecols), IN(i32, msubi), IN(i32, msubj), I(ncodeatom), I(nelem), I(ptr_base),
               I(rncodeatom), I(rnelem), I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64), I(xptr_base), I(xperm_base),
               OUTR(i32, xi32)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              const SparseColumns e{{structure::read_only(xi32), xptr_base, xperm_base}, {wi64, sp_base}, nelem, ecols};
              count_sparse(E_SIZES, Triplets{msubi, msubj, {}}, e, xi32, ncodeatom > 0, rncodeatom, rnelem, rnnz));

PENDRIX_ENTRY(444, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos),
               I(epos), I(mpos), IN(i32, msubi), IN(i32, msubj), IN(f64, mval), I(ncodeatom), I(nelem), I(nidxs_base),
               I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64),
               OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64),
               IN(i32, wi32), IN(i64, wi64), I(xperm_base), IN(i32, xi32)),
              (V(code_pos), V(elem_pos), V(epos), V(mpos), V(term_pos)),
              ProductFill f{R_RECORD(term_pos, code_pos), elem_pos, CodeRule::product(ncodeatom > 0)};
              const Operand w = E_OPERAND;
              const Triplets m{msubi, msubj, mval};
              sparse_walk(
                  m, SparseColumns{{xi32, 0, xperm_base}, {wi64, sp_base}, nelem, ecols}, mpos, epos,
                  [&](int64_t k, int32_t e) { f.element(w, e, m.val[k]); }, [&](int64_t h) { f.close(h); });
              f.hand_back(code_pos, elem_pos, term_pos));
