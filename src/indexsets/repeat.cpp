// Repeat along an axis.
#include "module/entry.hpp"

PENDRIX_ENTRY(208, (L(blocksize), I(count), I(reps), I(n), IN(i64, rnativeidxs), IN(i64, rsp), IN(i64, tnativeidxs), IN(i64, tsp)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(209, (I(count), I(reps), I(n), IN(i64, rnativeidxs), IN(i64, rsp), IN(i64, tnativeidxs), IN(i64, tsp)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(210, (I(extent), I(inner), I(count), I(reps), I(n), I(outer_stride), IN(i64, rnativeidxs), IN(i64, rsp), I(outer_div), I(axis_div), IN(i64, tnativeidxs), IN(i64, tsp)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(218, (I(outer), I(extent), I(inner), I(pos), I(reps), IN(i64, rnativeidxs), I(outer_stride), I(axis_stride), IN(i64, tnativeidxs)),
              (V(pos)),
              NOT_BUILT);

