// Range and order checks of triplet matrix operands, reported through flags
// the caller passes in and gets back.
#include "module/entry.hpp"

PENDRIX_ENTRY(440, (I(outofrange), I(unsorted), I(mrows), I(mcols), I(mnnz), IN(i32, msubi), IN(i32, msubj)),
              (B(outofrange), B(unsorted)),
              NOT_BUILT);

PENDRIX_ENTRY(445, (I(outofrange), I(unsorted), I(mrows), I(mcols), I(mnnz), IN(i32, msubi), IN(i32, msubj)),
              (B(outofrange), B(unsorted)),
              NOT_BUILT);

PENDRIX_ENTRY(452, (I(outofrange), I(unsorted), I(mrows), I(mcols), I(mnnz), IN(i32, msubi), IN(i32, msubj)),
              (B(outofrange), B(unsorted)),
              NOT_BUILT);

PENDRIX_ENTRY(461, (I(outofrange), I(mrows), I(mcols), I(mnnz), IN(i32, msubi), IN(i32, msubj)),
              (B(outofrange)),
              NOT_BUILT);

PENDRIX_ENTRY(462, (I(unsorted), I(mnnz), IN(i32, msubi), IN(i32, msubj)),
              (B(unsorted)),
              NOT_BUILT);

PENDRIX_ENTRY(469, (I(outofrange), I(unsorted), I(mrows), I(mcols), I(mnnz), IN(i32, msubi), IN(i32, msubj)),
              (B(outofrange), B(unsorted)),
              NOT_BUILT);

PENDRIX_ENTRY(483, (I(mrows), I(mcols), IN(i32, msubi), IN(i32, msubj), I(ok)),
              (B(ok)),
              NOT_BUILT);

PENDRIX_ENTRY(484, (I(outofrange), I(mrows), I(mcols), IN(i32, msubi), IN(i32, msubj)),
              (B(outofrange)),
              NOT_BUILT);

PENDRIX_ENTRY(485, (I(unsorted), IN(i32, msubi), IN(i32, msubj)),
              (B(unsorted)),
              NOT_BUILT);

