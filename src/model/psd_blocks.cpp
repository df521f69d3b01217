// Semidefinite variable blocks and element records.
#include "module/entry.hpp"

PENDRIX_ENTRY(7, (IN(i32, barvaridxs), I(first), I(nvar)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(8, (IN(i32, barvar_block_elm_barj), IN(i32, barvar_block_elm_i), IN(i32, barvar_block_elm_j), IN(i32, barvar_block_elm_ptr), IN(i32, barvar_dim), I(blockidx), I(dimension), I(first), IN(i64, nativeidxs), I(nvar)),
              (),
              NOT_BUILT);

