// Stacking index sets along an axis.
#include "module/entry.hpp"

PENDRIX_ENTRY(229, (I(opnum), I(pos), L(lin_offset), INR(i32, numnz), IN(i64, rsp)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(232, (I(total), I(inner), I(pos), I(nop), IN(i32, numnz), IN(i32, offset), IN(i64, rsp), IN(i32, sdims)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(250, (I(nlist), IN(i32, nativeidxs), I(nd), LIST(nidxlist), IN(i32, resshape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(290, (I(bydim), L(inner), I(total), INR(i32, dimsizes), I(opnum), INR(i64, itemsizes), I(n), I(pos), L(acc), IN(i64, sp)),
              (V(acc)),
              NOT_BUILT);

