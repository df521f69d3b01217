// Expression rows split by their constraint-side index into linear and conic rows: counts,
// row numbers, running row pointers and dense coefficient rows over a sorted variable list.
//
// A constraint-side index c >= 0 names the linear row c, c < 0 the conic row ~c.  The rows are
// the elements of a record on the w-stack.  Counts, totals and positions are int32, passed in
// and handed back, so one output can be filled over several calls; every loop walks its rows in
// order and an empty range touches nothing.
#include "module/entry.hpp"
#include "records/record.hpp"

namespace pendrix::model {
namespace {

using records::count_up;
using records::seg;

inline bool conic(int32_t c) { return c < 0; }

// Term counts of the record's elements: element i owns ptr[i] to ptr[i+1]-1.
struct TermCounts {
    Seg<const int32_t> ptr;
    int32_t operator()(int64_t i) const { return wrap_sub(ptr[i + 1], ptr[i]); }
};

int32_t count_linear(Array<const int32_t> conidxs, int32_t n, int32_t count) {
    for (int32_t i = 0; i < n; ++i)
        if (!conic(conidxs[i])) count_up(count);
    return count;
}

// Adds the term count of row i to cnz (conic) or lnz (linear); `terms(i)` gives it.
template <class Terms>
void split_terms(Array<const int32_t> conidxs, int32_t n, const Terms& terms, int32_t& cnz, int32_t& lnz) {
    for (int32_t i = 0; i < n; ++i) count_up(conic(conidxs[i]) ? cnz : lnz, terms(i));
}

// Row k groups the elements q[k] to q[k+1]-1; its term count spans all of them.
struct GroupedTermCounts {
    Seg<const int32_t> ptr, q;
    int32_t operator()(int64_t k) const { return wrap_sub(ptr[q[k + 1]], ptr[q[k]]); }
};

// One row taken as row `count` of a pointer area: total grows by its terms and the area's
// slot count+1 records the total.
inline void take_row(Seg<int32_t> area, int32_t terms, int32_t& total, int32_t& count) {
    count_up(total, terms);
    area[int64_t(count) + 1] = total;
    count_up(count);
}

void range_pointers(const TermCounts& terms, Seg<int32_t> area, int32_t start, int32_t end, int32_t& total,
                    int32_t& count) {
    for (int32_t i = start; i < end; ++i) take_row(area, terms(i), total, count);
}

// The rows of one kind: the list of their row numbers and their pointer area.
struct Kind {
    Array<int32_t> rowidx;
    Seg<int32_t> area;
    int32_t& count;
    int32_t& nz;
};

void routed_pointers(Array<const int32_t> conidxs, int32_t n, const TermCounts& terms, Kind cone, Kind lin) {
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = conidxs[i];
        Kind& kind = conic(c) ? cone : lin;
        kind.rowidx[kind.count] = conic(c) ? ~c : c;
        take_row(kind.area, terms(i), kind.nz, kind.count);
    }
}

void routed_row_numbers(Array<const int32_t> conidxs, int32_t n, Array<int32_t> crowidx, int32_t& ccount,
                        Array<int32_t> lrowidx, int32_t& lcount) {
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = conidxs[i];
        if (conic(c)) {
            crowidx[ccount] = ~c;
            count_up(ccount);
        } else {
            lrowidx[lcount] = c;
            count_up(lcount);
        }
    }
}

// The rows of a record on the w-stack with their terms.
struct Rows {
    Seg<const int32_t> ptr;
    Seg<const int64_t> nidxs;
    Seg<const double> cof;
};

// Writes the coefficients of row i whose native index is in varidxs into out[pos + k], k the
// position of the index in varidxs; both lists ascend, so one merge finds every match.  Slots
// without a matching term keep their value.
void dense_row(const Rows& rows, int32_t i, Array<const int32_t> varidxs, Array<double> out, int32_t pos) {
    const int32_t m = int32_t(varidxs.size());
    int32_t t = rows.ptr[i];
    const int32_t e = rows.ptr[int64_t(i) + 1];
    if (m <= 0 || t >= e) return;
    int32_t k = 0;
    while (k < m && t < e) {
        const int64_t x = rows.nidxs[t], y = varidxs[k];
        if (x == y) {
            out.at(pos, k) = rows.cof[t];
            ++k;
            ++t;
        } else if (x < y) {
            ++t;
        } else {
            ++k;
        }
    }
}

int32_t dense_rows(const Rows& rows, int32_t n, Array<const int32_t> varidxs, Array<double> cof, int32_t pos) {
    const int32_t m = int32_t(varidxs.size());
    for (int32_t i = 0; i < n; ++i) {
        dense_row(rows, i, varidxs, cof, pos);
        pos = wrap_add(pos, m);
    }
    return pos;
}

// Dense rows of one kind: coefficients, and the row number in each of a row's m slots.
struct DenseKind {
    Array<double> cof;
    Array<int32_t> subi;
    int32_t& pos;
};

void routed_dense_rows(const Rows& rows, Array<const int32_t> conidxs, int32_t n, Array<const int32_t> varidxs,
                       DenseKind cone, DenseKind lin) {
    const int32_t m = int32_t(varidxs.size());
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = conidxs[i];
        DenseKind& kind = conic(c) ? cone : lin;
        const int32_t row = conic(c) ? ~c : c;
        dense_row(rows, i, varidxs, kind.cof, kind.pos);
        for (int32_t k = 0; k < m; ++k) kind.subi.at(kind.pos, k) = row;
        kind.pos = wrap_add(kind.pos, m);
    }
}

