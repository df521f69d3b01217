// alpha*A + beta*B of two records on the w-stack, written as a new record on the
// r-stack: elements paired by position, dense with sparse, or sparse with sparse.
#include "module/entry.hpp"

PENDRIX_ENTRY(489, (I(acconst_base), I(bcconst_base), I(acode_base), I(bcode_base), I(code_pos), I(acodeptr_base), I(bcodeptr_base), I(acof_base), I(bcof_base), I(term_pos), D(alpha), D(beta), I(ahascode), I(bhascode), I(anidxs_base), I(bnidxs_base), I(aptr_base), I(bptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rhascode), I(n), I(rnidxs_base), I(rptr_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(term_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(491, (I(acconst_base), I(bcconst_base), I(acode_base), I(bcode_base), I(code_pos), I(acodeptr_base), I(bcodeptr_base), I(acof_base), I(bcof_base), I(elem_pos), I(apos), I(bpos), D(alpha), D(beta), I(ahascode), I(bhascode), I(anelem), I(bnelem), I(anidxs_base), I(bnidxs_base), I(term_pos), I(aptr_base), I(bptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rhascode), I(rnidxs_base), I(rptr_base), I(bsp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(elem_pos), V(apos), V(bpos), V(term_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(493, (I(anelem), I(bnelem), I(acc), I(asp_base), I(bsp_base), IN(i64, wi64)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(495, (I(acconst_base), I(bcconst_base), I(acode_base), I(bcode_base), I(acodeptr_base), I(bcodeptr_base), I(acof_base), I(bcof_base), D(alpha), D(beta), I(ahascode), I(bhascode), I(anelem), I(bnelem), I(anidxs_base), I(bnidxs_base), I(aptr_base), I(bptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rhascode), I(rnidxs_base), I(rptr_base), I(rsp_base), I(asp_base), I(bsp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

