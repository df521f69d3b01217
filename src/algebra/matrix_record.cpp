// Matrix product M*E of a dense or triplet matrix and a record (column sort,
// count passes, fills), and the product of two dense operands with M on the right.
//
// E is seen as a matrix of mcols rows and ecols columns.  A sparse E is
// sorted by column on the x-stack first, so that each row run of a sparse M
// is merged with one column list at a time; a dense E is addressed directly.
#include "algebra/matrix_products.hpp"
#include "module/entry.hpp"

namespace pendrix::algebra {
namespace {

// A sparse E in the column order its sort left on the x-stack.
struct SparseColumns {
    ColumnOrder order;
    Seg<const int64_t> sp;
    int32_t ecols;

    // Row of the element at list position c.
    int64_t row(int64_t c) const { return row_of(sp[order.item(c)], ecols); }
};

// The sizes of the product with a dense M, which set the totals: every
// (row of M, column of E) is an element and every term of E appears once per
// row of M.
void dense_sizes(int32_t mrows, int32_t ecols, int32_t nnz, int32_t ncodeatom, int32_t& rncodeatom, int32_t& rnelem,
                 int64_t& rnnz) {
    rnelem = wrap_mul(mrows, ecols);
    rnnz = wrap_mul(int64_t(mrows), int64_t(nnz));
    if (ncodeatom > 0)
        rncodeatom = int32_t(wrap_add(wrap_mul(int64_t(mrows), int64_t(ncodeatom)), wrap_mul(rnnz, int64_t(2))));
}

// Sparse M times sparse E: each row run of M merged with each column of E,
// M's columns against E's rows.  visit(k, q) sees each matched pair of entry
// k and element q, done(i, j) each (row, column) with at least one match.
template <class Visit, class Done>
void sparse_sparse_walk(const Triplets& m, int32_t mnnz, const SparseColumns& e, Visit visit, Done done) {
    for (int64_t k0 = 0; k0 < mnnz;) {
        const int64_t k1 = m.row_run_end(k0, mnnz);
        for (int32_t j = 0; j < e.ecols; ++j) {
            const bool matched = merge_matches(
                k0, k1, [&](int64_t k) { return int64_t(m.subj[k]); }, e.order.first(j), e.order.end(j),
                [&](int64_t c) { return e.row(c); }, [&](int64_t k, int64_t c) { visit(k, e.order.item(c)); });
            if (matched) done(m.subi[k0], j);
        }
        k0 = k1;
    }
}

void count_sparse_e(const Operand& w, const Triplets& m, int32_t mrows, bool msparse, int32_t mnnz,
                    const SparseColumns& e, int32_t nnz, int32_t ncodeatom, int32_t& rncodeatom, int32_t& rnelem,
                    int64_t& rnnz) {
    if (!msparse) return dense_sizes(mrows, e.ecols, nnz, ncodeatom, rncodeatom, rnelem, rnnz);
    sparse_sparse_walk(
        m, mnnz, e, [&](int64_t, int32_t q) { count_product(w, q, ncodeatom > 0, rncodeatom, rnnz); },
        [&](int32_t, int32_t) { rnelem = wrap_add(rnelem, int32_t(1)); });
}

void count_dense_e(const Operand& w, const Triplets& m, int32_t mrows, bool msparse, int32_t mnnz, int32_t ecols,
                   int32_t nnz, int32_t ncodeatom, int32_t& rncodeatom, int32_t& rnelem, int64_t& rnnz) {
    if (!msparse) return dense_sizes(mrows, ecols, nnz, ncodeatom, rncodeatom, rnelem, rnnz);
    row_runs_by_column(
        m, 0, mnnz, ecols, [&](int64_t, int64_t q) { count_product(w, q, ncodeatom > 0, rncodeatom, rnnz); },
        [&](int32_t, int32_t) { rnelem = wrap_add(rnelem, int32_t(1)); });
}

void fill_sparse_sparse(const Operand& w, const Triplets& m, int32_t mnnz, const SparseColumns& e, ProductFill f) {
    sparse_sparse_walk(
        m, mnnz, e, [&](int64_t k, int32_t q) { f.element(w, q, m.val[k]); },
        [&](int32_t i, int32_t j) { f.close(linear(i, e.ecols, j)); });
}

// Dense M times sparse E: every (i, j) becomes an element, each element of
// column j weighted by M(i, its row); no sp.
void fill_dense_sparse(const Operand& w, Array<const double> mval, int32_t mrows, int32_t mcols,
                       const SparseColumns& e, ProductFill& f) {
    for (int32_t i = 0; i < mrows; ++i)
        for (int32_t j = 0; j < e.ecols; ++j) {
            const int32_t c1 = e.order.end(j);
            for (int32_t c = e.order.first(j); c < c1; ++c)
                f.element(w, e.order.item(c), mval[linear(i, mcols, e.row(c))]);
            f.close();
        }
}

// Triplet M times dense E, the typical request's product: each row run of M
// against each column of E.  Without code E's elements are asked for a few
// entries ahead, on either view (on strided stacks that makes the fill four
// times faster once E outgrows the caches); with code the atom copies
// dominate and the look-ahead would only add work.
void fill_sparse_dense(const Operand& w, const Triplets& m, int32_t& mpos, int32_t mend, int32_t ecols,
                       ProductFill& f) {
    f.on_views(mpos < mend && contiguous(w) && contiguous(m), [&](auto views, auto& g) {
        const auto wv = views.view(w);
        const auto mv = views.view(m);
        const auto walk = [&](auto ahead) {
            mpos = int32_t(row_runs_by_column(
                mv, mpos, mend, ecols, [&](int64_t k, int64_t q) { g.element(wv, q, mv.val[k]); },
                [&](int32_t i, int32_t j) { g.close(linear(i, ecols, j)); }, ahead));
        };
        if (g.rule.atoms || g.rule.filler)
            walk(NoLookAhead{});
        else
            walk(LookAhead<std::remove_cvref_t<decltype(wv)>>{wv});
    });
}

// Dense E (erows x ecols) times dense M (ecols x mcols): element (i, j) takes
// E(i, k) weighted by M(k, j) for k ascending; no sp.
void fill_dense_dense(const Operand& w, Array<const double> mval, int32_t erows, int32_t ecols, int32_t mcols,
                      ProductFill& f) {
    for (int32_t i = 0; i < erows; ++i)
        for (int32_t j = 0; j < mcols; ++j) {
            for (int32_t k = 0; k < ecols; ++k) f.element(w, linear(i, ecols, k), mval[linear(k, mcols, j)]);
            f.close();
        }
}

}  // namespace
}  // namespace pendrix::algebra

