// Records to model rows.
#include "module/entry.hpp"

PENDRIX_ENTRY(46, (I(nlin), I(nidxs_base), I(n), I(nbar), IN(i64, ri64)),
              (V(nlin), V(nbar)),
              NOT_BUILT);

PENDRIX_ENTRY(47, (IN(f64, cof), I(cof_base), I(nidxs_base), I(n), IN(f64, rf64), IN(i64, ri64), IN(i32, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(48, (IN(i32, barvar_block_elm_barj), IN(i32, barvar_block_elm_i), IN(i32, barvar_block_elm_j), I(cof_base), I(nidxs_base), I(n), IN(f64, rf64), IN(i64, ri64), IN(i32, subj), IN(i32, subk), IN(i32, subl), IN(f64, val)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(69, (I(nmat), IN(i32, barvar_block_elm_barj), I(nlin), I(nrows), I(nidxs_base), I(ptr_base), IN(i32, ri32), IN(i64, ri64), I(nbar)),
              (V(nmat), V(nlin), V(nbar)),
              NOT_BUILT);

PENDRIX_ENTRY(70, (IN(f64, bfix), IN(f64, cof), I(cof_base), I(nrows), I(nidxs_base), I(ptr_base), IN(i32, ptrb), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), IN(i32, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(71, (I(barelm_pos), I(mat_pos), IN(i32, barsubj), IN(i32, barvar_block_elm_barj), IN(i32, barvar_block_elm_i), IN(i32, barvar_block_elm_j), IN(i32, barvar_dim), I(cof_base), IN(f64, matcof), IN(i32, matdim), IN(i64, matnnz), IN(i32, matsubi), IN(i32, matsubj), I(nidxs_base), I(nrows), IN(i32, ptr), I(ptr_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64)),
              (V(barelm_pos), V(mat_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(72, (I(nmat), IN(i32, barvar_block_elm_barj), I(nlin), I(nrows), I(nidxs_base), I(ptr_base), IN(i32, ri32), IN(i64, ri64), I(nbar)),
              (V(nmat), V(nlin), V(nbar)),
              NOT_BUILT);

PENDRIX_ENTRY(73, (IN(f64, cof), I(cof_base), I(nrows), I(nidxs_base), I(ptr_base), IN(i64, ptrb), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), IN(i32, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(74, (I(barelm_pos), I(mat_pos), IN(i32, barsubj), IN(i32, barvar_block_elm_barj), IN(i32, barvar_block_elm_i), IN(i32, barvar_block_elm_j), IN(i32, barvar_dim), I(cof_base), IN(f64, matcof), IN(i32, matdim), IN(i64, matnnz), IN(i32, matsubi), IN(i32, matsubj), I(nidxs_base), I(nrows), IN(i64, ptr), I(ptr_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64)),
              (V(barelm_pos), V(mat_pos)),
              NOT_BUILT);

