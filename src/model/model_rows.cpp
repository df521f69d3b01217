// Normalised records handed over to the model: linear entries, row constants and one symmetric
// coefficient matrix per semidefinite variable of each row, with the counts that size them.
//
// A normalised row holds its semidefinite terms first (native index ~p < 0, the records of one
// variable consecutive), then at most one term on the constant slot 0, then the scalar
// variables.  The kernels take the semidefinite part as the leading run of negative indexes and
// stop it at the first index >= 0.  Counters and positions are int32 and wrap like every index
// of the model; the row pointers are int32 or int64 by family.
#include "module/entry.hpp"
#include "records/record.hpp"

namespace pendrix::model {
namespace {

using records::count_up;
using records::seg;

// The PsdElement table, read only.
struct Elements {
    Array<const int32_t> barj, i, j;
};

// A coefficient on the element (i, j) as the lower-triangle entry of a symmetric matrix:
// the full value on the diagonal, half of it off the diagonal (the entry stands for both
// (i, j) and (j, i)).
inline double halved(double c, int32_t i, int32_t j) { return i == j ? c : c * 0.5; }

// The rows of a finished record on the r-stack: row r owns the terms ptr[r] to ptr[r+1]-1.
struct Rows {
    Seg<const int32_t> ptr;
    Seg<const int64_t> nidxs;
    Seg<const double> cof;

