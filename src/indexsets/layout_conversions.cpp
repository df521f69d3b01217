// Moves between dense and sparse native-index layouts and blocks of combined
// lists: spreads, scatters, block copies and clears, and int32 to int64 widening.
#include "module/entry.hpp"

PENDRIX_ENTRY(162, (IN(i64, nativeidxs), IN(f64, res), IN(i64, sparsity), OUT(f64, spread_res)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(163, (IN(i64, nativeidxs), IN(f64, res), IN(i64, sparsity), OUT(f64, spread_res)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(182, (OUT(i64, nativeidxs), I(noff), OUT(i64, sparsity), I(soff), IN(i64, thisnidxs)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(183, (IN(i64, nativeidxs), OUT(i64, nindex), I(off)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(185, (I(n), OUT(i64, nindex), I(off)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(186, (IN(i64, nativeidxs), OUT(i64, nindex), I(off), IN(i64, sparsity)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(188, (OUT(i64, idxs), IN(i64, nativeidxs), IN(i64, sparsity)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(189, (OUT(i64, idxs), IN(i64, nativeidxs), IN(i64, sparsity)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(190, (OUT(i64, idxs), IN(i64, nativeidxs), IN(i64, sparsity)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(191, (IN(i32, nativeidxs), OUT(i64, r)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(196, (IN(i32, nativeidxs), OUT(i64, r)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(197, (IN(i32, nativeidxs), OUT(i64, r)),
              (),
              NOT_BUILT);

