// Counters stepped one element per call: a multi-index with its running offset
// under arbitrary strides, and a multi-index walking a box.
#include "module/entry.hpp"

PENDRIX_ENTRY(100, (I(n), OUT(i64, st), L(origin)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(101, (I(n), OUT(i64, st), L(origin)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(102, (IN(i32, dims), OUTR(i32, ii), I(nd), OUTR(i64, st), INR(i64, strides)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(103, (I(n), OUT(i64, st), L(origin)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(106, (IN(i32, first), IN(i32, last), OUTR(i32, ndidx)),
              (),
              NOT_BUILT);

