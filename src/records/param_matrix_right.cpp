// Products of records with a parameter matrix on the right.
#include "module/entry.hpp"

PENDRIX_ENTRY(354, (I(codeptr_base), I(ebatch), I(ecols), I(ncodeatom), I(pcols), I(pnnz), I(xperm_base), I(xsp_base), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), IN(i32, wi32), IN(i32, xi32), IN(i64, xi64)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(355, (I(codeptr_base), I(ecols), I(ncodeatom), I(nelem), I(pcols), I(pnnz), I(xperm_base), I(xsp_base), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(356, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ebatch), I(ecols), I(elem_pos), I(hassp), I(ncodeatom), I(nelem), I(nidxs_base), I(term_pos), I(pcols), I(xpar_base), I(pnnz), I(xperm_base), I(xsp_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              NOT_BUILT);

