// Shapes of stacked operands: the result's extent on the stacking axis from
// the operands' shapes (one at a time, as rows of a shape table, or as an
// object list of shape arrays), the shape table itself, and the check that
// operands agree on every other axis.  Operands with fewer axes than the
// result read as padded with extent 1.  Sums are int32 and wrap.
#include "module/entry.hpp"
#include "shape/shape_kernels.hpp"

using namespace pendrix::shape;

// ---- object lists of shapes -------------------------------------------------

// Items 0 to n-1; a None item, or one without the axis, adds 1.
PENDRIX_ENTRY(225, (I(axis), I(n), OUT(i32, rshape), LIST(shapes)), (),
              stack_length_padded(axis, n, rshape, shapes));
// Items 1 onward: resshape comes in as item 0's shape.
PENDRIX_ENTRY(431, (I(axis), OUT(i32, resshape), LIST(shapes)), (),
              stack_length_after_first(axis, resshape, shapes));

// ---- shape table: one row per operand ----------------------------------------

PENDRIX_ENTRY(244, (I(n), I(nd), OUT2(i32, shape)), (), table_fill_ones(n, nd, shape));
PENDRIX_ENTRY(246, (I(row), OUT2(i32, shape), IN(i32, shpi)), (), table_row_copy(row, shape, shpi));
PENDRIX_ENTRY(574, (I(row), OUT2(i32, shapes), IN(i32, shp)), (), table_row_copy(row, shapes, shp));
PENDRIX_ENTRY(575, (I(row), I(nd), OUT2(i32, shapes), IN(i32, shp)), (), table_row_pad(row, nd, shapes, shp));
// Row 0 is not read: the caller copies it into resshape first.
PENDRIX_ENTRY(247, (I(axis), I(n), OUT(i32, resshape), IN2(i32, shape)), (),
              stack_length_from_table(axis, n, resshape, shape));

// ---- one operand at a time -----------------------------------------------------

// Over the operand's own axes.
PENDRIX_ENTRY(285, (I(axis), I(flag), IN(i32, rshape), IN(i32, shapei)), (B(flag)),
              flag = operand_fits(axis, flag, rshape, shapei));
// Over the axes the operand lacks, plus its extent on the stacking axis.
PENDRIX_ENTRY(286,
              (I(axis), I(flag), I(axis_len), OUTR(i32, dimsizes), I(operand), I(nd), IN(i32, rshape),
               IN(i32, shapei)),
              (B(flag), V(axis_len)), operand_step(axis, flag, axis_len, dimsizes, operand, nd, rshape, shapei));
