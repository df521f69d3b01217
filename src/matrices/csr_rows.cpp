// Compressed rows built from (row, index) pairs by a stable counting sort on int64
// pointers, and the check that a row pointer array never decreases.
#include "module/entry.hpp"

PENDRIX_ENTRY(577, (IN(i64, ii), I(nnz), OUT(i64, ptrb)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(578, (OUT(i64, ptrb), I(nrow)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(579, (IN(i64, idxs), IN(i64, ii), I(nnz), OUT(i64, ptrb), OUT(i64, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(580, (OUT(i64, ptrb), I(nrow)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(588, (I(nrow), IN(i64, ptrb), I(ok)),
              (B(ok)),
              NOT_BUILT);

