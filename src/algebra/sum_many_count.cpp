// Weighted sum of the records of an operand table: same-shape and any-code
// checks, the result's shape and the count passes of the dense and sparse forms.
#include "module/entry.hpp"

PENDRIX_ENTRY(496, (I(nrec), IN(i32, nd), I(same), IN(i32, shape_base), IN(i32, wi32)),
              (B(same)),
              NOT_BUILT);

PENDRIX_ENTRY(497, (I(hascode), I(nrec), IN(i32, ncodeatom)),
              (B(hascode)),
              NOT_BUILT);

PENDRIX_ENTRY(498, (I(hascode), I(nrec), IN(i32, ncodeatom), IN(i32, nnz), I(rncodeatom), I(rnnz)),
              (V(rncodeatom), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(499, (I(hascode), I(nrec), IN(i32, ncodeatom), IN(i32, nelem), IN(i32, nnz), I(rncodeatom), I(rnelem), I(rnnz), IN(i32, sp_base), IN(i64, wi64)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(500, (INR(i32, nd), OUT(i32, ri32), I(rshape_base), IN(i32, shape_base), IN(i32, wi32)),
              (),
              NOT_BUILT);

