// Affine rows: an affine expression in plain arrays, one run of (native index, coefficient)
// entries and one constant per stored element; here the check of a caller-given one.
#include "module/entry.hpp"

PENDRIX_ENTRY(559, (IN(i64, inst), I(instok), I(nelem), IN(i64, ptrb), I(ptrbok), I(shapeok), L(size), IN(i32, thisshape)),
              (B(instok), B(ptrbok), B(shapeok)),
              NOT_BUILT);

