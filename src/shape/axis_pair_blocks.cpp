// Axis-pair blocks and the dim record.
#include "module/entry.hpp"

PENDRIX_ENTRY(257, (I(axis1), IN(i32, dim), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(258, (I(axis1), I(axis2), IN(i32, dim), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(259, (I(axis2), IN(i32, dim), I(nd), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(260, (INR(i32, dim), INR(i32, stride)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(532, (IN(i32, dim), I(shape_base), IN(i32, wi32), I(axis1)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(533, (IN(i32, dim), I(shape_base), IN(i32, wi32), I(axis1), I(axis2)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(534, (IN(i32, dim), I(nd), I(shape_base), IN(i32, wi32), I(axis2)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(535, (INR(i32, dim), INR(i32, stride)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(544, (IN(i32, dim), I(axis1), I(shape_base), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(545, (IN(i32, dim), I(axis1), I(axis2), I(shape_base), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(546, (IN(i32, dim), I(axis2), I(nd), I(shape_base), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(547, (INR(i32, dim), INR(i64, stride)),
              (),
              NOT_BUILT);

