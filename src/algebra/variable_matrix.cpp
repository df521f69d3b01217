// X*M of a variable X and a dense or triplet matrix M, without parameter code:
// scratch tables on the w-stack, counts and fills of a sparse result.
//
// X is its leaf record on the w-stack, seen as a matrix of erows rows and
// ecols columns; term t is element t.  Every term of the result is one
// native index of X with one value of M.
#include "algebra/matrix_products.hpp"
#include "module/entry.hpp"

namespace pendrix::algebra {
namespace {

// The number of distinct rows among the elements of a sparse X (sp ascending).
void count_row_runs(Seg<const int64_t> sp, int32_t nelem, int32_t nd, int32_t ecols, int32_t& nrowruns) {
    if (nelem <= 0) return;
    nrowruns = 1;
    if (nd < 2) return;
    for (int32_t k = 0; k + 1 < nelem; ++k)
        if (row_of(sp[k + 1], ecols) > row_of(sp[k], ecols)) nrowruns = wrap_add(nrowruns, int32_t(1));
}

// Sparse X times dense M: for each row run of X and each column c of M, the
// run's elements in order, each weighted by M(its column, c).
void fill_sparse_dense(Array<const double> mcof, int32_t mcols, Seg<const int64_t> nidxs, Seg<const int64_t> sp,
                       int32_t nelem, int32_t ecols, VariableFill f) {
    f.start();
    for (int64_t t0 = 0; t0 < nelem;) {
        const int64_t t1 = pprod::same_row_end(sp, t0, nelem, ecols);
        const int64_t r = row_of(sp[t0], ecols);
        for (int32_t c = 0; c < mcols; ++c) {
            for (int64_t t = t0; t < t1; ++t) f.put(nidxs[t], mcof[linear(col_of(sp[t], ecols), mcols, c)]);
            f.close(linear(r, mcols, c));
        }
        t0 = t1;
    }
}

// Column order of M; a single column keeps the triplet order as it is.
void column_order(Array<const int32_t> msubj, Array<int32_t> wi32, int32_t mcols, int32_t mnnz, int32_t wptr_base,
                  int32_t wperm_base) {
    if (mcols == 1) return single_column(wi32, wptr_base, wperm_base, mnnz);
    column_sort(wi32, wptr_base, wperm_base, mcols, mnnz, [&](int32_t k) { return msubj[k]; });
}

// Dense X times sparse M: for each row i of X, M's columns in column order,
// each column run one element whose terms are X(i, row of the entry).
void fill_dense_sparse(const MatrixColumns& m, Array<const double> mcof, int32_t mcols, Seg<const int64_t> nidxs,
                       int32_t erows, int32_t ecols, VariableFill& f) {
    for (int32_t i = 0; i < erows; ++i)
        for (int32_t v0 = 0; v0 < m.nnz;) {
            const int32_t v1 = m.run_end(v0);
            for (int32_t v = v0; v < v1; ++v) f.put(nidxs[linear(i, ecols, m.row(v))], mcof[m.entry(v)]);
            f.close(linear(i, mcols, m.column(v0)));
            v0 = v1;
        }
}

// Row and column of each element of a sparse X and its row pointers; the
// pointer slots 1..erows must be zero (cleared beforehand).
void row_tables(Seg<const int64_t> sp, int32_t nd, int32_t nelem, Array<int32_t> wi32, int32_t wrowptr_base,
                int32_t wrow_base, int32_t wcol_base, int32_t erows, Array<const int32_t> xshape) {
    const Seg<int32_t> row{wi32, wrow_base}, col{wi32, wcol_base};
    wi32.at(wrowptr_base, 0) = 0;
    if (nd == 1) {
        // A one-dimensional X is one row: its key is the column.
        for (int32_t i = 0; i < nelem; ++i) {
            row[i] = 0;
            col[i] = int32_t(sp[i]);
        }
        wi32.at(wrowptr_base, 1) = nelem;
        return;
    }
    for (int32_t i = 0; i < nelem; ++i) {
        row[i] = int32_t(row_of(sp[i], xshape[1]));
        col[i] = int32_t(col_of(sp[i], xshape[1]));
    }
    row_pointers(wi32, wrowptr_base, erows, nelem, [&](int32_t i) { return row[i]; });
}

// Each row i of X merged with each column c of M, X's columns against M's
// rows: visit(x, k) sees each matched pair of element x and entry k,
// done(i, c) each pair with at least one match.
template <class Visit, class Done>
void sparse_sparse_walk(Array<const int32_t> msubi, const ColumnOrder& mcols_order, const ColumnOrder& xrows,
                        Seg<const int32_t> xcol, int32_t erows, int32_t mcols, Visit visit, Done done) {
    for (int32_t i = 0; i < erows; ++i) {
        const int32_t x0 = xrows.first(i), x1 = xrows.end(i);
        for (int32_t c = 0; c < mcols; ++c) {
            const bool matched = merge_matches(
                x0, x1, [&](int64_t x) { return int64_t(xcol[x]); }, mcols_order.first(c), mcols_order.end(c),
                [&](int64_t v) { return int64_t(msubi[mcols_order.item(v)]); },
                [&](int64_t x, int64_t v) { visit(x, mcols_order.item(v)); });
            if (matched) done(i, c);
        }
    }
}

}  // namespace
}  // namespace pendrix::algebra

