// Stacking index sets: rewriting placed pattern keys into keys of the stacked
// shape, and dense int32 lists from an object list on a new last axis.
#include "module/entry.hpp"

PENDRIX_ENTRY(229, (I(opnum), I(pos), L(lin_offset), INR(i32, numnz), OUT(i64, rsp)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(232, (I(total), I(inner), I(pos), I(nop), IN(i32, numnz), IN(i32, offset), OUT(i64, rsp), IN(i32, sdims)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(250, (I(nlist), OUT(i32, nativeidxs), I(nd), LIST(nidxlist), IN(i32, resshape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(290, (I(bydim), L(inner), I(total), IN_IF(i32, dimsizes, bydim, ne, 0), I(opnum), IN_IF(i64, itemsizes, bydim, eq, 0), I(n), I(pos), L(acc), OUT(i64, sp)),
              (V(acc)),
              NOT_BUILT);

