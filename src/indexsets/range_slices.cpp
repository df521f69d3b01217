// Range slices of index sets with int32 native indexes, and copies of a
// pattern or an int32 list into a larger list at an offset.
#include "module/entry.hpp"

PENDRIX_ENTRY(303, (OUT(i64, dest), IN(i32, nidxs), I(pos), IN(i64, sp)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(306, (IN(i32, astart), IN(i32, astop), OUT(i32, index), I(count), I(nd), IN(i32, nidxs), OUT(i32, rnidxs), IN(i32, shape), IN(i64, stride)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(307, (IN(i32, astart), IN(i32, astop), I(count), OUT(i32, index), I(nd), IN(i32, nidxs), IN(i32, shape), IN(i64, sp), IN(i64, stride)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(309, (IN(i32, astart), IN(i32, astop), OUT(i32, index), I(count), I(nd), IN(i32, nidxs), OUT(i32, rnidxs), OUT(i64, rsp), IN(i64, rstride), IN(i32, shape), IN(i64, sp), IN(i64, stride)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(310, (I(count), IN(i64, sp), I(start), I(stop)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(311, (I(count), IN(i32, nidxs), OUT(i32, rnidxs), OUT(i64, rsp), IN(i64, sp), I(start), I(stop)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(312, (OUT(i32, dst), IN(i32, nidxs), I(pos)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(557, (OUT(i32, ri32), IN(i32, shape), I(rshape_base)),
              (),
              NOT_BUILT);

