// Coefficient lists: int64 cell keys with double coefficients over a multi-dimensional
// index space, range-checked, tested for order and merged to strictly increasing keys.
#include "module/entry.hpp"

PENDRIX_ENTRY(587, (IN(i64, inst), I(ok), L(size)),
              (B(ok)),
              NOT_BUILT);

PENDRIX_ENTRY(596, (IN(i32, dims_), I(flag), IN2(i32, sub)),
              (B(flag)),
              NOT_BUILT);

PENDRIX_ENTRY(597, (IN(i32, dims_), OUT(i64, inst_), IN2(i32, sub)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(598, (IN(i64, inst_), I(ok)),
              (B(ok)),
              NOT_BUILT);

PENDRIX_ENTRY(599, (IN(i64, inst_), I(count)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(600, (OUT(f64, cof), IN(f64, cof_), OUT(i64, inst), IN(i64, inst_), I(tail)),
              (V(tail)),
              NOT_BUILT);

PENDRIX_ENTRY(601, (IN(i64, inst_), I(count), IN(i64, perm)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(602, (OUT(f64, cof), IN(f64, cof_), OUT(i64, inst), IN(i64, inst_), I(tail), IN(i64, perm)),
              (V(tail)),
              NOT_BUILT);

PENDRIX_ENTRY(604, (I(flag), IN_IF(i64, inst_, nnz, gt, 0), I(nnz), L(size)),
              (B(flag)),
              NOT_BUILT);

PENDRIX_ENTRY(605, (IN(i64, inst_), I(ok)),
              (B(ok)),
              NOT_BUILT);

PENDRIX_ENTRY(606, (IN(i64, inst_), I(count)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(607, (OUT(f64, cof), IN(f64, cof_), OUT(i64, inst), IN(i64, inst_), I(tail)),
              (V(tail)),
              NOT_BUILT);

PENDRIX_ENTRY(608, (IN(i64, inst_), I(count), IN(i64, perm)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(609, (OUT(f64, cof), IN(f64, cof_), OUT(i64, inst), IN(i64, inst_), I(tail), IN(i64, perm)),
              (V(tail)),
              NOT_BUILT);

