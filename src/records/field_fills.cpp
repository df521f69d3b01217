// Field, block and marker fills.
#include "module/entry.hpp"

PENDRIX_ENTRY(319, (I(rcof_base), IN(f64, rf64), I(rnnz)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(320, (I(nnz), INR(i32, ri32), I(rnelem), I(rptr_base)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(321, (IN(i64, ri64), I(rbase), I(rcount)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(322, (I(nidxs_base), I(nnz), IN(i64, ri64), I(rnelem), I(rnidxs_base), IN(i64, wi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(363, (INR(i32, ri32), I(rlen), I(rpos)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(589, (IN(i64, i64), I(n), I(pos)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(590, (IN(f64, f64), I(n), I(start)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(591, (IN(i64, i64), I(n), I(start)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(592, (IN(i32, i32), I(n), I(start)),
              (),
              NOT_BUILT);

