// Solution values: combined dual values, clearing of ranges, and gathers of the values and
// dual values of elements through their index lists.
#include "module/entry.hpp"

namespace pendrix::model {
namespace {

// res[off+k] = value(nativeidxs[k]) for k < n, in list order; nothing else of res is touched.
template <class Index, class Value>
void gather(int32_t n, Array<const Index> nativeidxs, int32_t off, Array<double> res, Value value) {
    for (int32_t k = 0; k < n; ++k) res.at(off, k) = value(nativeidxs[k]);
}

// Constraint side: a row u >= 0 reads the row array; a conic element record ~u reads the
// value of its constraint position times the record's scale.
void gather_constraint(Array<const int32_t> accptr, Array<const double> acc_values,
                       Array<const int32_t> acon_elm_accid, Array<const int32_t> acon_elm_ofs,
                       Array<const double> acon_elm_scale, int32_t n, Array<const int32_t> nativeidxs, int32_t off,
                       Array<double> res, Array<const double> row_values) {
    gather(n, nativeidxs, off, res, [&](int32_t u) {
        if (u >= 0) return row_values[u];
        const int32_t e = ~u;
        const int64_t q = int64_t(accptr[acon_elm_accid[e]]) + acon_elm_ofs[e];
        return acc_values[q] * acon_elm_scale[e];
    });
}

// Variable side, dual values: a semidefinite element reads bars, the constant slot gives 0.0,
// and a scalar variable attached to a conic position takes that position's dual value.
void gather_variable_duals(Array<const int32_t> accptr, Array<const double> accy, Array<const double> bars,
                           int32_t n, Array<const int64_t> nativeidxs, int32_t off, Array<double> res,
                           Array<const int32_t> var_elm_acc_idx, Array<const int32_t> var_elm_acc_ofs,
                           Array<const double> yx) {
    gather(n, nativeidxs, off, res, [&](int64_t v) {
        if (v < 0) return bars[~v];
        if (v == 0) return 0.0;
        const int32_t a = var_elm_acc_idx[v];
        if (a < 0) return yx[v];
        return accy[int64_t(accptr[a]) + var_elm_acc_ofs[v]];
    });
}

void combined_duals(int32_t n, Array<const double> lower, Array<const double> upper, Array<double> dual) {
    for (int32_t i = 0; i < n; ++i) dual[i] = lower[i] - upper[i];
}

template <class... Arrays>
void clear_range(int32_t start, int32_t end, Arrays... arrays) {
    for (int32_t k = start; k < end; ++k) ((arrays[k] = 0.0), ...);
}

}  // namespace
}  // namespace pendrix::model

using namespace pendrix::model;

PENDRIX_ENTRY(15,
              (IN(i32, accptr), IN(f64, accx), IN(i32, acon_elm_accid), IN(i32, acon_elm_ofs),
               IN(f64, acon_elm_scale), I(n), IN(i32, nativeidxs), I(off), OUT(f64, res), IN(f64, xc)),
              (),
              gather_constraint(accptr, accx, acon_elm_accid, acon_elm_ofs, acon_elm_scale, n, nativeidxs, off, res,
                                xc));

PENDRIX_ENTRY(16,
              (IN(i32, accptr), IN(f64, accy), IN(i32, acon_elm_accid), IN(i32, acon_elm_ofs),
               IN(f64, acon_elm_scale), I(n), IN(i32, nativeidxs), I(off), OUT(f64, res), IN(f64, y)),
              (),
              gather_constraint(accptr, accy, acon_elm_accid, acon_elm_ofs, acon_elm_scale, n, nativeidxs, off, res,
                                y));

PENDRIX_ENTRY(17, (I(n), IN(i64, nativeidxs), I(off), OUT(f64, res), IN(f64, xx)),
              (),
              gather(n, nativeidxs, off, res, [&](int64_t v) { return v > 0 ? xx[v] : 0.0; }));

// The negated value flips the sign bit, so a value 0.0 gives -0.0; non-variables give +0.0.
PENDRIX_ENTRY(18, (I(n), IN(i64, nativeidxs), I(off), OUT(f64, res), IN(f64, xx)),
              (),
              gather(n, nativeidxs, off, res, [&](int64_t v) { return v > 0 ? -xx[v] : 0.0; }));

PENDRIX_ENTRY(19, (IN(f64, barx), I(n), IN(i64, nativeidxs), I(off), OUT(f64, res), IN(f64, xx)),
              (),
              gather(n, nativeidxs, off, res, [&](int64_t v) { return v > 0 ? xx[v] : v < 0 ? barx[~v] : 0.0; }));

PENDRIX_ENTRY(20,
              (IN(i32, accptr), IN(f64, accy), IN(f64, bars), I(n), IN(i64, nativeidxs), I(off), OUT(f64, res),
               IN(i32, var_elm_acc_idx), IN(i32, var_elm_acc_ofs), IN(f64, yx)),
              (),
              gather_variable_duals(accptr, accy, bars, n, nativeidxs, off, res, var_elm_acc_idx, var_elm_acc_ofs,
                                    yx));

PENDRIX_ENTRY(23, (I(n), IN(f64, slx), IN(f64, sux), OUT(f64, yx)),
              (),
              combined_duals(n, slx, sux, yx));

PENDRIX_ENTRY(24, (I(n), IN(f64, slc), IN(f64, suc), OUT(f64, y)),
              (),
              combined_duals(n, slc, suc, y));

PENDRIX_ENTRY(124, (I(end), OUT(f64, slx), I(start), OUT(f64, sux), OUT(f64, xx), OUT(f64, yx)),
              (V(start)),
              clear_range(start, end, slx, sux, xx, yx);
              start = end);

PENDRIX_ENTRY(125, (I(end), OUT(f64, slx), I(start), OUT(f64, sux), OUT(f64, xx)),
              (),
              clear_range(start, end, slx, sux, xx));

PENDRIX_ENTRY(126, (I(end), OUT(f64, slc), I(start), OUT(f64, suc), OUT(f64, xc), OUT(f64, y)),
              (V(start)),
              clear_range(start, end, slc, suc, xc, y);
              start = end);

PENDRIX_ENTRY(127, (I(end), OUT(f64, slc), I(start), OUT(f64, suc), OUT(f64, xc), OUT(f64, y)),
              (),
              clear_range(start, end, slc, suc, xc, y));
