// Variable lists to sorted distinct int32 lists: order test, narrowing copy,
// and distinct count and collection through a sorting permutation.
#include "module/entry.hpp"

PENDRIX_ENTRY(239, (I(ok), I(n), IN(i64, varidxs)),
              (B(ok)),
              NOT_BUILT);

PENDRIX_ENTRY(240, (I(n), IN(i64, varidxs), OUT(i32, varidxs32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(241, (I(n), I(count), IN(i64, perm), IN(i64, varidxs)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(242, (I(count), I(n), IN(i64, perm), IN(i64, varidxs), OUT(i32, varidxs32)),
              (V(count)),
              NOT_BUILT);

