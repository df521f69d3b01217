// Repeats of an index set along a new leading or trailing axis or along an
// existing axis (sparse keys, or a dense scatter).
#include "module/entry.hpp"

PENDRIX_ENTRY(208, (L(blocksize), I(count), I(reps), I(n), OUT(i64, rnativeidxs), OUT(i64, rsp), IN(i64, tnativeidxs), IN(i64, tsp)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(209, (I(count), I(reps), I(n), OUT(i64, rnativeidxs), OUT(i64, rsp), IN(i64, tnativeidxs), IN(i64, tsp)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(210, (I(extent), I(inner), I(count), I(reps), I(n), I(outer_stride), OUT(i64, rnativeidxs), OUT(i64, rsp), I(outer_div), I(axis_div), IN(i64, tnativeidxs), IN(i64, tsp)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(218, (I(outer), I(extent), I(inner), I(pos), I(reps), OUT(i64, rnativeidxs), I(outer_stride), I(axis_stride), IN(i64, tnativeidxs)),
              (V(pos)),
              NOT_BUILT);

