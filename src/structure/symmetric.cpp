// Symmetric part of an axis pair.
#include "module/entry.hpp"

PENDRIX_ENTRY(551, (I(codeptr_base), I(xperm_base), I(ncodeatom), I(nelem), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64), I(xsp_base)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(553, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(xperm_base), I(elem_pos), I(i), I(j), I(nelem), I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64), I(xsp_base)),
              (V(code_pos), V(elem_pos), V(i), V(j), V(term_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(554, (I(codeptr_base), INR(i32, dim), I(ncodeatom), I(ptr_base), I(rncodeatom), I(rnnz), IN(i64, stride), IN(i32, wi32)),
              (V(rncodeatom), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(556, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), INR(i32, dim), I(elem_src), I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), I(elem_pos), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), IN(i64, stride), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(elem_src), V(term_pos), V(elem_pos)),
              NOT_BUILT);

