// Outer products of a constant array with affine rows or with a variable vector, written as
// new affine rows in element-major or constant-major row order.
#include "module/entry.hpp"

PENDRIX_ENTRY(566, (IN(f64, a), OUT(f64, bfix), OUT(f64, cof), I(asize), IN(f64, ebfix), IN(f64, ecof), OUT(i64, einst), IN(i64, eptrb), IN(i64, esubj), OUT(i64, ptrb), IN(i32, sub), OUT(i64, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(567, (IN_IF(f64, a, nterms, gt, 0), OUT_IF(f64, cof, nterms, gt, 0), IN_IF(f64, ecof, nterms, gt, 0), I(nterms), I(aidx), L(cofpos)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(568, (I(asize), OUT(i64, einst), IN(i64, eptrb), I(aidx), L(rowpos), OUT(i64, ptrb), IN(i32, sub)),
              (V(rowpos)),
              NOT_BUILT);

PENDRIX_ENTRY(569, (IN(f64, a), OUT(f64, bfix), IN(f64, ebfix), IN(i64, einst)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(570, (IN(f64, a), OUT(f64, cof), I(asize), OUT(i64, inst), OUT(i64, ptrb), IN(i32, sub), OUT(i64, subj), I(amajor), I(varlen)),
              (),
              NOT_BUILT);

