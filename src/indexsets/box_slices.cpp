// Box slices of index sets with int64 native indexes (dense in one call, sparse
// by count and fill), and line picks through a dense index set.
#include "module/entry.hpp"

PENDRIX_ENTRY(175, (IN(i32, firstidx), L(acc), IN(i32, step), IN(i64, strides)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(176, (IN(i32, step), L(acc), IN(i64, strides)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(177, (IN(i64, nativeidxs), I(n), OUT(i64, residxs), L(origin), L(increment)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(179, (IN(i32, first), OUT(i32, key), IN(i32, last), I(nd), I(count), IN(i32, shape), IN(i64, sparsity)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(180, (IN(i32, first), I(count), OUT(i64, idxs), OUT(i32, key), IN(i32, last), IN(i64, nativeidxs), I(nd), IN(i32, shape), IN(i32, sliceshape), OUT(i64, sp), IN(i64, sparsity)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(181, (IN(i32, first), IN(i32, last), IN(i64, nativeidxs), I(nd), IN(i32, shape), OUT(i64, sliceidxs), I(n)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(252, (IN(i32, idxa), I(acc), I(nd), IN(i64, strides)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(254, (IN(i32, firsta), IN(i32, lasta), IN(i32, nativeidxs), I(nd), IN(i32, shape), OUT(i32, sliceidxs), I(n)),
              (),
              NOT_BUILT);

