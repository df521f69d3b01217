// Row-major strides.
#include "module/entry.hpp"

PENDRIX_ENTRY(43, (I(nd), IN(i32, shape), IN(i64, strides)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(49, (I(nd), IN(i32, shape), IN(i32, strides)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(56, (I(nd), IN(i32, shape), IN(i32, strides)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(93, (I(nd), IN(i32, shape), IN(i32, stride)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(169, (I(nd), IN(i32, shape), IN(i64, strides)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(174, (I(nd), IN(i32, shape), IN(i64, strides)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(201, (I(nd), IN(i32, perm), IN(i64, pstrides), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(212, (I(nd), IN(i32, rshape), IN(i64, s)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(234, (I(nd), IN(i32, rshape), IN(i64, s)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(251, (I(nd), IN(i32, shape), IN(i64, strides)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(267, (I(nd), IN(i32, shape), IN(i64, st)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(292, (I(nd), IN(i32, rshape), IN(i64, rstrides)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(304, (I(nd), IN(i32, shape), IN(i64, stride)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(308, (I(nd), IN(i32, rshape), IN(i64, rstride)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(399, (I(nd), I(shape_base), IN(i64, st), IN(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(402, (I(nd), IN(i32, rshape), IN(i64, rst)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(435, (I(nd), IN(i64, s), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(561, (I(nd), IN(i64, s), IN(i32, shp)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(563, (I(nd), IN(i64, s), IN(i32, shp)),
              (),
              NOT_BUILT);

