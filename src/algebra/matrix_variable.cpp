// M*X of a triplet matrix M and a variable X held on the x-stack: count passes
// (building the row and column tables) and fills of a sparse result.
//
// X is seen as a matrix whose rows are M's columns and which has ecols
// columns.  Every term of the result is one native index of X with one value
// of M; the result never carries code.  A sparse X is sorted by column once,
// then each row of M is merged with each column list of X.
#include "algebra/matrix_products.hpp"
#include "module/entry.hpp"

namespace pendrix::algebra {
namespace {

// The tables the count pass of a sparse X leaves on the x-stack: M's row
// pointers, X's column order and the row of each element of X.
struct SparseTables {
    ColumnOrder mrows;  // pointers only: row r of M owns entries first(r) to end(r)-1
    ColumnOrder xcols;
    Seg<const int32_t> xrow;
};

// Each row i of M merged with each column j of X, M's columns against X's
// rows: visit(p, q) sees each matched pair of entry p and element q, done(i,
// j) each pair with at least one match.
template <class Visit, class Done>
void sparse_walk(Array<const int32_t> msubj, const SparseTables& t, int32_t mrows, int32_t ecols, Visit visit,
                 Done done) {
    for (int32_t i = 0; i < mrows; ++i) {
        const int32_t p0 = t.mrows.first(i), p1 = t.mrows.end(i);
        for (int32_t j = 0; j < ecols; ++j) {
            const bool matched = merge_matches(
                p0, p1, [&](int64_t p) { return int64_t(msubj[p]); }, t.xcols.first(j), t.xcols.end(j),
                [&](int64_t l) { return int64_t(t.xrow[t.xcols.item(l)]); },
                [&](int64_t p, int64_t l) { visit(p, t.xcols.item(l)); });
            if (matched) done(i, j);
        }
    }
}

struct SparseBases {
    int32_t xmptr_base, xperm_base, xptr_base, xrow_base, xcol_base;
};

// Builds the tables of a sparse X (its sp at xsp_base) and counts the product.
void count_sparse(Array<const int32_t> msubi, Array<const int32_t> msubj, Array<int32_t> xi32,
                  Array<const int64_t> xi64, const SparseBases& b, int32_t mrows, int32_t nd, int32_t nelem,
                  int32_t xsp_base, int32_t ecols, int32_t& rnelem, int32_t& rnnz) {
    clear_slots(xi32, b.xmptr_base, mrows);
    row_pointers(xi32, b.xmptr_base, mrows, int32_t(msubi.count), [&](int32_t k) { return msubi[k]; });

    const Seg<int32_t> row{xi32, b.xrow_base}, col{xi32, b.xcol_base};
    for (int32_t i = 0; i < nelem; ++i) {
        const int64_t key = xi64.at(xsp_base, i);
        // A one-dimensional X is one column: its key is the row.
        row[i] = nd == 1 ? int32_t(key) : int32_t(row_of(key, ecols));
        col[i] = nd == 1 ? 0 : int32_t(col_of(key, ecols));
    }
    if (nd < 2)
        single_column(xi32, b.xptr_base, b.xperm_base, nelem);
    else
        column_sort(xi32, b.xptr_base, b.xperm_base, ecols, nelem, [&](int32_t i) { return col[i]; });

    const Array<const int32_t> x = structure::read_only(xi32);
    sparse_walk(
        msubj, SparseTables{{x, b.xmptr_base, 0}, {x, b.xptr_base, b.xperm_base}, {x, b.xrow_base}}, mrows, ecols,
        [&](int64_t, int32_t) { rnnz = wrap_add(rnnz, int32_t(1)); },
        [&](int32_t, int32_t) { rnelem = wrap_add(rnelem, int32_t(1)); });
}

void fill_sparse(Array<const double> mcof, Array<const int32_t> msubj, const SparseTables& t, int32_t mrows,
                 int32_t ecols, Seg<const int64_t> xsubj, VariableFill f) {
    f.start();
    sparse_walk(
        msubj, t, mrows, ecols, [&](int64_t p, int32_t q) { f.put(xsubj[q], mcof[p]); },
        [&](int32_t i, int32_t j) { f.close(linear(i, ecols, j)); });
}

// The sizes of M times a dense X: one element per (row run, column of X),
// every entry of M once per column.  The incoming element total is scaled
// with the runs, as callers starting a fresh result at 0 expect.
void count_dense(Array<const int32_t> msubi, int32_t mnnz, int32_t ecols, int32_t& rnelem, int32_t& rnnz) {
    rnnz = wrap_mul(mnnz, ecols);
    rnelem = wrap_mul(ecols, wrap_add(rnelem, count_runs(mnnz, [&](int32_t k) { return msubi[k]; })));
}

// On contiguous arrays the walk reads through unit-stride views; on either
// view it asks for X's native indexes a few entries ahead.
void fill_dense(const Triplets& m, int32_t mnnz, int32_t ecols, Seg<const int64_t> xsubj, VariableFill f) {
    f.start();
    const bool fast = mnnz > 0 && contiguous(m) && xsubj.array.unit_stride() && f.i32.unit_stride() &&
                      f.i64.unit_stride() && f.f64.unit_stride();
    on_views(fast, [&](auto views) {
        auto g = views.view(f);
        const auto mv = views.view(m);
        const auto xs = views.view(xsubj);
        const EntriesAhead<std::remove_cvref_t<decltype(xs)>> ahead{xs};
        row_runs_by_column(
            mv, 0, mnnz, ecols, [&](int64_t k, int64_t q) { g.put(xs[q], mv.val[k]); },
            [&](int32_t i, int32_t j) { g.close(linear(i, ecols, j)); }, ahead);
    });
}

}  // namespace
}  // namespace pendrix::algebra

