// Products of a parameter matrix with records.
#include "module/entry.hpp"

PENDRIX_ENTRY(357, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(pcols), I(ptr_base), I(kshared), I(ncodeatom), I(nidxs_base), I(term_pos), I(prow), I(xpar_base), I(ecol), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rnidxs_base), IN(f64, wf64), INR(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(code_pos), V(term_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(358, (I(codeptr_base), I(ecols), I(ncodeatom), I(pcols), I(pnnz), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), IN(i32, wi32), IN(i64, xi64), I(xsp_base)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(359, (I(rcof_base), IN(f64, rf64), I(rnnz)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(360, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos), I(j), I(ncodeatom), I(nidxs_base), I(term_pos), I(pcols), I(xpar_base), I(pnnz), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64), I(xsp_base)),
              (V(code_pos), V(elem_pos), V(j), V(term_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(361, (I(nelem), I(shape_base), I(sp_base), INR(i32, wi32), IN(i64, wi64), INR(i32, xi32), I(xperm_base), I(xptr_base)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(362, (I(codeptr_base), I(ecols), I(ncodeatom), I(nelem), I(pcols), I(pnnz), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64), I(xperm_base), I(xsp_base)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(364, (I(rcof_base), IN(f64, rf64), I(rnnz)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(365, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos), I(ncodeatom), I(nelem), I(nidxs_base), I(term_pos), I(pcols), I(xpar_base), I(pnnz), I(j), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64), I(xperm_base), I(xsp_base)),
              (V(code_pos), V(elem_pos), V(term_pos), V(j)),
              NOT_BUILT);

