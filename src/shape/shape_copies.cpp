// Shape copies and axis edits: element-wise int32 copies that build a result
// shape from an operand's (head copied, tail shifted down or up, unit axes
// squeezed, missing axes padded with 1), also between stack segments.  Every
// copy runs in ascending index order, entry by entry, because callers pass
// the same array (or overlapping segments of one stack) as input and output.
#include "module/entry.hpp"
#include "shape/shape_kernels.hpp"

using namespace pendrix::shape;

// ---- head copy: out[k] = in[k] for k < n ----------------------------------

PENDRIX_ENTRY(54, (OUT(i32, accshape), I(n), IN(i32, shape)), (), head_copy(accshape, n, shape));
PENDRIX_ENTRY(91, (OUT(i32, accshape), I(n), IN(i32, shape)), (), head_copy(accshape, n, shape));
PENDRIX_ENTRY(66, (I(n), OUT(i32, coneshape), IN(i32, shape)), (), head_copy(coneshape, n, shape));
PENDRIX_ENTRY(84, (I(n), OUT(i32, coneshape), IN(i32, shape)), (), head_copy(coneshape, n, shape));
PENDRIX_ENTRY(143, (I(n), OUT(i32, rshape), IN(i32, shape)), (), head_copy(rshape, n, shape));
PENDRIX_ENTRY(147, (I(n), OUT(i32, rshape), IN(i32, shape)), (), head_copy(rshape, n, shape));
PENDRIX_ENTRY(206, (I(n), OUT(i32, rshape), IN(i32, shape)), (), head_copy(rshape, n, shape));
PENDRIX_ENTRY(223, (I(n), OUT(i32, rshape), IN(i32, shape0)), (), head_copy(rshape, n, shape0));
PENDRIX_ENTRY(284, (I(n), OUT(i32, rshape), IN(i32, shapei)), (), head_copy(rshape, n, shapei));
PENDRIX_ENTRY(413, (I(n), OUT(i32, shape), IN(i32, shape_)), (), head_copy(shape, n, shape_));
PENDRIX_ENTRY(430, (I(n), OUT(i32, resshape), IN(i32, shape)), (), head_copy(resshape, n, shape));
PENDRIX_ENTRY(525, (I(n), OUT(i32, r), IN(i32, shape)), (), head_copy(r, n, shape));
// The input comes first here: `shape` is written from `sh`.
PENDRIX_ENTRY(581, (I(n), IN(i32, sh), OUT(i32, shape)), (), head_copy(shape, n, sh));
PENDRIX_ENTRY(583, (I(n), IN(i32, sh), OUT(i32, shape)), (), head_copy(shape, n, sh));

// ---- whole copy and concatenation ------------------------------------------

PENDRIX_ENTRY(219, (IN(i32, sh), OUT(i32, shape)), (), whole_copy(shape, sh));
PENDRIX_ENTRY(572, (IN(i32, s), OUT(i32, shape)), (), whole_copy(shape, s));
PENDRIX_ENTRY(268, (OUT(i32, r), IN(i32, set1)), (), whole_copy(r, set1));
// `set1` gives only the position where `set2` goes.
PENDRIX_ENTRY(269, (OUT(i32, r), IN(i32, set1), IN(i32, set2)), (), append_copy(r, set1, set2));

// ---- drop axes: the tail after `axis` moved down ---------------------------

PENDRIX_ENTRY(55, (OUT(i32, accshape), I(axis), I(nd), IN(i32, shape)), (),
              tail_down(accshape, axis, nd, 1, shape));
PENDRIX_ENTRY(92, (OUT(i32, accshape), I(axis), I(nd), IN(i32, shape)), (),
              tail_down(accshape, axis, nd, 1, shape));
PENDRIX_ENTRY(67, (I(axis), I(nd), OUT(i32, coneshape), IN(i32, shape)), (),
              tail_down(coneshape, axis, nd, 1, shape));
PENDRIX_ENTRY(85, (I(axis), I(nd), OUT(i32, coneshape), IN(i32, shape)), (),
              tail_down(coneshape, axis, nd, 1, shape));
// The tail runs to the end of the input.
PENDRIX_ENTRY(149, (I(axis), OUT(i32, rshape), IN(i32, shape)), (),
              tail_down(rshape, axis, shape.size(), 1, shape));
PENDRIX_ENTRY(526, (I(axis), OUT(i32, r), IN(i32, shape)), (), tail_down(r, axis, shape.size(), 1, shape));
// Two adjacent axes (axis-1 and axis) dropped.
PENDRIX_ENTRY(68, (I(axis), OUT(i32, coneshape), I(nd), IN(i32, shape)), (),
              tail_down(coneshape, axis, nd, 2, shape));
