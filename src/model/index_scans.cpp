// Single-pass scans over model index lists: the largest entry, and counts with their
// matching compactions of scalar variables or of linear terms.
#include "module/entry.hpp"

PENDRIX_ENTRY(5, (I(acc), IN(i32, nativeidxs)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(6, (I(acc), IN(i32, nativeidxs)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(11, (I(acc), IN(i64, idxs)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(12, (IN(i64, idxs), I(count), OUT(i32, nativeidxs)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(13, (I(acc), IN(i64, idxs)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(14, (IN(i64, idxs), I(count), OUT(i32, nativeidxs)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(21, (IN(i64, nativeidxs), I(acc)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(22, (I(count), IN(i64, nativeidxs), OUT(i32, subj), OUT(f64, val), IN(f64, values)),
              (V(count)),
              NOT_BUILT);

