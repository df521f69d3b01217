// Lower and upper bound matrices.
#include "module/entry.hpp"

PENDRIX_ENTRY(275, (IN(i32, lsubi), IN(i32, lsubj), L(count), IN(i32, usubi), IN(i32, usubj)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(276, (IN2(i32, inst), IN(f64, lbv), IN(i32, lsubi), IN(i32, lsubj), IN(f64, lval), IN(f64, ubv), IN(i32, usubi), IN(i32, usubj), IN(f64, uval)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(277, (I(ncol), IN(f64, lval), IN(i32, subi), IN(i32, subj), IN(f64, v)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(278, (I(ncol), IN(i32, subi), IN(i32, subj), IN(f64, uval), IN(f64, v)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(279, (I(nrow), I(ncol), I(pos), IN2(f64, lb), IN(f64, lval), IN2(f64, ub), IN(f64, uval)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(280, (IN2(i32, inst), IN(i32, msubi), IN(i32, msubj)),
              (),
              NOT_BUILT);

