// Strided multi-index iteration.
#include "module/entry.hpp"

PENDRIX_ENTRY(100, (I(n), IN(i64, st), L(origin)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(101, (I(n), IN(i64, st), L(origin)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(102, (IN(i32, dims), INR(i32, ii), I(nd), INR(i64, st), INR(i64, strides)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(103, (I(n), IN(i64, st), L(origin)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(106, (IN(i32, first), IN(i32, last), INR(i32, ndidx)),
              (),
              NOT_BUILT);

