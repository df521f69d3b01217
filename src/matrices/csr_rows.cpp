// Compressed rows by counting sort, and their check.
#include "module/entry.hpp"

PENDRIX_ENTRY(577, (IN(i64, ii), I(nnz), IN(i64, ptrb)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(578, (IN(i64, ptrb), I(nrow)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(579, (IN(i64, idxs), IN(i64, ii), I(nnz), IN(i64, ptrb), IN(i64, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(580, (IN(i64, ptrb), I(nrow)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(588, (I(nrow), IN(i64, ptrb), I(ok)),
              (B(ok)),
              NOT_BUILT);

