// Term sorting and duplicate merging.
#include "module/entry.hpp"

PENDRIX_ENTRY(377, (I(acc), I(nelem), I(ptr_base), IN(i32, wi32)),
              (V(acc)),
              NOT_BUILT);

PENDRIX_ENTRY(378, (I(nelem), I(nidxs_base), I(xperm_base), I(ptr_base), IN(i32, wi32), IN(i64, wi64), I(xscr_base), IN(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(379, (I(nelem), I(nidxs_base), I(nnz), I(perm_base), I(perm2_base), I(ptr_base), IN(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(380, (I(flag), I(nelem), I(nidxs_base), I(ptr_base), IN(i32, wi32), IN(i64, wi64)),
              (B(flag)),
              NOT_BUILT);

PENDRIX_ENTRY(381, (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(flag), I(ncodeatom), I(nnz), IN(f64, wf64), IN(i32, wi32)),
              (B(flag)),
              NOT_BUILT);

PENDRIX_ENTRY(382, (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(hassp), I(ncodeatom), I(nd), I(nelem), I(nidxs_base), I(nnz), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), INR(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), I(rshape_base), I(rsp_base), I(shape_base), I(sp_base), IN(f64, wf64), INR(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(383, (I(cof_base), I(ncodeatom), I(nelem), I(nidxs_base), I(xperm_base), I(ptr_base), I(rncodeatom), I(rnnz), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(rncodeatom), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(386, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ncodeatom), I(nelem), I(nidxs_base), I(term_pos), I(xperm_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), INR(i32, ri32), IN(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(code_pos), V(term_pos)),
              NOT_BUILT);

