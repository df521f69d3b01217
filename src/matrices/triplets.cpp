// Sparse matrices as (row, column, value) triplets: the two-slot counting sort that
// orders them by row and column and merges repeated pairs, and the transposing scatter.
//
// Sort of an unsorted list: count and sum the columns, scatter the entry numbers by
// column, count and sum the rows, scatter those numbers by row walking the columns in
// order, so that `rows` lists the entries by (row, column, input position); then count
// the distinct pairs and merge the repeated ones into the output list.
//
// Transposition of a list in row order: count rows and columns, sum both, and scatter
// the entries by column walking the rows in order.
#include "matrices/order_tests.hpp"
#include "matrices/two_slot_sort.hpp"
#include "module/entry.hpp"

namespace pendrix::matrices {
namespace {

using Ix = Array<const int32_t>;

void count_rows_and_columns(const Array<int64_t>& cptrb, int64_t nnz, const Array<int64_t>& rptrb, Ix subi, Ix subj) {
    for (int64_t k = 0; k < nnz; ++k) {
        add_one(cptrb[int64_t(subj[k]) + kTwoSlotLead]);
        add_one(rptrb[int64_t(subi[k]) + kTwoSlotLead]);
    }
}

void count_keys_of(const Array<int64_t>& slots, int64_t nnz, Ix key) {
    two_slot_count(slots, nnz, [&](int64_t k) { return key[k]; });
}

// Entry numbers grouped by column, each column in input order.
void scatter_by_column(const Array<int32_t>& cols, const Array<int64_t>& cptrb, int64_t nnz, Ix subj) {
    for (int64_t i = 0; i < nnz; ++i) cols[take_position(two_slot_cursor(cptrb, subj[i]))] = int32_t(i);
}

// Walking the columns in order and each column in input order, the entry numbers
// land by row, within a row by column and within a repeated pair by input position.
// Pointers that never decrease make the walk one run over cptrb[0]..cptrb[ncol]-1,
// taken without stopping at every column; the row of an entry a few positions ahead
// is fetched early, and its destination after it.
void scatter_entry(int32_t g, const Array<int32_t>& rows, const Array<int64_t>& rptrb, Ix subi) {
    rows[take_position(two_slot_cursor(rptrb, subi[g]))] = g;
}

void scatter_by_row(Ix cols, Array<const int64_t> cptrb, int32_t ncol, Array<int32_t> rows, Array<int64_t> rptrb,
                    Ix subi) {
    if (ncol > 0 && never_decreases(cptrb, ncol)) {
        const int64_t end = cptrb[ncol];
        for (int64_t p = cptrb[0]; p < end; ++p) {
            if (p + 2 * kAhead < end) prefetch(&subi[cols[p + 2 * kAhead]]);
            if (p + kAhead < end) prefetch_write(&rows[two_slot_cursor(rptrb, subi[cols[p + kAhead]])]);
            scatter_entry(cols[p], rows, rptrb, subi);
        }
        return;
    }
    for (int32_t c = 0; c < ncol; ++c)
        for (int64_t p = cptrb[c]; p < cptrb[int64_t(c) + 1]; ++p) scatter_entry(cols[p], rows, rptrb, subi);
}

bool same_pair(int32_t i0, int32_t j0, int32_t i1, int32_t j1) { return i0 == i1 && j0 == j1; }

// The entries are read in `rows` order, a random walk over the input: each is fetched
// a few steps ahead.
void fetch_entry(Ix rows, int64_t k, int64_t nnz, Ix subi, Ix subj, Array<const double> val, bool values) {
    if (k >= nnz) return;
    const int32_t g = rows[k];
    prefetch(&subi[g]);
    prefetch(&subj[g]);
    if (values) prefetch(&val[g]);
}

int32_t count_distinct(int64_t nnz, int32_t count, Ix rows, Ix subi, Ix subj) {
    if (nnz < 2) return count;
    int32_t li = subi[rows[0]], lj = subj[rows[0]];
    for (int64_t k = 1; k < nnz; ++k) {
        fetch_entry(rows, k + kAhead, nnz, subi, subj, {}, false);
        const int32_t g = rows[k], i = subi[g], j = subj[g];
        count = wrap_add(count, int32_t(!same_pair(i, j, li, lj)));
        li = i;
        lj = j;
    }
    return count;
}

// The caller has written entry rows[0] at output slot count-1; repeated pairs are
// summed left to right in input order, and a sum of 0.0 stays an entry.  The last
// output entry is held in registers; its value is stored once its pair is complete.
int32_t merge_pairs(int32_t count, int64_t nnz, Ix rows, Ix subi, Ix subj, Array<int32_t> tsubi,
                    Array<int32_t> tsubj, Array<double> tval, Array<const double> val) {
    if (nnz < 2) return count;
    int64_t last = int64_t(count) - 1;
    int32_t li = tsubi[last], lj = tsubj[last];
    double sum = tval[last];
    for (int64_t k = 1; k < nnz; ++k) {
        fetch_entry(rows, k + kAhead, nnz, subi, subj, val, true);
        const int32_t g = rows[k], i = subi[g], j = subj[g];
        const double v = val[g];
        if (same_pair(i, j, li, lj)) {
            sum = sum + v;
            continue;
        }
        tval[last] = sum;
        last = count;
        count = wrap_add(count, int32_t(1));
        sum = v;
        tsubi[last] = li = i;
        tsubj[last] = lj = j;
    }
    tval[last] = sum;
    return count;
}

// Given the views of `rptrb` and `cptrb` from slot 1: rptrb[t] is the start of row t
// and cptrb[c] the cursor of column c.  The row of an entry is the row being walked.
template <class T>
void transposing_scatter(const Array<int64_t>& cptrb, int32_t nrow, Array<const int64_t> rptrb, Ix subj,
                         const Array<T>& tsubi, const Array<T>& tsubj, const Array<double>& tval,
                         Array<const double> val) {
    for (int32_t t = 0; t < nrow; ++t) {
        const int64_t end = rptrb[int64_t(t) + 1];
        for (int64_t p = rptrb[t]; p < end; ++p) {
            const int32_t c = subj[p];
            const int64_t q = take_position(cptrb[c]);
            tsubi[q] = T(t);
            tsubj[q] = T(c);
            tval[q] = val[p];
        }
    }
}

}  // namespace
}  // namespace pendrix::matrices

