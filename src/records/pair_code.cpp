// Pair-form parameter code.
#include "module/entry.hpp"

PENDRIX_ENTRY(282, (IN(i32, code), I(shift), I(nwords)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(283, (IN(f64, P), IN(i32, code), IN(f64, consts), I(first_target), IN(i32, ptr), I(base), I(top), IN(f64, target), IN(f64, xf64)),
              (V(top)),
              NOT_BUILT);

