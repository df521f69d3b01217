// Picking elements by index.
#include "module/entry.hpp"

PENDRIX_ENTRY(395, (I(codeptr_base), IN(i64, idxs), I(ncodeatom), I(ptr_base), I(rncodeatom), I(rnnz), IN(i32, wi32)),
              (V(rncodeatom), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(396, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), IN(i64, idxs), I(term_pos), I(ncodeatom), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(term_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(397, (I(codeptr_base), IN(i64, idxs), I(ncodeatom), I(nelem), I(ptr_base), I(rncodeatom), I(rnnz), I(sp_base), I(xpos_base), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(rncodeatom), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(398, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), IN(i64, idxs), I(term_pos), I(ncodeatom), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), I(xpos_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(code_pos), V(term_pos)),
              NOT_BUILT);

