// Picking elements of a dense index set by coordinates: building and checking
// multi-index tables, gathering, linear index of one row, last-two-axes swap.
#include "module/entry.hpp"

PENDRIX_ENTRY(53, (I(middle), I(outer), I(inner), IN(i32, nativeidxs), I(count), OUT(i32, permidxs)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(165, (IN(i32, index), OUT2(i32, midx)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(166, (IN(i32, i0), IN(i32, i1), IN(i32, i2), OUT2(i32, midxs)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(167, (IN(i32, i0), IN(i32, i1), OUT2(i32, midxs)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(168, (I(bad), IN2(i32, midxs), IN(i32, shape)),
              (B(bad)),
              NOT_BUILT);

PENDRIX_ENTRY(170, (OUT(i64, idxs), IN2(i32, midxs), IN(i64, nativeidxs), I(nd), IN(i64, strides)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(171, (I(row), L(acc), IN2(i32, midxs), I(nd), IN(i64, strides)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(172, (I(row), L(acc), IN2(i32, midxs), I(nd), IN(i64, strides)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(173, (IN(i32, idxs), I(bad), IN(i32, shape)),
              (B(bad)),
              NOT_BUILT);

