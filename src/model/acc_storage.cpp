// Affine conic constraint storage: rows and constants per position, conic element records,
// and the attachment of scalar variable elements to constraint positions.
#include "module/entry.hpp"

namespace pendrix::model {
namespace {

// Positions accpos .. accpos+n-1 take the rows afeidxs[afeofs+i] and the constants b[i].
void store_one_sided(Array<int32_t> accafeidxs, Array<double> accb, Array<const int32_t> afeidxs, int32_t afeofs,
                     int32_t accpos, Array<const double> b, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const int32_t q = wrap_add(accpos, i);
        accafeidxs[q] = afeidxs.at(afeofs, i);
        accb[q] = b[i];
    }
}

// A ranged constraint: the lower block of n positions, then the upper block on the same
// rows; position accpos+n+i is formed in int32, as the caller numbers its positions.
void store_ranged(Array<int32_t> accafeidxs, Array<double> accb, Array<const int32_t> afeidxs, int32_t afeofs,
                  int32_t accpos, Array<const double> lb, int32_t n, Array<const double> ub) {
    for (int32_t i = 0; i < n; ++i) {
        const int32_t r = afeidxs.at(afeofs, i);
        const int32_t lower = wrap_add(accpos, i);
        const int32_t upper = wrap_add(lower, n);
        accafeidxs[lower] = r;
        accafeidxs[upper] = r;
        accb[lower] = lb[i];
        accb[upper] = ub[i];
    }
}

int32_t largest_entry(Array<const int32_t> accidxs, int32_t acc) {
    const int32_t len = int32_t(accidxs.size());
    for (int32_t i = 0; i < len; ++i)
        if (accidxs[i] > acc) acc = accidxs[i];
    return acc;
}

// Record aconidxs[k] becomes member j of constraint accidxs[i], k = i*accdim + j.
void create_elements(Array<const int32_t> accidxs, Array<int32_t> acon_elm_accid, Array<int32_t> acon_elm_afe,
                     Array<int32_t> acon_elm_ofs, Array<double> acon_elm_scale, Array<const int32_t> aconidxs,
                     Array<const int32_t> afeidxs, int32_t accdim, int32_t nacc) {
    int32_t k = 0;
    for (int32_t i = 0; i < nacc; ++i)
        for (int32_t j = 0; j < accdim; ++j) {
            const int32_t e = aconidxs[k];
            acon_elm_accid[e] = accidxs[i];
            acon_elm_ofs[e] = j;
            acon_elm_afe[e] = afeidxs[k];
            acon_elm_scale[e] = 1.0;
            k = wrap_add(k, 1);
        }
}

// Consecutive groups of accdim elements feed the constraints of accidxs in turn.
void attach_variables(Array<const int32_t> accidxs, int32_t accdim, int32_t n, Array<const int32_t> nativeidxs,
                      Array<int32_t> var_elm_acc_idx, Array<int32_t> var_elm_acc_ofs) {
    for (int32_t i = 0; i < n; ++i) {
        const int32_t v = nativeidxs[i];
        var_elm_acc_idx[v] = accidxs[trunc_div(i, accdim)];
        var_elm_acc_ofs[v] = trunc_rem(i, accdim);
    }
}

// The offsets stay as they were: they mean nothing once the index is -1.
void detach_variables(int32_t n, Array<const int32_t> nativeidxs, Array<int32_t> var_elm_acc_idx) {
    for (int32_t i = 0; i < n; ++i) var_elm_acc_idx[nativeidxs[i]] = -1;
}

}  // namespace
}  // namespace pendrix::model

using namespace pendrix::model;

PENDRIX_ENTRY(1,
              (OUT(i32, accafeidxs), OUT(f64, accb), IN(i32, afeidxs), I(afeofs), I(accpos), IN(f64, lb), I(n),
               IN(f64, ub)),
              (),
              store_ranged(accafeidxs, accb, afeidxs, afeofs, accpos, lb, n, ub));

PENDRIX_ENTRY(2,
              (OUT(i32, accafeidxs), OUT(f64, accb), IN(i32, afeidxs), I(afeofs), I(accpos), IN(f64, b), I(n)),
              (),
              store_one_sided(accafeidxs, accb, afeidxs, afeofs, accpos, b, n));

PENDRIX_ENTRY(3, (IN(i32, accidxs), I(acc)),
              (V(acc)),
              acc = largest_entry(accidxs, acc));

PENDRIX_ENTRY(4,
              (IN(i32, accidxs), OUT(i32, acon_elm_accid), OUT(i32, acon_elm_afe), OUT(i32, acon_elm_ofs),
               OUT(f64, acon_elm_scale), IN(i32, aconidxs), IN(i32, afeidxs), I(accdim), I(nacc)),
              (),
              create_elements(accidxs, acon_elm_accid, acon_elm_afe, acon_elm_ofs, acon_elm_scale, aconidxs,
                              afeidxs, accdim, nacc));

PENDRIX_ENTRY(9,
              (IN(i32, accidxs), I(accdim), I(n), IN(i32, nativeidxs), OUT(i32, var_elm_acc_idx),
               OUT(i32, var_elm_acc_ofs)),
              (),
              attach_variables(accidxs, accdim, n, nativeidxs, var_elm_acc_idx, var_elm_acc_ofs));

PENDRIX_ENTRY(10, (I(n), IN(i32, nativeidxs), OUT(i32, var_elm_acc_idx)),
              (),
              detach_variables(n, nativeidxs, var_elm_acc_idx));
