// Parameter code and its evaluators.
#include "module/entry.hpp"

PENDRIX_ENTRY(25, (IN(f64, cconst), IN(i32, code), IN(i64, codenidx), IN(i32, codeptr), IN(i32, codesizes), I(nnz), I(nrows), IN(f64, param_value), IN(i32, rowptrb), IN(i32, rowptre), I(base), I(top), IN(i32, subj), IN(f64, val), IN(f64, xf64)),
              (V(nnz), V(top)),
              NOT_BUILT);

PENDRIX_ENTRY(128, (IN(f64, cconst), IN(i32, code), I(count), IN(i32, param_code_sizes), IN(f64, param_value), IN(i64, param_varidx), IN(i32, row_code_ptr), IN(i32, row_param_ptrb), IN(i32, row_param_ptre), I(base), I(top), IN(i32, subi), IN(i32, subj), IN(f64, val), IN(f64, xf64)),
              (V(count), V(top)),
              NOT_BUILT);