using namespace pendrix::algebra;

#define R_VARIABLE VariableFill{ri32, ri64, rf64, rptr_base, rsp_base, rnidxs_base, rcof_base}

PENDRIX_ENTRY(479, (I(mrows), I(xmptr_base), IN(i32, msubi), IN(i32, msubj), I(nd), I(nelem), I(xperm_base),
               I(xptr_base), I(rnelem), I(rnnz), I(xsp_base), I(ecols), OUTR(i32, xi32), IN(i64, xi64), I(xrow_base),
               I(xcol_base)),
              (V(rnelem), V(rnnz)),
              count_sparse(msubi, msubj, xi32, xi64,
                           SparseBases{xmptr_base, xperm_base, xptr_base, xrow_base, xcol_base}, mrows, nd, nelem,
                           xsp_base, ecols, rnelem, rnnz));

// The caller keeps mnnz * ecols and the element total below 2^31: they are int32 products.
PENDRIX_ENTRY(480, (I(mnnz), IN(i32, msubi), I(rnelem), I(rnnz), I(ecols)),
              (V(rnelem), V(rnnz)),
              count_dense(msubi, mnnz, ecols, rnelem, rnnz));

PENDRIX_ENTRY(481, (IN(f64, mcof), I(mrows), I(xmptr_base), IN(i32, msubj), I(xsubj_base), I(xperm_base), I(xptr_base),
               I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base),
               I(ecols), IN(i32, xi32), IN(i64, xi64), I(xrow_base)),
              (),
              fill_sparse(mcof, msubj,
                          SparseTables{{xi32, xmptr_base, 0}, {xi32, xptr_base, xperm_base}, {xi32, xrow_base}}, mrows,
                          ecols, Seg<const int64_t>{xi64, xsubj_base}, R_VARIABLE));

PENDRIX_ENTRY(482, (IN(f64, mcof), I(mnnz), IN(i32, msubi), IN(i32, msubj), I(xsubj_base), I(rcof_base), OUT(f64, rf64),
               OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(ecols), IN(i64, xi64)),
              (),
              fill_dense(Triplets{msubi, msubj, mcof}, mnnz, ecols, Seg<const int64_t>{xi64, xsubj_base}, R_VARIABLE));
