// Linear index and multi-index.
#include "module/entry.hpp"

PENDRIX_ENTRY(263, (IN(i32, key), L(acc), IN(i32, shape)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(264, (IN(i32, dest), L(lin), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(265, (IN(i32, k), I(n), L(lin), IN(i32, shape)),
              (V(lin)),
              NOT_BUILT);

PENDRIX_ENTRY(266, (L(lin), INR(i32, res), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(298, (IN(i32, indexes), L(acc), I(n), IN(i32, shape)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(299, (IN(i32, indexes), L(acc), I(n), IN(i32, shape)),
              (V(acc)),
              NOT_BUILT);

