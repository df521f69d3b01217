// Matrix product M*E of a dense or triplet matrix and a record (column sort,
// count passes, fills), and the product of two dense operands with M on the right.
#include "module/entry.hpp"

PENDRIX_ENTRY(460, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(erows), I(ecols), I(elem_pos), I(mcols), IN(f64, mval), I(ncodeatom), I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(463, (I(ecols), I(xperm_base), I(xptr_base), I(nelem), I(sp_base), IN(i64, wi64), OUTR(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(464, (I(codeptr_base), I(ecols), I(xperm_base), I(xptr_base), I(mrows), I(msparse), I(mnnz), IN(i32, msubi), IN(i32, msubj), I(ncodeatom), I(nnz), I(ptr_base), I(rncodeatom), I(rnelem), L(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(465, (I(codeptr_base), I(ecols), I(mrows), I(msparse), I(mnnz), IN(i32, msubi), IN(i32, msubj), I(ncodeatom), I(nnz), I(ptr_base), I(rncodeatom), I(rnelem), L(rnnz), IN(i32, wi32)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(466, (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(ecols), I(xperm_base), I(xptr_base), I(mnnz), IN(i32, msubi), IN(i32, msubj), IN(f64, mval), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(467, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos), I(xperm_base), I(xptr_base), I(mrows), I(mcols), IN(f64, mval), I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(468, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos), I(mend), I(mpos), IN(i32, msubi), IN(i32, msubj), IN(f64, mval), I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(elem_pos), V(mpos), V(term_pos)),
              NOT_BUILT);

