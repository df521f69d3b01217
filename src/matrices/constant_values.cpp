// Constant value arrays and low-rank factors.
#include "module/entry.hpp"

PENDRIX_ENTRY(313, (INR(i32, shape), IN(f64, vals), IN2(f64, values2)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(314, (IN(i32, shape), IN(i64, sp), IN(f64, vals), IN2(f64, values2)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(315, (IN(f64, cvals), IN(i32, nidxs), IN(i64, sp), IN(f64, values)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(316, (L(nnz), IN(f64, vals), D(value)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(593, (IN(f64, new_uval), D(scale), I(nnz), IN(f64, uval)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(594, (IN(f64, new_vval), D(scale), I(nnz), IN(f64, vval)),
              (),
              NOT_BUILT);