PENDRIX_ENTRY(86, (I(axis), OUT(i32, coneshape), I(nd), IN(i32, shape)), (),
              tail_down(coneshape, axis, nd, 2, shape));

// ---- open one axis, tail in place, squeeze ----------------------------------

// Slot axis+1 is left to the caller, who writes the new extent there.
PENDRIX_ENTRY(144, (I(axis), OUT(i32, rshape), IN(i32, shape)), (), tail_up(rshape, axis, shape));
PENDRIX_ENTRY(148, (I(axis), I(end), OUT(i32, rshape), IN(i32, shape)), (),
              tail_copy(rshape, axis, end, shape));
PENDRIX_ENTRY(199, (I(n), OUT(i32, realshape), IN(i32, shape)), (), squeeze(realshape, n, shape));

// ---- fill with 1, pad to nd axes --------------------------------------------

PENDRIX_ENTRY(207, (I(start), I(stop), OUT(i32, rshape)), (), fill_ones(rshape, start, stop));
PENDRIX_ENTRY(224, (I(start), I(stop), OUT(i32, rshape)), (), fill_ones(rshape, start, stop));
PENDRIX_ENTRY(582, (I(stop), I(start), OUT(i32, shape)), (), fill_ones(shape, start, stop));
PENDRIX_ENTRY(584, (I(stop), I(start), OUT(i32, shape)), (), fill_ones(shape, start, stop));
// The input gives only its length: slots len(input) to nd-1 become 1.
PENDRIX_ENTRY(220, (I(nd), IN(i32, sh), OUT(i32, shape)), (), fill_ones(shape, sh.size(), nd));
PENDRIX_ENTRY(573, (I(nd), IN(i32, s), OUT(i32, shape)), (), fill_ones(shape, s.size(), nd));

// ---- stack segments: w-stack to r-stack ------------------------------------

PENDRIX_ENTRY(347, (I(n), OUT(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)), (),
              segment_copy(n, ri32, rbase, wbase, wi32));
PENDRIX_ENTRY(368, (I(n), OUT(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)), (),
              segment_copy(n, ri32, rbase, wbase, wi32));
PENDRIX_ENTRY(374, (I(n), OUT(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)), (),
              segment_copy(n, ri32, rbase, wbase, wi32));
PENDRIX_ENTRY(384, (I(n), OUT(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)), (),
              segment_copy(n, ri32, rbase, wbase, wi32));
PENDRIX_ENTRY(421, (I(n), OUT(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)), (),
              segment_copy(n, ri32, rbase, wbase, wi32));
PENDRIX_ENTRY(517, (I(n), OUT(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)), (),
              segment_copy(n, ri32, rbase, wbase, wi32));
PENDRIX_ENTRY(522, (I(n), OUT(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)), (),
              segment_copy(n, ri32, rbase, wbase, wi32));
PENDRIX_ENTRY(537, (I(n), OUT(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)), (),
              segment_copy(n, ri32, rbase, wbase, wi32));
PENDRIX_ENTRY(552, (I(n), OUT(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)), (),
              segment_copy(n, ri32, rbase, wbase, wi32));
PENDRIX_ENTRY(555, (I(n), OUT(i32, ri32), I(rbase), I(wbase), IN(i32, wi32)), (),
              segment_copy(n, ri32, rbase, wbase, wi32));
PENDRIX_ENTRY(488, (OUT(i32, ri32), I(n), I(rbase), I(wbase), IN(i32, wi32)), (),
              segment_copy(n, ri32, rbase, wbase, wi32));
PENDRIX_ENTRY(490, (OUT(i32, ri32), I(n), I(rbase), I(wbase), IN(i32, wi32)), (),
              segment_copy(n, ri32, rbase, wbase, wi32));
PENDRIX_ENTRY(494, (OUT(i32, ri32), I(n), I(rbase), I(wbase), IN(i32, wi32)), (),
              segment_copy(n, ri32, rbase, wbase, wi32));

PENDRIX_ENTRY(404, (IN(i32, dperm), I(n), OUT(i32, ri32), I(rshape_base), I(shape_base), IN(i32, wi32)), (),
              permuted_segment_copy(dperm, n, ri32, rshape_base, shape_base, wi32));

PENDRIX_ENTRY(518, (I(axis), I(nd), OUT(i32, ri32), I(rshape_base), I(shape_base), IN(i32, wi32)), (),
              segment_drop_axis(axis, nd, ri32, rshape_base, shape_base, wi32));
PENDRIX_ENTRY(523, (I(axis), I(nd), OUT(i32, ri32), I(rshape_base), I(shape_base), IN(i32, wi32)), (),
              segment_drop_axis(axis, nd, ri32, rshape_base, shape_base, wi32));
