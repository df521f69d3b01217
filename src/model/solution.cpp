// Solution values.
#include "module/entry.hpp"

PENDRIX_ENTRY(15, (IN(i32, accptr), IN(f64, accx), IN(i32, acon_elm_accid), IN(i32, acon_elm_ofs), IN(f64, acon_elm_scale), I(n), IN(i32, nativeidxs), I(off), IN(f64, res), IN(f64, xc)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(16, (IN(i32, accptr), IN(f64, accy), IN(i32, acon_elm_accid), IN(i32, acon_elm_ofs), IN(f64, acon_elm_scale), I(n), IN(i32, nativeidxs), I(off), IN(f64, res), IN(f64, y)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(17, (I(n), IN(i64, nativeidxs), I(off), IN(f64, res), IN(f64, xx)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(18, (I(n), IN(i64, nativeidxs), I(off), IN(f64, res), IN(f64, xx)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(19, (IN(f64, barx), I(n), IN(i64, nativeidxs), I(off), IN(f64, res), IN(f64, xx)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(20, (IN(i32, accptr), IN(f64, accy), IN(f64, bars), I(n), IN(i64, nativeidxs), I(off), IN(f64, res), IN(i32, var_elm_acc_idx), IN(i32, var_elm_acc_ofs), IN(f64, yx)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(23, (I(n), IN(f64, slx), IN(f64, sux), IN(f64, yx)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(24, (I(n), IN(f64, slc), IN(f64, suc), IN(f64, y)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(124, (I(end), IN(f64, slx), I(start), IN(f64, sux), IN(f64, xx), IN(f64, yx)),
              (V(start)),
              NOT_BUILT);

PENDRIX_ENTRY(125, (I(end), IN(f64, slx), I(start), IN(f64, sux), IN(f64, xx)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(126, (I(end), IN(f64, slc), I(start), IN(f64, suc), IN(f64, xc), IN(f64, y)),
              (V(start)),
              NOT_BUILT);

PENDRIX_ENTRY(127, (I(end), IN(f64, slc), I(start), IN(f64, suc), IN(f64, xc), IN(f64, y)),
              (),
              NOT_BUILT);