using namespace pendrix::algebra;

#define E_OPERAND Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base, cconst_base}
#define E_SIZES Operand{wi32, {}, {}, ptr_base, 0, 0, codeptr_base}
#define E_COLUMNS SparseColumns{ColumnOrder{xi32, xptr_base, xperm_base}, Seg<const int64_t>{wi64, sp_base}, ecols}
#define R_RECORD(sp, term, code) \
    Result{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base, sp, term, code}

PENDRIX_ENTRY(460, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(erows), I(ecols),
               I(elem_pos), I(mcols), IN(f64, mval), I(ncodeatom), I(nidxs_base), I(term_pos), I(ptr_base),
               I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32),
               OUT(i64, ri64), I(rnidxs_base), I(rptr_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              ProductFill f{R_RECORD(0, term_pos, code_pos), elem_pos, CodeRule::product(ncodeatom > 0)};
              fill_dense_dense(E_OPERAND, mval, erows, ecols, mcols, f);
              f.hand_back(code_pos, elem_pos, term_pos));

PENDRIX_ENTRY(463, (I(ecols), I(xperm_base), I(xptr_base), I(nelem), I(sp_base), IN(i64, wi64), OUTR(i32, xi32)),
              (),
              column_sort(xi32, xptr_base, xperm_base, ecols, nelem,
                          [&](int32_t i) { return col_of(wi64.at(sp_base, i), ecols); }));

// The caller keeps a dense M's mrows * ecols and atom total below 2^31: they are int32 products.
PENDRIX_ENTRY(464, (I(codeptr_base), I(ecols), I(xperm_base), I(xptr_base), I(mrows), I(msparse), I(mnnz),
               IN(i32, msubi), IN(i32, msubj), I(ncodeatom), I(nnz), I(ptr_base), I(rncodeatom), I(rnelem), L(rnnz),
               I(sp_base), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              count_sparse_e(E_SIZES, Triplets{msubi, msubj, {}}, mrows, msparse != 0, mnnz, E_COLUMNS, nnz, ncodeatom,
                             rncodeatom, rnelem, rnnz));

// The caller keeps a dense M's mrows * ecols and atom total below 2^31: they are int32 products.
PENDRIX_ENTRY(465, (I(codeptr_base), I(ecols), I(mrows), I(msparse), I(mnnz), IN(i32, msubi), IN(i32, msubj),
               I(ncodeatom), I(nnz), I(ptr_base), I(rncodeatom), I(rnelem), L(rnnz), IN(i32, wi32)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              count_dense_e(E_SIZES, Triplets{msubi, msubj, {}}, mrows, msparse != 0, mnnz, ecols, nnz, ncodeatom,
                            rncodeatom, rnelem, rnnz));

PENDRIX_ENTRY(466, (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(ecols), I(xperm_base), I(xptr_base),
               I(mnnz), IN(i32, msubi), IN(i32, msubj), IN(f64, mval), I(nidxs_base), I(ptr_base), I(rcconst_base),
               I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64),
               I(rncodeatom), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64), IN(i32, wi32),
               IN(i64, wi64), IN(i32, xi32)),
              (),
              fill_sparse_sparse(E_OPERAND, Triplets{msubi, msubj, mval}, mnnz, E_COLUMNS,
                                 ProductFill{R_RECORD(rsp_base, 0, 0), 0, CodeRule::product(rncodeatom > 0)}));

PENDRIX_ENTRY(467, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos),
               I(xperm_base), I(xptr_base), I(mrows), I(mcols), IN(f64, mval), I(nidxs_base), I(term_pos), I(ptr_base),
               I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32),
               OUT(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), I(sp_base), IN(f64, wf64), IN(i32, wi32),
               IN(i64, wi64), IN(i32, xi32)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              ProductFill f{R_RECORD(0, term_pos, code_pos), elem_pos, CodeRule::product(rncodeatom > 0)};
              fill_dense_sparse(E_OPERAND, mval, mrows, mcols, E_COLUMNS, f);
              f.hand_back(code_pos, elem_pos, term_pos));

PENDRIX_ENTRY(468, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos),
               I(mend), I(mpos), IN(i32, msubi), IN(i32, msubj), IN(f64, mval), I(nidxs_base), I(term_pos), I(ptr_base),
               I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32),
               OUT(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(f64, wf64), IN(i32, wi32),
               IN(i64, wi64)),
              (V(code_pos), V(elem_pos), V(mpos), V(term_pos)),
              ProductFill f{R_RECORD(rsp_base, term_pos, code_pos), elem_pos, CodeRule::product(rncodeatom > 0)};
              fill_sparse_dense(E_OPERAND, Triplets{msubi, msubj, mval}, mpos, mend, ecols, f);
              f.hand_back(code_pos, elem_pos, term_pos));
