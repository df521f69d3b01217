// Affine conic constraint storage: rows and constants per position, conic element records,
// and the attachment of scalar variable elements to constraint positions.
#include "module/entry.hpp"

PENDRIX_ENTRY(1, (OUT(i32, accafeidxs), OUT(f64, accb), IN(i32, afeidxs), I(afeofs), I(accpos), IN(f64, lb), I(n), IN(f64, ub)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(2, (OUT(i32, accafeidxs), OUT(f64, accb), IN(i32, afeidxs), I(afeofs), I(accpos), IN(f64, b), I(n)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(3, (IN(i32, accidxs), I(acc)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(4, (IN(i32, accidxs), OUT(i32, acon_elm_accid), OUT(i32, acon_elm_afe), OUT(i32, acon_elm_ofs), OUT(f64, acon_elm_scale), IN(i32, aconidxs), IN(i32, afeidxs), I(accdim), I(nacc)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(9, (IN(i32, accidxs), I(accdim), I(n), IN(i32, nativeidxs), OUT(i32, var_elm_acc_idx), OUT(i32, var_elm_acc_ofs)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(10, (I(n), IN(i32, nativeidxs), OUT(i32, var_elm_acc_idx)),
              (),
              NOT_BUILT);

