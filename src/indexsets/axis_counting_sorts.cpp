// Steps of the axis-wise radix sort of a sparsity pattern or multi-index table:
// identity, clear, count, prefix and scatter of stable counting sorts.
#include "module/entry.hpp"

PENDRIX_ENTRY(60, (OUT(i32, curperm), I(n)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(61, (IN(i32, curperm), I(pass), IN2(i32, midxs), I(n), I(nd), OUTR(i32, ptr), INR(i32, shape), OUT(i32, tgtperm)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(62, (IN(i32, curperm), IN2(i32, midxs), I(n), I(nd), OUT(i64, sparsity), IN(i32, strides)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(213, (OUT(i32, curperm), I(n)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(214, (I(axis), OUTR(i32, ptr), INR(i32, rshape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(215, (I(axis), OUT(i32, ptr), I(n), IN(i32, rshape), IN(i64, rsp), IN(i64, s)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(216, (I(axis), OUT(i32, ptr), INR(i32, rshape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(217, (IN(i32, curperm), I(axis), OUT(i32, ptr), I(n), IN(i32, rshape), IN(i64, rsp), IN(i64, s), OUT(i32, tgtperm)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(231, (OUT(i32, curperm), I(n)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(235, (I(axis), OUTR(i32, ptr), INR(i32, rshape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(236, (I(axis), OUT(i32, ptr), I(n), IN(i32, rshape), IN(i64, rsp), IN(i64, s)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(237, (I(axis), OUT(i32, ptr), INR(i32, rshape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(238, (IN(i32, curperm), I(axis), OUT(i32, ptr), I(n), IN(i32, rshape), IN(i64, rsp), IN(i64, s), OUT(i32, tgtperm)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(293, (OUT(i32, perm), I(n)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(294, (I(nbucket), OUT_IF(i32, ptr, nbucket, ge, 0)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(295, (I(axis), OUT(i32, ptr), I(n), IN(i32, rshape), IN(i64, rstrides), IN(i64, sp)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(296, (I(nbucket), OUT(i32, ptr)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(297, (I(axis), IN(i32, perm), OUT(i32, perm2), OUT(i32, ptr), I(n), IN(i32, rshape), IN(i64, rstrides), IN(i64, sp)),
              (),
              NOT_BUILT);