using namespace pendrix::matrices;

PENDRIX_ENTRY(107, (OUT(i64, cptrb), L(nnz), OUT(i64, rptrb), IN(i32, subi), IN(i32, subj)),
              (),
              count_rows_and_columns(cptrb, nnz, rptrb, subi, subj));

PENDRIX_ENTRY(108, (I(last_slot), OUT(i64, rptrb)),
              (),
              two_slot_prefix(rptrb, last_slot));

PENDRIX_ENTRY(109, (OUT(i64, cptrb), I(last_slot)),
              (),
              two_slot_prefix(cptrb, last_slot));

PENDRIX_ENTRY(110,
              (OUT(i64, cptrb), I(nrow), IN(i64, rptrb), IN(i32, subj),
               OUT(i64, tsubi), OUT(i64, tsubj), OUT(f64, tval), IN(f64, val)),
              (),
              transposing_scatter(cptrb, nrow, rptrb, subj, tsubi, tsubj, tval, val));

PENDRIX_ENTRY(111, (OUT(i64, cptrb), L(nnz), OUT(i64, rptrb), IN(i32, subi), IN(i32, subj)),
              (),
              count_rows_and_columns(cptrb, nnz, rptrb, subi, subj));

PENDRIX_ENTRY(112, (I(last_slot), OUT(i64, rptrb)),
              (),
              two_slot_prefix(rptrb, last_slot));

PENDRIX_ENTRY(113, (OUT(i64, cptrb), I(last_slot)),
              (),
              two_slot_prefix(cptrb, last_slot));

PENDRIX_ENTRY(114,
              (OUT(i64, cptrb), I(nrow), IN(i64, rptrb), IN(i32, subj),
               OUT(i32, tsubi), OUT(i32, tsubj), OUT(f64, tval), IN(f64, val)),
              (),
              transposing_scatter(cptrb, nrow, rptrb, subj, tsubi, tsubj, tval, val));

PENDRIX_ENTRY(115, (OUT(i64, cptrb), L(nnz), IN(i32, subj)),
              (),
              count_keys_of(cptrb, nnz, subj));

PENDRIX_ENTRY(116, (OUT(i64, cptrb), I(last_slot)),
              (),
              two_slot_prefix(cptrb, last_slot));

// The caller keeps nnz below 2^31: the entry numbers are held in int32 in cols.
PENDRIX_ENTRY(117, (OUT(i32, cols), OUT(i64, cptrb), L(nnz), IN(i32, subj)),
              (),
              scatter_by_column(cols, cptrb, nnz, subj));

PENDRIX_ENTRY(118, (L(nnz), OUT(i64, rptrb), IN(i32, subi)),
              (),
              count_keys_of(rptrb, nnz, subi));

PENDRIX_ENTRY(119, (I(last_slot), OUT(i64, rptrb)),
              (),
              two_slot_prefix(rptrb, last_slot));

PENDRIX_ENTRY(120,
              (IN(i32, cols), IN(i64, cptrb), I(ncol), OUT(i32, rows), OUT(i64, rptrb), IN(i32, subi)),
              (),
              scatter_by_row(cols, cptrb, ncol, rows, rptrb, subi));

PENDRIX_ENTRY(121, (L(nnz), I(count), IN(i32, rows), IN(i32, subi), IN(i32, subj)),
              (V(count)),
              count = count_distinct(nnz, count, rows, subi, subj));

PENDRIX_ENTRY(122,
              (I(count), L(nnz), IN(i32, rows), IN(i32, subi), IN(i32, subj),
               OUT(i32, tsubi), OUT(i32, tsubj), OUT(f64, tval), IN(f64, val)),
              (V(count)),
              count = merge_pairs(count, nnz, rows, subi, subj, tsubi, tsubj, tval, val));
