// Solution values: combined dual values, clearing of ranges, and gathers of the values and
// dual values of elements through their index lists.
#include "module/entry.hpp"

PENDRIX_ENTRY(15, (IN(i32, accptr), IN(f64, accx), IN(i32, acon_elm_accid), IN(i32, acon_elm_ofs), IN(f64, acon_elm_scale), I(n), IN(i32, nativeidxs), I(off), OUT(f64, res), IN(f64, xc)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(16, (IN(i32, accptr), IN(f64, accy), IN(i32, acon_elm_accid), IN(i32, acon_elm_ofs), IN(f64, acon_elm_scale), I(n), IN(i32, nativeidxs), I(off), OUT(f64, res), IN(f64, y)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(17, (I(n), IN(i64, nativeidxs), I(off), OUT(f64, res), IN(f64, xx)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(18, (I(n), IN(i64, nativeidxs), I(off), OUT(f64, res), IN(f64, xx)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(19, (IN(f64, barx), I(n), IN(i64, nativeidxs), I(off), OUT(f64, res), IN(f64, xx)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(20, (IN(i32, accptr), IN(f64, accy), IN(f64, bars), I(n), IN(i64, nativeidxs), I(off), OUT(f64, res), IN(i32, var_elm_acc_idx), IN(i32, var_elm_acc_ofs), IN(f64, yx)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(23, (I(n), IN(f64, slx), IN(f64, sux), OUT(f64, yx)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(24, (I(n), IN(f64, slc), IN(f64, suc), OUT(f64, y)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(124, (I(end), OUT(f64, slx), I(start), OUT(f64, sux), OUT(f64, xx), OUT(f64, yx)),
              (V(start)),
              NOT_BUILT);

PENDRIX_ENTRY(125, (I(end), OUT(f64, slx), I(start), OUT(f64, sux), OUT(f64, xx)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(126, (I(end), OUT(f64, slc), I(start), OUT(f64, suc), OUT(f64, xc), OUT(f64, y)),
              (V(start)),
              NOT_BUILT);

PENDRIX_ENTRY(127, (I(end), OUT(f64, slc), I(start), OUT(f64, suc), OUT(f64, xc), OUT(f64, y)),
              (),
              NOT_BUILT);

