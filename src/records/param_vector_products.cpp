// Products of records with parameter vectors.
#include "module/entry.hpp"

PENDRIX_ENTRY(341, (I(codeptr_base), I(hassp), I(ncodeatom), I(nelem), I(pnnz), I(xsp_base), I(ptr_base), I(rncodeatom), I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64), IN(i64, xi64)),
              (V(rncodeatom), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(343, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(i), I(ncodeatom), I(nelem), I(nidxs_base), I(term_pos), I(j), I(xpar_base), I(pnnz), I(xsp_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (V(code_pos), V(i), V(term_pos), V(j)),
              NOT_BUILT);

PENDRIX_ENTRY(344, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ncodeatom), I(nidxs_base), I(term_pos), I(xpar_base), I(pnnz), I(xsp_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rnidxs_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (V(code_pos), V(term_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(345, (I(codeptr_base), I(hassp), I(ncodeatom), I(nelem), I(pnnz), I(xsp_base), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64), IN(i64, xi64)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(348, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(i), I(elem_pos), I(ncodeatom), I(nelem), I(nidxs_base), I(term_pos), I(j), I(xpar_base), I(pnnz), I(xsp_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (V(code_pos), V(i), V(elem_pos), V(term_pos), V(j)),
              NOT_BUILT);

PENDRIX_ENTRY(349, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ncodeatom), I(nidxs_base), I(term_pos), I(xpar_base), I(pnnz), I(xsp_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (V(code_pos), V(term_pos)),
              NOT_BUILT);

