// Parameter row storage.
#include "module/entry.hpp"

PENDRIX_ENTRY(95, (IN(i32, idxs), IN(f64, param_value), IN(f64, res)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(96, (IN(i32, idxs), IN(f64, param_value), IN(f64, vals)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(129, (I(code_base), I(codeptr_base), I(nelem), I(nparam), I(ncode), I(ptr_base), IN(i32, ri32)),
              (V(nparam), V(ncode)),
              NOT_BUILT);

PENDRIX_ENTRY(130, (I(code_base), I(codeptr_base), I(code_pos), I(param_pos), IN(i32, nativeidxs), I(nelem), I(ptr_base), IN(i32, ri32), IN(i32, row_code_ptr), IN(i32, row_param_ptrb), IN(i32, row_param_ptre)),
              (V(code_pos), V(param_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(131, (IN(f64, cconst), I(cconst_base), IN(i32, code), I(code_base), I(codeptr_base), IN(i32, nativeidxs), I(nelem), I(nidxs_base), I(nonneg), IN(i32, param_code_sizes), IN(i64, param_varidx), I(ptr_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), IN(i32, row_code_ptr), IN(i32, row_param_ptrb)),
              (B(nonneg)),
              NOT_BUILT);

PENDRIX_ENTRY(132, (I(ncode), IN(i32, nativeidxs), IN(i32, param_code_sizes), IN(i32, row_param_ptrb), IN(i32, row_param_ptre), I(nparam)),
              (V(ncode), V(nparam)),
              NOT_BUILT);

PENDRIX_ENTRY(133, (I(acc), I(nativeidx), IN(i32, param_code_sizes), INR(i32, row_param_ptrb), INR(i32, row_param_ptre)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(138, (I(nparam), IN(i32, nativeidxs), I(nrows), IN(i32, row_code_ptr), IN(i32, row_param_ptrb), IN(i32, row_param_ptre)),
              (V(nparam)),
              NOT_BUILT);

