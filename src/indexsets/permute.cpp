// Axis permutation of index sets.
#include "module/entry.hpp"

PENDRIX_ENTRY(164, (IN(i64, idxs), IN(i64, nativeidxs), INR(i32, shape), IN(i64, sp), IN(i64, sparsity)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(202, (IN(i64, nativeidxs), I(nd), I(n), IN(i32, perm), IN(i64, pstrides), IN(i64, residxs), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(203, (I(nd), I(n), IN(i32, perm), IN(i64, pstrides), IN(i64, ressp), IN(i32, shape)),
              (),
              NOT_BUILT);

