// Domains turned into per-element lower and upper bounds: one value for every element, one
// value per element, or a sparse list of multi-indexes with their values.
#include "module/entry.hpp"

PENDRIX_ENTRY(76, (OUT(f64, bl), OUT(f64, bu), I(nobounds), IN(f64, domlb), I(scalardom), IN2(i32, domsp), IN(f64, domub), I(nd), I(n), IN(i32, ri32), I(shape_base)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(94, (OUT(f64, b), IN(f64, dombnd), IN2(i32, domsp), I(nd), IN(i32, stride)),
              (),
              NOT_BUILT);

