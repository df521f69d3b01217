// Lower and upper bound matrices: two sorted triplet lists merged into one list of positions
// carrying both values, dense scatters and flattening, and a sparse matrix's position table.
#include "matrices/dense_blocks.hpp"
#include "module/entry.hpp"

namespace pendrix::matrices {
namespace {

using Ix = Array<const int32_t>;

// One sorted triplet list seen through its index arrays.
struct Pairs {
    Ix subi, subj;
    int64_t size() const { return subi.size(); }
    // Negative, zero or positive as pair a of this list is below, equal to or above
    // pair b of `o`, the row compared first.
    int compare(int64_t a, const Pairs& o, int64_t b) const {
        if (subi[a] != o.subi[b]) return subi[a] < o.subi[b] ? -1 : 1;
        if (subj[a] != o.subj[b]) return subj[a] < o.subj[b] ? -1 : 1;
        return 0;
    }
};

// The merge walk of a lower and an upper list: take(i, j) per step with i or j = -1
// for the list the step does not take; the remainders come one entry per step.
template <class Take>
void merge_walk(const Pairs& lo, const Pairs& up, Take take) {
    int64_t i = 0, j = 0;
    const int64_t nl = lo.size(), nu = up.size();
    while (i < nl && j < nu) {
        const int c = lo.compare(i, up, j);
        if (c < 0)
            take(i++, int64_t(-1));
        else if (c > 0)
            take(int64_t(-1), j++);
        else
            take(i++, j++);
    }
    for (; i < nl; ++i) take(i, int64_t(-1));
    for (; j < nu; ++j) take(int64_t(-1), j);
}

int64_t count_merged(const Pairs& lo, int64_t count, const Pairs& up) {
    merge_walk(lo, up, [&](int64_t, int64_t) { count = wrap_add(count, int64_t(1)); });
    return count;
}

void merge_bounds(const Matrix<int32_t>& inst, const Array<double>& lbv, const Pairs& lo, Array<const double> lval,
                  const Array<double>& ubv, const Pairs& up, Array<const double> uval) {
    int64_t k = 0;
    merge_walk(lo, up, [&](int64_t i, int64_t j) {
        const Pairs& from = i >= 0 ? lo : up;
        const int64_t e = i >= 0 ? i : j;
        inst(k, 0) = from.subi[e];
        inst(k, 1) = from.subj[e];
        lbv[k] = i >= 0 ? lval[i] : 0.0;
        ubv[k] = j >= 0 ? uval[j] : 0.0;
        ++k;
    });
}

int32_t flatten_bounds(int32_t nrow, int32_t ncol, int32_t pos, Matrix<const double> lb, const Array<double>& lval,
                       Matrix<const double> ub, const Array<double>& uval) {
    return row_major_walk(nrow, ncol, pos, [&](int32_t i, int32_t j, int64_t p) {
        lval[p] = lb(i, j);
        uval[p] = ub(i, j);
    });
}

void position_table(const Matrix<int32_t>& inst, Ix msubi, Ix msubj) {
    for (int64_t k = 0; k < msubi.size(); ++k) {
        inst(k, 0) = msubi[k];
        inst(k, 1) = msubj[k];
    }
}

}  // namespace
}  // namespace pendrix::matrices

using namespace pendrix::matrices;

PENDRIX_ENTRY(275, (IN(i32, lsubi), IN(i32, lsubj), L(count), IN(i32, usubi), IN(i32, usubj)),
              (V(count)),
              count = count_merged(Pairs{lsubi, lsubj}, count, Pairs{usubi, usubj}));

PENDRIX_ENTRY(276,
              (OUT2(i32, inst), OUT(f64, lbv), IN(i32, lsubi), IN(i32, lsubj), IN(f64, lval),
               OUT(f64, ubv), IN(i32, usubi), IN(i32, usubj), IN(f64, uval)),
              (),
              merge_bounds(inst, lbv, Pairs{lsubi, lsubj}, lval, ubv, Pairs{usubi, usubj}, uval));

PENDRIX_ENTRY(277, (I(ncol), OUT(f64, lval), IN(i32, subi), IN(i32, subj), IN(f64, v)),
              (),
              scatter_to_dense(ncol, lval, subi, subj, v));

PENDRIX_ENTRY(278, (I(ncol), IN(i32, subi), IN(i32, subj), OUT(f64, uval), IN(f64, v)),
              (),
              scatter_to_dense(ncol, uval, subi, subj, v));

PENDRIX_ENTRY(279,
              (I(nrow), I(ncol), I(pos), IN2_IF_AND(f64, lb, nrow, gt, 0, ncol, gt, 0),
               OUT_IF_AND(f64, lval, nrow, gt, 0, ncol, gt, 0), IN2_IF_AND(f64, ub, nrow, gt, 0, ncol, gt, 0),
               OUT_IF_AND(f64, uval, nrow, gt, 0, ncol, gt, 0)),
              (V(pos)),
              pos = flatten_bounds(nrow, ncol, pos, lb, lval, ub, uval));

PENDRIX_ENTRY(280, (OUT2(i32, inst), IN(i32, msubi), IN(i32, msubj)),
              (),
              position_table(inst, msubi, msubj));
