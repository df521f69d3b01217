// Triangular part of an axis pair.
#include "module/entry.hpp"

PENDRIX_ENTRY(536, (I(codeptr_base), INR(i32, dim), I(hassp), I(ncodeatom), I(nelem), I(ptr_base), I(rncodeatom), I(rnnz), I(sp_base), IN(i32, stride), I(tril), IN(i32, wi32), IN(i64, wi64)),
              (V(rncodeatom), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(538, (INR(i32, dim), I(elem_pos), IN(i64, ri64), I(rsp_base), IN(i32, stride)),
              (V(elem_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(539, (INR(i32, dim), I(elem_pos), IN(i64, ri64), I(rsp_base), IN(i32, stride)),
              (V(elem_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(540, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(rnelem), I(hassp), I(nelem), I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(term_pos)),
              NOT_BUILT);

