// Shapes of stacked operands.
#include "module/entry.hpp"

PENDRIX_ENTRY(225, (I(axis), I(n), IN(i32, rshape), LIST(shapes)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(244, (I(n), I(nd), IN2(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(246, (I(row), IN2(i32, shape), IN(i32, shpi)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(247, (I(axis), I(n), IN(i32, resshape), IN2(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(285, (I(axis), I(flag), IN(i32, rshape), IN(i32, shapei)),
              (B(flag)),
              NOT_BUILT);

PENDRIX_ENTRY(286, (I(axis), I(flag), I(axis_len), INR(i32, dimsizes), I(operand), I(nd), IN(i32, rshape), IN(i32, shapei)),
              (B(flag), V(axis_len)),
              NOT_BUILT);

PENDRIX_ENTRY(431, (I(axis), IN(i32, resshape), LIST(shapes)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(574, (I(row), IN2(i32, shapes), IN(i32, shp)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(575, (I(row), I(nd), IN2(i32, shapes), IN(i32, shp)),
              (),
              NOT_BUILT);

