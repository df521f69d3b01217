// Transpose of a two-dimensional index set (sparse or dense) and axis
// permutation of a dense one, or the map from old to new linear indexes.
#include "module/entry.hpp"

PENDRIX_ENTRY(164, (OUT(i64, idxs), IN(i64, nativeidxs), INR(i32, shape), OUT(i64, sp), IN(i64, sparsity)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(202, (IN(i64, nativeidxs), I(nd), I(n), IN(i32, perm), IN(i64, pstrides), OUT(i64, residxs), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(203, (I(nd), I(n), IN(i32, perm), IN(i64, pstrides), OUT(i64, ressp), IN(i32, shape)),
              (),
              NOT_BUILT);