    int32_t begin(int32_t r) const { return ptr[r]; }
    int32_t end(int32_t r) const { return ptr[int64_t(r) + 1]; }
};

// The end of the run of semidefinite terms of one variable that starts at g (< e, negative).
int32_t psd_run_end(const Rows& rows, const Elements& elm, int32_t g, int32_t e) {
    const int32_t var = elm.barj[~rows.nidxs[g]];
    int32_t j = g + 1;
    while (j < e && rows.nidxs[j] < 0 && elm.barj[~rows.nidxs[j]] == var) ++j;
    return j;
}

// Count pass: matrices (one per semidefinite run), semidefinite entries and linear entries.
// With row constants the constant-slot terms right after the semidefinite part go to bfix
// and are not counted; with the constant as column 0 they are linear entries.
template <bool RowConstants>
void count_rows(const Rows& rows, const Elements& elm, int32_t nrows, int32_t& nmat, int32_t& nlin, int32_t& nbar) {
    for (int32_t r = 0; r < nrows; ++r) {
        const int32_t b = rows.begin(r), e = rows.end(r);
        int32_t g = b;
        while (g < e && rows.nidxs[g] < 0) {
            g = psd_run_end(rows, elm, g, e);
            count_up(nmat);
        }
        count_up(nbar, wrap_sub(g, b));
        if constexpr (RowConstants)
            while (g < e && rows.nidxs[g] == 0) ++g;
        count_up(nlin, wrap_sub(e, g));
    }
}

// Linear fill: the entries of every row from position 0 of subj/cof, ptrb[r+1] = ptrb[r] +
// entries of row r.  With row constants the constant-slot terms are added to bfix[r] in term
// order; otherwise they are entries with column 0.  Semidefinite terms are skipped.
template <bool RowConstants, class Ptr>
void fill_linear(const Rows& rows, int32_t nrows, Array<Ptr> ptrb, Array<int32_t> subj, Array<double> cof,
                 Array<double> bfix) {
    int32_t pos = 0;
    for (int32_t r = 0; r < nrows; ++r) {
        int32_t cnt = 0;
        for (int32_t t = rows.begin(r), e = rows.end(r); t < e; ++t) {
            const int64_t v = rows.nidxs[t];
            if (v < 0) continue;
            if (RowConstants && v == 0) {
                bfix[r] = rows.cof[t] + bfix[r];
                continue;
            }
            const int64_t at = int64_t(pos) + cnt;
            subj[at] = int32_t(v);
            cof[at] = rows.cof[t];
            ++cnt;
        }
        ptrb[int64_t(r) + 1] = wrap_add(ptrb[r], Ptr(cnt));
        pos = wrap_add(pos, cnt);
    }
}

// Where the semidefinite fill writes: the matrices (variable, order, number of entries) and
// their entries, each at its own running position.
struct Matrices {
    Array<int32_t> barsubj, matdim;
    Array<int64_t> matnnz;
    Array<int32_t> matsubi, matsubj;
    Array<double> matcof;
};

// Semidefinite fill: one matrix per run of one variable at the start of each row, its entries
// in the run's term order under the halving rule; ptr[r+1] = the running matrix position.
template <class Ptr>
void fill_psd(const Rows& rows, const Elements& elm, Array<const int32_t> barvar_dim, const Matrices& out,
              int32_t nrows, Array<Ptr> ptr, int32_t& barelm_pos, int32_t& mat_pos) {
    for (int32_t r = 0; r < nrows; ++r) {
        int32_t i = rows.begin(r);
        const int32_t e = rows.end(r);
        while (i < e && rows.nidxs[i] < 0) {
            const int32_t start = i, stop = psd_run_end(rows, elm, i, e);
            const int32_t var = elm.barj[~rows.nidxs[i]];
            for (; i < stop; ++i) {
                const int64_t p = ~rows.nidxs[i];
                const int32_t row = elm.i[p], col = elm.j[p];
                out.matsubi[barelm_pos] = row;
                out.matsubj[barelm_pos] = col;
                out.matcof[barelm_pos] = halved(rows.cof[i], row, col);
                count_up(barelm_pos);
            }
            out.barsubj[mat_pos] = var;
            out.matdim[mat_pos] = barvar_dim[var];
            out.matnnz[mat_pos] = int64_t(stop) - start;
            count_up(mat_pos);
        }
        ptr[int64_t(r) + 1] = Ptr(mat_pos);
    }
}

// A single term list of n terms: semidefinite terms (index < 0) against all others.
void count_list(Seg<const int64_t> nidxs, int32_t n, int32_t& nlin, int32_t& nbar) {
    for (int32_t t = 0; t < n; ++t) count_up(nidxs[t] < 0 ? nbar : nlin);
}

// The linear part of a term list, constant slot included as column 0, from position 0.
void fill_list_linear(Seg<const int64_t> nidxs, Seg<const double> tcof, int32_t n, Array<int32_t> subj,
                      Array<double> cof) {
    int32_t pos = 0;
    for (int32_t t = 0; t < n; ++t) {
        const int64_t v = nidxs[t];
        if (v < 0) continue;
        subj[pos] = int32_t(v);
        cof[pos] = tcof[t];
        ++pos;
    }
}

// The semidefinite part of a term list: one (variable, row, column, halved value) per term;
// every one of the n terms is a semidefinite term.
void fill_list_psd(Seg<const int64_t> nidxs, Seg<const double> tcof, const Elements& elm, int32_t n,
                   Array<int32_t> subj, Array<int32_t> subk, Array<int32_t> subl, Array<double> val) {
    for (int32_t t = 0; t < n; ++t) {
        const int64_t p = ~nidxs[t];
        const int32_t row = elm.i[p], col = elm.j[p];
        subj[t] = elm.barj[p];
        subk[t] = row;
        subl[t] = col;
        val[t] = halved(tcof[t], row, col);
    }
}

}  // namespace
}  // namespace pendrix::model

using namespace pendrix::model;
using pendrix::records::seg;

// The rows of the finished record on the r-stack, and the semidefinite fill both pointer
// widths share.
#define RECORD_ROWS Rows{seg(ri32, ptr_base), seg(ri64, nidxs_base), seg(rf64, cof_base)}
#define PSD_FILL                                                                                            \
    fill_psd(RECORD_ROWS, Elements{barvar_block_elm_barj, barvar_block_elm_i, barvar_block_elm_j}, barvar_dim, \
             Matrices{barsubj, matdim, matnnz, matsubi, matsubj, matcof}, nrows, ptr, barelm_pos, mat_pos)

PENDRIX_ENTRY(46, (I(nlin), I(nidxs_base), I(n), I(nbar), IN(i64, ri64)),
              (V(nlin), V(nbar)),
              count_list(seg(ri64, nidxs_base), n, nlin, nbar));

