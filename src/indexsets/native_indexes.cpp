// Checks of sparsity patterns and multi-index tables, linearisation of tables
// into patterns, and index lists written into a table's first column or row.
#include "module/entry.hpp"

PENDRIX_ENTRY(42, (I(ok), IN(i64, sp)),
              (B(ok)),
              NOT_BUILT);

PENDRIX_ENTRY(44, (I(nd), I(nnz), OUT(i64, sp), IN2(i32, sparsity), IN(i64, strides)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(58, (I(bad), I(n), IN(i32, shape), IN2(i32, sp), OUT(i64, sparsity), IN(i32, strides)),
              (B(bad)),
              NOT_BUILT);

PENDRIX_ENTRY(317, (OUT2(i32, idxs), IN(i32, indexes)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(318, (OUT2(i32, idxs), IN(i32, indexes)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(391, (I(bad), IN(i64, sparsity), L(bound)),
              (B(bad)),
              NOT_BUILT);

PENDRIX_ENTRY(392, (IN2(i32, idxs), I(nd), IN(i32, shape), I(bad)),
              (B(bad)),
              NOT_BUILT);

PENDRIX_ENTRY(393, (IN2(i32, idxs), I(nd), IN(i32, shape), OUT(i64, this_idxs)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(394, (IN(i64, idxs), L(bound), I(bad)),
              (B(bad)),
              NOT_BUILT);

PENDRIX_ENTRY(436, (I(nd), OUT(i64, res), IN(i64, s), IN2(i32, vsub)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(562, (I(n), I(nd), IN(i64, s), OUT(i64, sp), IN2(i32, sparsity)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(564, (I(n), I(nd), IN(i64, s), OUT(i64, sp), IN2(i32, sparsity)),
              (),
              NOT_BUILT);

