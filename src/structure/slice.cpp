// Slices of records.
#include "module/entry.hpp"

PENDRIX_ENTRY(400, (I(codeptr_base), IN(i32, first), I(hassp), IN(i32, last), I(ncodeatom), I(nd), I(nelem), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), I(shape_base), I(sp_base), IN(i64, st), IN(i32, wi32), IN(i64, wi64)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(403, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), IN(i32, first), I(hassp), I(elem_pos), I(term_pos), IN(i32, last), I(ncodeatom), I(nd), I(nelem), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(i64, rst), I(shape_base), I(sp_base), IN(i64, st), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              NOT_BUILT);

