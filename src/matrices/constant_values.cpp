// A constant's values as one flat double array in element order (dense, or at a sparsity
// pattern), fills with one value, and scaled copies of low-rank factors.
#include "module/entry.hpp"

PENDRIX_ENTRY(313, (INR(i32, shape), OUT(f64, vals), IN2(f64, values2)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(314, (IN(i32, shape), IN(i64, sp), OUT(f64, vals), IN2(f64, values2)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(315, (OUT(f64, cvals), IN(i32, nidxs), IN(i64, sp), IN(f64, values)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(316, (L(nnz), OUT(f64, vals), D(value)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(593, (OUT(f64, new_uval), D(scale), I(nnz), IN(f64, uval)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(594, (OUT(f64, new_vval), D(scale), I(nnz), IN(f64, vval)),
              (),
              NOT_BUILT);

