// Triplets and their conversion to compressed rows and columns.
#include "module/entry.hpp"

PENDRIX_ENTRY(107, (IN(i64, cptrb), L(nnz), IN(i64, rptrb), IN(i32, subi), IN(i32, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(108, (I(last_slot), IN(i64, rptrb)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(109, (IN(i64, cptrb), I(last_slot)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(110, (IN(i64, cptrb), I(nrow), IN(i64, rptrb), IN(i32, subj), IN(i64, tsubi), IN(i64, tsubj), IN(f64, tval), IN(f64, val)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(111, (IN(i64, cptrb), L(nnz), IN(i64, rptrb), IN(i32, subi), IN(i32, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(112, (I(last_slot), IN(i64, rptrb)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(113, (IN(i64, cptrb), I(last_slot)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(114, (IN(i64, cptrb), I(nrow), IN(i64, rptrb), IN(i32, subj), IN(i32, tsubi), IN(i32, tsubj), IN(f64, tval), IN(f64, val)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(115, (IN(i64, cptrb), L(nnz), IN(i32, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(116, (IN(i64, cptrb), I(last_slot)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(117, (IN(i32, cols), IN(i64, cptrb), L(nnz), IN(i32, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(118, (L(nnz), IN(i64, rptrb), IN(i32, subi)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(119, (I(last_slot), IN(i64, rptrb)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(120, (IN(i32, cols), IN(i64, cptrb), I(ncol), IN(i32, rows), IN(i64, rptrb), IN(i32, subi)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(121, (L(nnz), I(count), IN(i32, rows), IN(i32, subi), IN(i32, subj)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(122, (I(count), L(nnz), IN(i32, rows), IN(i32, subi), IN(i32, subj), IN(i32, tsubi), IN(i32, tsubj), IN(f64, tval), IN(f64, val)),
              (V(count)),
              NOT_BUILT);

