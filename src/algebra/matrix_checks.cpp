// Range and order checks of triplet matrix operands, reported through flags
// the caller passes in and gets back.
//
// The range rule: every row subscript in [0, mrows), every column subscript in
// [0, mcols).  The order rule: entries strictly increasing by (row, column), so
// a repeated pair breaks it.  Exhaustive checks examine every entry and pair;
// stopping checks read nothing once their flag is set, including a flag that
// was already set coming in.
#include "module/entry.hpp"

namespace pendrix::algebra {
namespace {

struct Triplets {
    Array<const int32_t> subi;
    Array<const int32_t> subj;

    bool out_of_range(int32_t k, int32_t mrows, int32_t mcols) const {
        const int32_t i = subi[k];
        if (i < 0 || i >= mrows) return true;
        const int32_t j = subj[k];
        return j < 0 || j >= mcols;
    }
    // Entry k+1 does not come strictly after entry k.
    bool out_of_order(int32_t k) const {
        const int32_t i0 = subi[k], i1 = subi[k + 1];
        return i1 < i0 || (i1 == i0 && subj[k + 1] <= subj[k]);
    }
};

// Whether any entry of the first n breaks the range rule; `stop` ends the scan
// at the first that does.
bool any_out_of_range(const Triplets& m, int32_t n, int32_t mrows, int32_t mcols, bool stop) {
    bool found = false;
    for (int32_t k = 0; k < n && !(stop && found); ++k)
        if (m.out_of_range(k, mrows, mcols)) found = true;
    return found;
}

bool any_out_of_order(const Triplets& m, int32_t n, bool stop) {
    bool found = false;
    for (int32_t k = 0; k + 1 < n && !(stop && found); ++k)
        if (m.out_of_order(k)) found = true;
    return found;
}

// Both passes over every entry, whatever the other found.
void check_all(int32_t& outofrange, int32_t& unsorted, const Triplets& m, int32_t n, int32_t mrows, int32_t mcols) {
    if (any_out_of_range(m, n, mrows, mcols, false)) outofrange = 1;
    if (any_out_of_order(m, n, false)) unsorted = 1;
}

// A stopping range check: an incoming failure is kept (and, as any step
// would, stored as 1) without reading anything.
void range_until_failure(int32_t& outofrange, const Triplets& m, int32_t n, int32_t mrows, int32_t mcols) {
    if (n <= 0) return;
    if (outofrange != 0 || any_out_of_range(m, n, mrows, mcols, true)) outofrange = 1;
}

void order_until_failure(int32_t& unsorted, const Triplets& m, int32_t n) {
    if (n <= 1) return;
    if (unsorted != 0 || any_out_of_order(m, n, true)) unsorted = 1;
}

// The stopping range check followed by the stopping order check, in one walk
// over the entries: the pairs are tested as the range check reaches them,
// and an order failure counts only once every entry has passed the range
// check.  Each check reads nothing past its own first failure, as the two
// walks in turn would: a column subscript is read only once its row has passed,
// and the walk ends at the first entry out of range.  The entries are read
// once instead of twice.
void range_then_order(int32_t& outofrange, int32_t& unsorted, const Triplets& m, int32_t n, int32_t mrows,
                      int32_t mcols) {
    if (n <= 0) return;
    if (outofrange != 0 || mrows <= 0 || mcols <= 0) {
        outofrange = 1;
        return;
    }
    // With mrows, mcols > 0 an unsigned compare also catches negative
    // subscripts; an entry in range has both subscripts non-negative, so
    // (row, column) orders as row * 2^32 + column.
    const uint32_t rows = uint32_t(mrows), cols = uint32_t(mcols);
    bool order_failed = false;
    int64_t previous = 0;
    for (int32_t k = 0; k < n; ++k) {
        const uint32_t i = uint32_t(m.subi[k]);
        if (i >= rows) {
            outofrange = 1;
            return;
        }
        const uint32_t j = uint32_t(m.subj[k]);
        if (j >= cols) {
            outofrange = 1;
            return;
        }
        const int64_t key = int64_t(uint64_t(i) << 32 | j);
        order_failed |= k > 0 && key <= previous;
        previous = key;
    }
    if (n >= 2 && (unsorted != 0 || order_failed)) unsorted = 1;
}

int32_t length(Array<const int32_t> a) { return int32_t(a.count); }

}  // namespace
}  // namespace pendrix::algebra

using namespace pendrix::algebra;

PENDRIX_ENTRY(440,
              (I(outofrange), I(unsorted), I(mrows), I(mcols), I(mnnz), IN(i32, msubi), IN(i32, msubj)),
              (B(outofrange), B(unsorted)),
              check_all(outofrange, unsorted, Triplets{msubi, msubj}, mnnz, mrows, mcols));

PENDRIX_ENTRY(445,
              (I(outofrange), I(unsorted), I(mrows), I(mcols), I(mnnz), IN(i32, msubi), IN(i32, msubj)),
              (B(outofrange), B(unsorted)),
              check_all(outofrange, unsorted, Triplets{msubi, msubj}, mnnz, mrows, mcols));

PENDRIX_ENTRY(452,
              (I(outofrange), I(unsorted), I(mrows), I(mcols), I(mnnz), IN(i32, msubi), IN(i32, msubj)),
              (B(outofrange), B(unsorted)),
              check_all(outofrange, unsorted, Triplets{msubi, msubj}, mnnz, mrows, mcols));

PENDRIX_ENTRY(461, (I(outofrange), I(mrows), I(mcols), I(mnnz), IN(i32, msubi), IN(i32, msubj)),
              (B(outofrange)),
              range_until_failure(outofrange, Triplets{msubi, msubj}, mnnz, mrows, mcols));

PENDRIX_ENTRY(462, (I(unsorted), I(mnnz), IN(i32, msubi), IN(i32, msubj)),
              (B(unsorted)),
              order_until_failure(unsorted, Triplets{msubi, msubj}, mnnz));

PENDRIX_ENTRY(469,
              (I(outofrange), I(unsorted), I(mrows), I(mcols), I(mnnz), IN(i32, msubi), IN(i32, msubj)),
              (B(outofrange), B(unsorted)),
              range_then_order(outofrange, unsorted, Triplets{msubi, msubj}, mnnz, mrows, mcols));

PENDRIX_ENTRY(483, (I(mrows), I(mcols), IN(i32, msubi), IN(i32, msubj), I(ok)),
              (B(ok)),
              int32_t outofrange = 0, unsorted = 0;
              check_all(outofrange, unsorted, Triplets{msubi, msubj}, length(msubi), mrows, mcols);
              if (outofrange != 0 || unsorted != 0) ok = 0);

PENDRIX_ENTRY(484, (I(outofrange), I(mrows), I(mcols), IN(i32, msubi), IN(i32, msubj)),
              (B(outofrange)),
              if (any_out_of_range(Triplets{msubi, msubj}, length(msubi), mrows, mcols, false)) outofrange = 1);

PENDRIX_ENTRY(485, (I(unsorted), IN(i32, msubi), IN(i32, msubj)),
              (B(unsorted)),
              if (any_out_of_order(Triplets{msubi, msubj}, length(msubi), false)) unsorted = 1);