using namespace pendrix::algebra;

#define R_VARIABLE VariableFill{ri32, ri64, rf64, rptr_base, rsp_base, rnidxs_base, rcof_base}
#define M_COLUMNS ColumnOrder{wi32, wptr_base, wperm_base}
#define X_ROWS ColumnOrder{wi32, wrowptr_base, 0}

PENDRIX_ENTRY(470, (I(nelem), I(sp_base), IN(i64, wi64), I(nrowruns), I(nd), I(ecols)),
              (V(nrowruns)),
              count_row_runs(Seg<const int64_t>{wi64, sp_base}, nelem, nd, ecols, nrowruns));

PENDRIX_ENTRY(471, (IN(f64, mcof), I(mcols), I(nidxs_base), I(nelem), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32),
               OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(i64, wi64), I(ecols)),
              (),
              fill_sparse_dense(mcof, mcols, Seg<const int64_t>{wi64, nidxs_base}, Seg<const int64_t>{wi64, sp_base},
                                nelem, ecols, R_VARIABLE));

PENDRIX_ENTRY(472, (I(mcols), I(mcols2), I(wptr_base), IN(i32, msubj), I(mnnz), I(wperm_base), OUTR(i32, wi32)),
              (),
              column_order(msubj, wi32, mcols, mnnz, wptr_base, wperm_base));

PENDRIX_ENTRY(473, (IN(i32, msubj), I(ncolruns), I(mnnz), I(wperm_base), IN(i32, wi32)),
              (V(ncolruns)),
              const Seg<const int32_t> perm{wi32, wperm_base};
              ncolruns = wrap_add(ncolruns, count_runs(mnnz, [&](int32_t v) { return msubj[perm[v]]; })));

PENDRIX_ENTRY(474, (I(elem_pos), I(term_pos), IN(f64, mcof), I(mcols), IN(i32, msubi), IN(i32, msubj), I(nidxs_base),
               I(mnnz), I(wperm_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base),
               I(rptr_base), I(rsp_base), IN(i32, wi32), IN(i64, wi64), I(erows), I(ecols)),
              (V(elem_pos), V(term_pos)),
              VariableFill f{ri32, ri64, rf64, rptr_base, rsp_base, rnidxs_base, rcof_base, elem_pos, term_pos};
              fill_dense_sparse(MatrixColumns{msubi, msubj, {wi32, wperm_base}, mnnz}, mcof, mcols,
                                Seg<const int64_t>{wi64, nidxs_base}, erows, ecols, f);
              elem_pos = f.elem;
              term_pos = f.term);

PENDRIX_ENTRY(475, (I(wrowptr_base), OUT_IF(i32, wi32, erows, ge, 0), I(erows)),
              (),
              clear_slots(wi32, wrowptr_base, erows));

PENDRIX_ENTRY(476, (I(nd), I(nelem), I(wrowptr_base), I(sp_base), OUTR(i32, wi32), IN(i64, wi64), I(erows),
               IN(i32, xshape), I(wrow_base), I(wcol_base)),
              (),
              row_tables(Seg<const int64_t>{wi64, sp_base}, nd, nelem, wi32, wrowptr_base, wrow_base, wcol_base, erows,
                         xshape));

PENDRIX_ENTRY(477, (I(mcols), I(wptr_base), IN(i32, msubi), I(rnelem), I(rnnz), I(wperm_base), I(wrowptr_base),
               IN(i32, wi32), I(erows), I(wcol_base)),
              (V(rnelem), V(rnnz)),
              sparse_sparse_walk(
                  msubi, M_COLUMNS, X_ROWS, Seg<const int32_t>{wi32, wcol_base}, erows, mcols,
                  [&](int64_t, int32_t) { rnnz = wrap_add(rnnz, int32_t(1)); },
                  [&](int32_t, int32_t) { rnelem = wrap_add(rnelem, int32_t(1)); }));

PENDRIX_ENTRY(478, (IN(f64, mcof), I(mcols), I(wptr_base), IN(i32, msubi), I(nidxs_base), I(wperm_base),
               I(wrowptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base),
               I(rptr_base), I(rsp_base), IN(i32, wi32), IN(i64, wi64), I(erows), I(wcol_base)),
              (),
              VariableFill f = R_VARIABLE;
              const Seg<const int64_t> nidxs{wi64, nidxs_base};
              f.start();
              sparse_sparse_walk(
                  msubi, M_COLUMNS, X_ROWS, Seg<const int32_t>{wi32, wcol_base}, erows, mcols,
                  [&](int64_t x, int32_t k) { f.put(nidxs[x], mcof[k]); },
                  [&](int32_t i, int32_t c) { f.close(linear(i, mcols, c)); }));
