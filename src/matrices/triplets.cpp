// Sparse matrices as (row, column, value) triplets: the two-slot counting sort that
// orders them by row and column and merges repeated pairs, and the transposing scatter.
#include "module/entry.hpp"

PENDRIX_ENTRY(107, (OUT(i64, cptrb), L(nnz), OUT(i64, rptrb), IN(i32, subi), IN(i32, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(108, (I(last_slot), OUT(i64, rptrb)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(109, (OUT(i64, cptrb), I(last_slot)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(110, (OUT(i64, cptrb), I(nrow), IN(i64, rptrb), IN(i32, subj), OUT(i64, tsubi), OUT(i64, tsubj), OUT(f64, tval), IN(f64, val)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(111, (OUT(i64, cptrb), L(nnz), OUT(i64, rptrb), IN(i32, subi), IN(i32, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(112, (I(last_slot), OUT(i64, rptrb)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(113, (OUT(i64, cptrb), I(last_slot)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(114, (OUT(i64, cptrb), I(nrow), IN(i64, rptrb), IN(i32, subj), OUT(i32, tsubi), OUT(i32, tsubj), OUT(f64, tval), IN(f64, val)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(115, (OUT(i64, cptrb), L(nnz), IN(i32, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(116, (OUT(i64, cptrb), I(last_slot)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(117, (OUT(i32, cols), OUT(i64, cptrb), L(nnz), IN(i32, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(118, (L(nnz), OUT(i64, rptrb), IN(i32, subi)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(119, (I(last_slot), OUT(i64, rptrb)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(120, (IN(i32, cols), IN(i64, cptrb), I(ncol), OUT(i32, rows), OUT(i64, rptrb), IN(i32, subi)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(121, (L(nnz), I(count), IN(i32, rows), IN(i32, subi), IN(i32, subj)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(122, (I(count), L(nnz), IN(i32, rows), IN(i32, subi), IN(i32, subj), OUT(i32, tsubi), OUT(i32, tsubj), OUT(f64, tval), IN(f64, val)),
              (V(count)),
              NOT_BUILT);

