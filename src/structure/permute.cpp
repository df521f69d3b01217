// Axis permutation and transpose of records.
#include "module/entry.hpp"

PENDRIX_ENTRY(405, (IN(i32, dperm), IN(i32, dstride), I(sp_base), I(nd), I(nelem), I(shape_base), IN(i64, sp), IN(i64, stride), IN(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(406, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(nidxs_base), I(ptr_base), I(elem_pos), I(term_pos), I(ncodeatom), I(nelem), IN(i64, perm), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(i64, sp), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(407, (I(cconst_base), I(code_base), I(codeptr_base), IN(i32, dperm), IN(i32, dstride), I(cof_base), I(nidxs_base), I(ptr_base), I(ncodeatom), I(nd), I(nelem), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), INR(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), I(shape_base), IN(i64, stride), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(408, (I(cconst_base), I(code_base), I(codeptr_base), I(d0), I(d1), I(cof_base), I(nidxs_base), I(ptr_base), I(sp_base), I(ncodeatom), I(nelem), I(xperm_base), I(xptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), INR(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), INR(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(409, (I(cconst_base), I(code_base), I(codeptr_base), I(d0), I(d1), I(cof_base), I(nidxs_base), I(ptr_base), I(ncodeatom), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), INR(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

