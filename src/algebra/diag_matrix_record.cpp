// Diagonal of M*E for a triplet matrix M and a two-dimensional record E, with
// passes for a dense E and for a sparse E sorted by column on the x-stack.
#include "module/entry.hpp"

PENDRIX_ENTRY(441, (I(codeptr_base), I(ecols), I(mpos), IN(i32, msubi), IN(i32, msubj), I(ncodeatom), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), IN(i32, wi32)),
              (V(mpos), V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(442, (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(ecols), I(ndiag), IN(i32, msubi), IN(i32, msubj), IN(f64, mval), I(ncodeatom), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), I(rshape_base), I(rsp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(443, (I(codeptr_base), I(ecols), IN(i32, msubi), IN(i32, msubj), I(ncodeatom), I(nelem), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64), I(xptr_base), I(xperm_base), OUTR(i32, xi32)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(444, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos), I(epos), I(mpos), IN(i32, msubi), IN(i32, msubj), IN(f64, mval), I(ncodeatom), I(nelem), I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), I(xperm_base), IN(i32, xi32)),
              (V(code_pos), V(elem_pos), V(epos), V(mpos), V(term_pos)),
              NOT_BUILT);

