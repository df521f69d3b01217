// Matrix product E*M of a two-dimensional record and a triplet matrix read in
// column order from the x-stack; count and fill passes for sparse and dense E.
#include "module/entry.hpp"

PENDRIX_ENTRY(453, (I(nclear), I(xclear_base), I(xptr_base), I(mcols), I(mnnz), I(xperm_base), IN(i32, msubj), OUTR(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(454, (I(codeptr_base), I(ecols), I(mnnz), I(xperm_base), IN(i32, msubi), IN(i32, msubj), IN(f64, mval), I(ncodeatom), I(nelem), I(ptr_base), I(rncodeatom), I(rnelem), L(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(455, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos), I(epos), I(mcols), I(mnnz), I(xperm_base), IN(i32, msubi), IN(i32, msubj), IN(f64, mval), I(ncodeatom), I(nelem), I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(code_pos), V(elem_pos), V(epos), V(term_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(456, (I(codeptr_base), I(erows), I(ecols), I(xptr_base), I(mcols), I(xperm_base), IN(i32, msubi), I(ncodeatom), I(ptr_base), I(rncodeatom), I(rnnz), IN(i32, wi32), IN(i32, xi32)),
              (V(rncodeatom), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(457, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(erows), I(ecols), I(xptr_base), I(mcols), I(xperm_base), IN(i32, msubi), IN(f64, mval), I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), I(elem_pos), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(hascode), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(code_pos), V(term_pos), V(elem_pos)),
              NOT_BUILT);

