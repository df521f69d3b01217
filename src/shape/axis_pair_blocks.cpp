// Axis-pair blocks and the dim record: the five extents (outer, n, middle,
// n, inner) of a shape around a pair of axes axis1 < axis2, and their
// row-major strides.  The caller presets dim to (1, n, 1, n, 1); each extent
// kernel multiplies one of slots 0, 2 and 4 by the extents of its range
// (int32, wrapping) and never touches slots 1 and 3.
#include "module/entry.hpp"
#include "shape/shape_kernels.hpp"

using namespace pendrix::shape;

// ---- extents from a plain shape -----------------------------------------------

PENDRIX_ENTRY(257, (I(axis1), OUT(i32, dim), IN(i32, shape)), (), dim_outer(dim, axis1, plain(shape)));
PENDRIX_ENTRY(258, (I(axis1), I(axis2), OUT(i32, dim), IN(i32, shape)), (),
              dim_middle(dim, axis1, axis2, plain(shape)));
PENDRIX_ENTRY(259, (I(axis2), OUT(i32, dim), I(nd), IN(i32, shape)), (),
              dim_inner(dim, axis2, nd, plain(shape)));

// ---- extents from a w-stack shape segment (two argument orders) ----------------

PENDRIX_ENTRY(532, (OUT(i32, dim), I(shape_base), IN(i32, wi32), I(axis1)), (),
              dim_outer(dim, axis1, seg(wi32, shape_base)));
PENDRIX_ENTRY(533, (OUT(i32, dim), I(shape_base), IN(i32, wi32), I(axis1), I(axis2)), (),
              dim_middle(dim, axis1, axis2, seg(wi32, shape_base)));
PENDRIX_ENTRY(534, (OUT(i32, dim), I(nd), I(shape_base), IN(i32, wi32), I(axis2)), (),
              dim_inner(dim, axis2, nd, seg(wi32, shape_base)));

PENDRIX_ENTRY(544, (OUT(i32, dim), I(axis1), I(shape_base), IN(i32, wi32)), (),
              dim_outer(dim, axis1, seg(wi32, shape_base)));
PENDRIX_ENTRY(545, (OUT(i32, dim), I(axis1), I(axis2), I(shape_base), IN(i32, wi32)), (),
              dim_middle(dim, axis1, axis2, seg(wi32, shape_base)));
PENDRIX_ENTRY(546, (OUT(i32, dim), I(axis2), I(nd), I(shape_base), IN(i32, wi32)), (),
              dim_inner(dim, axis2, nd, seg(wi32, shape_base)));

// ---- strides of the block: stride[4] preset, dim[0] not read -------------------

PENDRIX_ENTRY(260, (INR(i32, dim), OUTR(i32, stride)), (), dim_strides(dim, stride));
PENDRIX_ENTRY(535, (INR(i32, dim), OUTR(i32, stride)), (), dim_strides(dim, stride));
PENDRIX_ENTRY(547, (INR(i32, dim), OUTR(i64, stride)), (), dim_strides(dim, stride));
