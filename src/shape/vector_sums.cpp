// Sums, maxima and counts over int32 vectors: seeded reductions that size
// stacked results and counting-sort buckets, and the running offsets of
// stacked operands.  Sums wrap modulo 2^32; maxima compare signed.
#include "module/entry.hpp"
#include "shape/shape_kernels.hpp"

using namespace pendrix::shape;

// ---- sums ---------------------------------------------------------------------

PENDRIX_ENTRY(221, (I(n), IN(i32, numnz), I(acc)), (V(acc)), acc = sum(acc, n, plain(numnz)));
PENDRIX_ENTRY(245, (I(n), IN(i32, numnz), I(acc)), (V(acc)), acc = sum(acc, n, plain(numnz)));
PENDRIX_ENTRY(227, (I(acc), I(n), IN(i32, sdims)), (V(acc)), acc = sum(acc, n, plain(sdims)));
PENDRIX_ENTRY(419, (I(acc), IN(i32, d1s), I(n)), (V(acc)), acc = sum(acc, n, plain(d1s)));
PENDRIX_ENTRY(611, (I(acc), IN(i32, idims), I(n)), (V(acc)), acc = sum(acc, n, plain(idims)));
PENDRIX_ENTRY(612, (I(acc), IN(i32, jdims), I(n)), (V(acc)), acc = sum(acc, n, plain(jdims)));
PENDRIX_ENTRY(287, (IN(i32, nnzs), I(acc)), (V(acc)), acc = sum(acc, nnzs.size(), plain(nnzs)));

// `shape_base` holds one w-stack base per operand of an operand table.
PENDRIX_ENTRY(415, (I(axis), I(n), I(nd), I(acc), IN(i32, shape_base), IN(i32, wi32)), (V(acc)),
              acc = stacking_axis_extent(axis, n, nd, acc, shape_base, wi32));

PENDRIX_ENTRY(230, (I(n), OUT(i32, offset), IN(i32, sdims)), (), prefix_offsets(n, offset, sdims));

// ---- maxima -------------------------------------------------------------------

PENDRIX_ENTRY(59, (I(acc), I(n), IN(i32, shape)), (V(acc)), acc = maximum(acc, 0, n, plain(shape)));
PENDRIX_ENTRY(211, (I(acc), I(n), IN(i32, rshape)), (V(acc)), acc = maximum(acc, 0, n, plain(rshape)));
PENDRIX_ENTRY(233, (I(acc), I(n), IN(i32, rshape)), (V(acc)), acc = maximum(acc, 0, n, plain(rshape)));
PENDRIX_ENTRY(222, (I(n), IN(i32, nds), I(acc)), (V(acc)), acc = maximum(acc, 0, n, plain(nds)));
// Entry 0 is not read: the caller seeds with it.
PENDRIX_ENTRY(291, (I(acc), I(n), IN(i32, rshape)), (V(acc)), acc = maximum(acc, 1, n, plain(rshape)));

PENDRIX_ENTRY(426, (I(acc), IN(i32, ri32), I(n), I(rshape_base)), (V(acc)),
              acc = maximum(acc, 0, n, seg(ri32, rshape_base)));
PENDRIX_ENTRY(511, (I(acc), I(n), I(shape_base), IN(i32, wi32)), (V(acc)),
              acc = maximum(acc, 0, n, seg(wi32, shape_base)));
PENDRIX_ENTRY(543, (I(acc), I(n), I(shape_base), IN(i32, wi32)), (V(acc)),
              acc = maximum(acc, 0, n, seg(wi32, shape_base)));

PENDRIX_ENTRY(571, (I(maxnd), I(minnd), I(n), IN(i32, nds)), (V(maxnd), V(minnd)),
              max_min_from_1(maxnd, minnd, n, nds));

// ---- counts -------------------------------------------------------------------

PENDRIX_ENTRY(198, (I(n), I(count), IN(i32, shape)), (V(count)), count = count_not_one(count, n, shape));
PENDRIX_ENTRY(565, (IN(i32, eshape), I(count)), (V(count)), count = count_above_one(count, eshape));