// ok stays set only while every entry is below the next one.
int32_t strictly_increasing(Array<const int64_t> v, int32_t n, int32_t ok) {
    for (int32_t k = 0; ok != 0 && k + 1 < n; ++k)
        if (!(v[k] < v[k + 1])) ok = 0;
    return ok;
}

}  // namespace
}  // namespace pendrix::model

using namespace pendrix::model;
using pendrix::records::seg;

#define LINEAR_ROW_COUNT count = count_linear(conidxs, n, count)
#define TERM_SPLIT split_terms(conidxs, n, TermCounts{seg(wi32, ptr_base)}, cnz, lnz)
#define GROUPED_TERM_SPLIT \
    split_terms(conidxs, n, GroupedTermCounts{seg(wi32, ptr_base), seg(wi32, rowptr_base)}, cnz, lnz)
#define RANGE_POINTERS range_pointers(TermCounts{seg(wi32, ptr_base)}, seg(xi32, xptr_base), start, end, total, count)
#define DENSE_ROWS \
    pos = dense_rows(Rows{seg(wi32, ptr_base), seg(wi64, nidxs_base), seg(wf64, cof_base)}, n, varidxs, cof, pos)

PENDRIX_ENTRY(26, (IN(i32, conidxs), I(n), I(count)),
              (V(count)),
              LINEAR_ROW_COUNT);

PENDRIX_ENTRY(27, (I(cnz), IN(i32, conidxs), I(lnz), I(n), I(ptr_base), IN(i32, wi32)),
              (V(cnz), V(lnz)),
              TERM_SPLIT);

PENDRIX_ENTRY(28, (I(cnz), I(ptr_base), IN(i32, conidxs), I(lnz), I(n), I(rowptr_base), IN(i32, wi32)),
              (V(cnz), V(lnz)),
              GROUPED_TERM_SPLIT);

PENDRIX_ENTRY(29,
              (I(ptr_base), I(total), I(xptr_base), I(count), I(start), I(end),
               IN(i32, wi32), OUT(i32, xi32)),
              (V(total), V(count)),
              RANGE_POINTERS);

PENDRIX_ENTRY(30,
              (I(total), I(xptr_base), I(count), I(ptr_base), I(start), I(end),
               IN(i32, wi32), OUT(i32, xi32)),
              (V(total), V(count)),
              RANGE_POINTERS);

PENDRIX_ENTRY(31, (IN(i32, conidxs), I(n), I(count)),
              (V(count)),
              LINEAR_ROW_COUNT);

PENDRIX_ENTRY(32,
              (OUT(f64, cof), I(cof_base), I(n), I(nidxs_base), I(pos), I(ptr_base),
               IN(i32, varidxs), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(pos)),
              DENSE_ROWS);

PENDRIX_ENTRY(33,
              (OUT(f64, ccof), I(cpos), I(cof_base), IN(i32, conidxs), OUT(i32, csubi),
               OUT(f64, lcof), I(lpos), OUT(i32, lsubi),
               I(n), I(nidxs_base), I(ptr_base),
               IN(i32, varidxs), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(cpos), V(lpos)),
              routed_dense_rows(Rows{seg(wi32, ptr_base), seg(wi64, nidxs_base), seg(wf64, cof_base)}, conidxs, n,
                                varidxs, DenseKind{ccof, csubi, cpos}, DenseKind{lcof, lsubi, lpos}));

PENDRIX_ENTRY(34, (I(cnz), IN(i32, conidxs), I(lnz), I(n), I(ptr_base), IN(i32, wi32)),
              (V(cnz), V(lnz)),
              TERM_SPLIT);

PENDRIX_ENTRY(35,
              (I(ccount), I(cnz), IN(i32, conidxs), I(cptr_base), OUT(i32, crowidx),
               I(lcount), I(lnz), I(lptr_base), OUT(i32, lrowidx),
               I(n), I(ptr_base), IN(i32, wi32), OUT(i32, xi32)),
              (V(ccount), V(cnz), V(lcount), V(lnz)),
              routed_pointers(conidxs, n, TermCounts{seg(wi32, ptr_base)},
                              Kind{crowidx, seg(xi32, cptr_base), ccount, cnz},
                              Kind{lrowidx, seg(xi32, lptr_base), lcount, lnz}));

PENDRIX_ENTRY(36, (I(cnz), I(ptr_base), IN(i32, conidxs), I(lnz), I(n), I(rowptr_base), IN(i32, wi32)),
              (V(cnz), V(lnz)),
              GROUPED_TERM_SPLIT);

PENDRIX_ENTRY(37,
              (I(ptr_base), I(total), I(xptr_base), I(count), I(start), I(end),
               IN(i32, wi32), OUT(i32, xi32)),
              (V(total), V(count)),
              RANGE_POINTERS);

PENDRIX_ENTRY(38,
              (I(total), I(xptr_base), I(count), I(ptr_base), I(start), I(end),
               IN(i32, wi32), OUT(i32, xi32)),
              (V(total), V(count)),
              RANGE_POINTERS);

PENDRIX_ENTRY(39,
              (I(ccount), IN(i32, conidxs), OUT(i32, crowidx), I(lcount), OUT(i32, lrowidx), I(n)),
              (V(ccount), V(lcount)),
              routed_row_numbers(conidxs, n, crowidx, ccount, lrowidx, lcount));

PENDRIX_ENTRY(40, (I(n), IN(i64, varidxs_), I(ok)),
              (B(ok)),
              ok = strictly_increasing(varidxs_, n, ok));

PENDRIX_ENTRY(41,
              (OUT(f64, cof), I(cof_base), I(pos), I(n), I(nidxs_base), I(ptr_base),
               IN(i32, varidxs), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(pos)),
              DENSE_ROWS);
