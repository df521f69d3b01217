// Work stacks, expression records and the count and fill passes.
#include "module/entry.hpp"

PENDRIX_ENTRY(134, (I(cap), I(need)),
              (V(cap)),
              NOT_BUILT);

PENDRIX_ENTRY(135, (I(need), I(cap)),
              (V(cap)),
              NOT_BUILT);

PENDRIX_ENTRY(136, (I(used), I(cap), I(extra)),
              (V(cap)),
              NOT_BUILT);

PENDRIX_ENTRY(137, (I(extra), I(used), I(cap)),
              (V(cap)),
              NOT_BUILT);

