// Lower and upper bound matrices: two sorted triplet lists merged into one list of positions
// carrying both values, dense scatters and flattening, and a sparse matrix's position table.
#include "module/entry.hpp"

PENDRIX_ENTRY(275, (IN(i32, lsubi), IN(i32, lsubj), L(count), IN(i32, usubi), IN(i32, usubj)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(276, (OUT2(i32, inst), OUT(f64, lbv), IN(i32, lsubi), IN(i32, lsubj), IN(f64, lval), OUT(f64, ubv), IN(i32, usubi), IN(i32, usubj), IN(f64, uval)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(277, (I(ncol), OUT(f64, lval), IN(i32, subi), IN(i32, subj), IN(f64, v)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(278, (I(ncol), IN(i32, subi), IN(i32, subj), OUT(f64, uval), IN(f64, v)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(279, (I(nrow), I(ncol), I(pos), IN2_IF(f64, lb, nrow, gt, 0), OUT_IF(f64, lval, nrow, gt, 0), IN2_IF(f64, ub, nrow, gt, 0), OUT_IF(f64, uval, nrow, gt, 0)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(280, (OUT2(i32, inst), IN(i32, msubi), IN(i32, msubj)),
              (),
              NOT_BUILT);

