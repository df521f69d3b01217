// Normalised records handed over to the model: linear entries, row constants and one symmetric
// coefficient matrix per semidefinite variable of each row, with the counts that size them.
#include "module/entry.hpp"

PENDRIX_ENTRY(46, (I(nlin), I(nidxs_base), I(n), I(nbar), IN(i64, ri64)),
              (V(nlin), V(nbar)),
              NOT_BUILT);

PENDRIX_ENTRY(47, (OUT(f64, cof), I(cof_base), I(nidxs_base), I(n), IN(f64, rf64), IN(i64, ri64), OUT(i32, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(48, (IN(i32, barvar_block_elm_barj), IN(i32, barvar_block_elm_i), IN(i32, barvar_block_elm_j), I(cof_base), I(nidxs_base), I(n), IN(f64, rf64), IN(i64, ri64), OUT(i32, subj), OUT(i32, subk), OUT(i32, subl), OUT(f64, val)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(69, (I(nmat), IN(i32, barvar_block_elm_barj), I(nlin), I(nrows), I(nidxs_base), I(ptr_base), IN(i32, ri32), IN(i64, ri64), I(nbar)),
              (V(nmat), V(nlin), V(nbar)),
              NOT_BUILT);

PENDRIX_ENTRY(70, (OUT(f64, bfix), OUT(f64, cof), I(cof_base), I(nrows), I(nidxs_base), I(ptr_base), OUT(i32, ptrb), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), OUT(i32, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(71, (I(barelm_pos), I(mat_pos), OUT(i32, barsubj), IN(i32, barvar_block_elm_barj), IN(i32, barvar_block_elm_i), IN(i32, barvar_block_elm_j), IN(i32, barvar_dim), I(cof_base), OUT(f64, matcof), OUT(i32, matdim), OUT(i64, matnnz), OUT(i32, matsubi), OUT(i32, matsubj), I(nidxs_base), I(nrows), OUT(i32, ptr), I(ptr_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64)),
              (V(barelm_pos), V(mat_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(72, (I(nmat), IN(i32, barvar_block_elm_barj), I(nlin), I(nrows), I(nidxs_base), I(ptr_base), IN(i32, ri32), IN(i64, ri64), I(nbar)),
              (V(nmat), V(nlin), V(nbar)),
              NOT_BUILT);

PENDRIX_ENTRY(73, (OUT(f64, cof), I(cof_base), I(nrows), I(nidxs_base), I(ptr_base), OUT(i64, ptrb), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), OUT(i32, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(74, (I(barelm_pos), I(mat_pos), OUT(i32, barsubj), IN(i32, barvar_block_elm_barj), IN(i32, barvar_block_elm_i), IN(i32, barvar_block_elm_j), IN(i32, barvar_dim), I(cof_base), OUT(f64, matcof), OUT(i32, matdim), OUT(i64, matnnz), OUT(i32, matsubi), OUT(i32, matsubj), I(nidxs_base), I(nrows), OUT(i64, ptr), I(ptr_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64)),
              (V(barelm_pos), V(mat_pos)),
              NOT_BUILT);

