// Sums, maxima and counts over int32 vectors.
#include "module/entry.hpp"

PENDRIX_ENTRY(59, (I(acc), I(n), IN(i32, shape)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(198, (I(n), I(count), IN(i32, shape)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(211, (I(acc), I(n), IN(i32, rshape)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(221, (I(n), IN(i32, numnz), I(acc)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(222, (I(n), IN(i32, nds), I(acc)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(227, (I(acc), I(n), IN(i32, sdims)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(230, (I(n), IN(i32, offset), IN(i32, sdims)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(233, (I(acc), I(n), IN(i32, rshape)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(245, (I(n), IN(i32, numnz), I(acc)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(287, (IN(i32, nnzs), I(acc)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(291, (I(acc), I(n), IN(i32, rshape)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(415, (I(axis), I(n), I(nd), I(acc), IN(i32, shape_base), IN(i32, wi32)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(419, (I(acc), IN(i32, d1s), I(n)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(426, (I(acc), IN(i32, ri32), I(n), I(rshape_base)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(511, (I(acc), I(n), I(shape_base), IN(i32, wi32)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(543, (I(acc), I(n), I(shape_base), IN(i32, wi32)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(565, (IN(i32, eshape), I(count)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(571, (I(maxnd), I(minnd), I(n), IN(i32, nds)),
              (V(maxnd), V(minnd)),
              NOT_BUILT);

PENDRIX_ENTRY(611, (I(acc), IN(i32, idims), I(n)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(612, (I(acc), IN(i32, jdims), I(n)),
              (V(acc)),
              NOT_BUILT);

