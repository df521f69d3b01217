// Row-major strides: s[k] = s[k+1] * e[k+1] from the last axis down, from a
// plain shape, a permuted shape or a w-stack shape segment.  The last stride
// is the caller's preset (a preset other than 1 scales every stride), except
// in the int32 variant that writes it as 1.  The extent of axis 0 is never read.
#include "module/entry.hpp"
#include "shape/shape_kernels.hpp"

using namespace pendrix::shape;

// ---- int64 strides, last preset -------------------------------------------

PENDRIX_ENTRY(43, (I(nd), IN(i32, shape), OUT(i64, strides)), (), row_major_strides(nd, shape, strides));
PENDRIX_ENTRY(169, (I(nd), IN(i32, shape), OUT(i64, strides)), (), row_major_strides(nd, shape, strides));
PENDRIX_ENTRY(174, (I(nd), IN(i32, shape), OUT(i64, strides)), (), row_major_strides(nd, shape, strides));
PENDRIX_ENTRY(251, (I(nd), IN(i32, shape), OUT(i64, strides)), (), row_major_strides(nd, shape, strides));
PENDRIX_ENTRY(212, (I(nd), IN(i32, rshape), OUT(i64, s)), (), row_major_strides(nd, rshape, s));
PENDRIX_ENTRY(234, (I(nd), IN(i32, rshape), OUT(i64, s)), (), row_major_strides(nd, rshape, s));
PENDRIX_ENTRY(267, (I(nd), IN(i32, shape), OUT(i64, st)), (), row_major_strides(nd, shape, st));
PENDRIX_ENTRY(292, (I(nd), IN(i32, rshape), OUT(i64, rstrides)), (), row_major_strides(nd, rshape, rstrides));
PENDRIX_ENTRY(402, (I(nd), IN(i32, rshape), OUT(i64, rst)), (), row_major_strides(nd, rshape, rst));
PENDRIX_ENTRY(304, (I(nd), IN(i32, shape), OUT(i64, stride)), (), row_major_strides(nd, shape, stride));
PENDRIX_ENTRY(308, (I(nd), IN(i32, rshape), OUT(i64, rstride)), (), row_major_strides(nd, rshape, rstride));
// The strides array comes first here.
PENDRIX_ENTRY(435, (I(nd), OUT(i64, s), IN(i32, shape)), (), row_major_strides(nd, shape, s));
PENDRIX_ENTRY(561, (I(nd), OUT(i64, s), IN(i32, shp)), (), row_major_strides(nd, shp, s));
PENDRIX_ENTRY(563, (I(nd), OUT(i64, s), IN(i32, shp)), (), row_major_strides(nd, shp, s));

// Strides of the shape whose axis k is axis perm[k] of `shape`.
PENDRIX_ENTRY(201, (I(nd), IN(i32, perm), OUT(i64, pstrides), IN(i32, shape)), (),
              permuted_strides(nd, perm, pstrides, shape));

PENDRIX_ENTRY(399, (I(nd), I(shape_base), OUT(i64, st), IN(i32, wi32)), (),
              segment_strides(nd, shape_base, st, wi32));

// ---- int32 strides -------------------------------------------------------------

PENDRIX_ENTRY(49, (I(nd), IN(i32, shape), OUT(i32, strides)), (), row_major_strides_unit(nd, shape, strides));
PENDRIX_ENTRY(56, (I(nd), IN(i32, shape), OUT(i32, strides)), (), row_major_strides_unit(nd, shape, strides));
PENDRIX_ENTRY(93, (I(nd), IN(i32, shape), OUT(i32, stride)), (), row_major_strides(nd, shape, stride));
