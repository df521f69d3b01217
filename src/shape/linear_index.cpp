// Linear index and multi-index: folding int32 coordinates into the int64
// row-major position in a shape, and splitting a position into coordinates
// by truncating int64 division by the extents of axes n-1 down to 1.
#include "module/entry.hpp"
#include "shape/shape_kernels.hpp"

using namespace pendrix::shape;

// Horner's rule over entries 1 onward of `key` (the caller seeds with key[0]);
// the number of axes is the length of `key`.
PENDRIX_ENTRY(263, (IN(i32, key), L(acc), IN(i32, shape)), (V(acc)),
              acc = fold(acc, 1, key.size(), key, shape));

// Row-major fold of all n coordinates with the seed as the part before
// axis 0: a seed of 0 gives the linear index of `indexes`.
PENDRIX_ENTRY(298, (IN(i32, indexes), L(acc), I(n), IN(i32, shape)), (V(acc)),
              acc = fold(acc, 0, n, indexes, shape));
PENDRIX_ENTRY(299, (IN(i32, indexes), L(acc), I(n), IN(i32, shape)), (V(acc)),
              acc = fold(acc, 0, n, indexes, shape));

// Axes counted from the shape; dest[0] gets the quotient left (not reduced).
PENDRIX_ENTRY(264, (OUT(i32, dest), L(lin), IN(i32, shape)), (),
              if (shape.size() >= 1) dest[0] = int32_t(split_digits(lin, shape.size(), dest, shape)));

// n axes; k[0] is not written, the part left for axis 0 is returned.
PENDRIX_ENTRY(265, (OUT(i32, k), I(n), L(lin), IN(i32, shape)), (V(lin)),
              if (n >= 2) lin = split_digits(lin, n, k, shape));

// res[0] is written whatever the shape, with lin itself when it has < 2 axes.
PENDRIX_ENTRY(266, (L(lin), OUTR(i32, res), IN(i32, shape)), (),
              res[0] = int32_t(split_digits(lin, shape.size(), res, shape)));