PENDRIX_ENTRY(47,
              (OUT(f64, cof), I(cof_base), I(nidxs_base), I(n),
               IN(f64, rf64), IN(i64, ri64), OUT(i32, subj)),
              (),
              fill_list_linear(seg(ri64, nidxs_base), seg(rf64, cof_base), n, subj, cof));

PENDRIX_ENTRY(48,
              (IN(i32, barvar_block_elm_barj), IN(i32, barvar_block_elm_i), IN(i32, barvar_block_elm_j),
               I(cof_base), I(nidxs_base), I(n),
               IN(f64, rf64), IN(i64, ri64),
               OUT(i32, subj), OUT(i32, subk), OUT(i32, subl), OUT(f64, val)),
              (),
              fill_list_psd(seg(ri64, nidxs_base), seg(rf64, cof_base),
                            Elements{barvar_block_elm_barj, barvar_block_elm_i, barvar_block_elm_j}, n,
                            subj, subk, subl, val));

PENDRIX_ENTRY(69,
              (I(nmat), IN(i32, barvar_block_elm_barj), I(nlin), I(nrows), I(nidxs_base), I(ptr_base),
               IN(i32, ri32), IN(i64, ri64), I(nbar)),
              (V(nmat), V(nlin), V(nbar)),
              count_rows<true>(Rows{seg(ri32, ptr_base), seg(ri64, nidxs_base), {}},
                               Elements{barvar_block_elm_barj, {}, {}}, nrows, nmat, nlin, nbar));

PENDRIX_ENTRY(70,
              (OUT(f64, bfix), OUT(f64, cof), I(cof_base), I(nrows), I(nidxs_base), I(ptr_base),
               OUT(i32, ptrb),
               IN(f64, rf64), IN(i32, ri32), IN(i64, ri64),
               OUT(i32, subj)),
              (),
              fill_linear<true>(RECORD_ROWS, nrows, ptrb, subj, cof, bfix));

PENDRIX_ENTRY(71,
              (I(barelm_pos), I(mat_pos),
               OUT(i32, barsubj),
               IN(i32, barvar_block_elm_barj), IN(i32, barvar_block_elm_i), IN(i32, barvar_block_elm_j),
               IN(i32, barvar_dim),
               I(cof_base),
               OUT(f64, matcof), OUT(i32, matdim), OUT(i64, matnnz), OUT(i32, matsubi), OUT(i32, matsubj),
               I(nidxs_base), I(nrows),
               OUT(i32, ptr),
               I(ptr_base),
               IN(f64, rf64), IN(i32, ri32), IN(i64, ri64)),
              (V(barelm_pos), V(mat_pos)),
              PSD_FILL);

PENDRIX_ENTRY(72,
              (I(nmat), IN(i32, barvar_block_elm_barj), I(nlin), I(nrows), I(nidxs_base), I(ptr_base),
               IN(i32, ri32), IN(i64, ri64), I(nbar)),
              (V(nmat), V(nlin), V(nbar)),
              count_rows<false>(Rows{seg(ri32, ptr_base), seg(ri64, nidxs_base), {}},
                                Elements{barvar_block_elm_barj, {}, {}}, nrows, nmat, nlin, nbar));

PENDRIX_ENTRY(73,
              (OUT(f64, cof), I(cof_base), I(nrows), I(nidxs_base), I(ptr_base),
               OUT(i64, ptrb),
               IN(f64, rf64), IN(i32, ri32), IN(i64, ri64),
               OUT(i32, subj)),
              (),
              fill_linear<false>(RECORD_ROWS, nrows, ptrb, subj, cof, {}));

PENDRIX_ENTRY(74,
              (I(barelm_pos), I(mat_pos),
               OUT(i32, barsubj),
               IN(i32, barvar_block_elm_barj), IN(i32, barvar_block_elm_i), IN(i32, barvar_block_elm_j),
               IN(i32, barvar_dim),
               I(cof_base),
               OUT(f64, matcof), OUT(i32, matdim), OUT(i64, matnnz), OUT(i32, matsubi), OUT(i32, matsubj),
               I(nidxs_base), I(nrows),
               OUT(i64, ptr),
               I(ptr_base),
               IN(f64, rf64), IN(i32, ri32), IN(i64, ri64)),
              (V(barelm_pos), V(mat_pos)),
              PSD_FILL);
