// Semidefinite variables added in blocks: their numbers, and one element record per
// lower-triangle entry of each variable, column by column.
#include "module/entry.hpp"

PENDRIX_ENTRY(7, (OUT(i32, barvaridxs), I(first), I(nvar)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(8, (OUT(i32, barvar_block_elm_barj), OUT(i32, barvar_block_elm_i), OUT(i32, barvar_block_elm_j), IN(i32, barvar_block_elm_ptr), OUT(i32, barvar_dim), I(blockidx), I(dimension), I(first), OUT(i64, nativeidxs), I(nvar)),
              (),
              NOT_BUILT);

