// Products of constants with affine rows.
#include "module/entry.hpp"

PENDRIX_ENTRY(566, (IN(f64, a), IN(f64, bfix), IN(f64, cof), I(asize), IN(f64, ebfix), IN(f64, ecof), IN(i64, einst), IN(i64, eptrb), IN(i64, esubj), IN(i64, ptrb), IN(i32, sub), IN(i64, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(567, (IN(f64, a), IN(f64, cof), IN(f64, ecof), I(nterms), I(aidx), L(cofpos)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(568, (I(asize), IN(i64, einst), IN(i64, eptrb), I(aidx), L(rowpos), IN(i64, ptrb), IN(i32, sub)),
              (V(rowpos)),
              NOT_BUILT);

PENDRIX_ENTRY(569, (IN(f64, a), IN(f64, bfix), IN(f64, ebfix), IN(i64, einst)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(570, (IN(f64, a), IN(f64, cof), I(asize), IN(i64, inst), IN(i64, ptrb), IN(i32, sub), IN(i64, subj), I(amajor), I(varlen)),
              (),
              NOT_BUILT);

