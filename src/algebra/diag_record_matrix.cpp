// Diagonal of E*M for a two-dimensional record E and triplet matrix M: column
// order of M on the x-stack, then a count pass and a fill pass.
#include "module/entry.hpp"

PENDRIX_ENTRY(437, (I(mcols), I(mnnz), IN(i32, msubj), OUTR(i32, xi32), I(xptr_base), I(xperm_base)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(438, (I(codeptr_base), I(ecols), I(hassp), I(ndiag), I(mnnz), IN(i32, msubi), IN(i32, msubj), I(ncodeatom), I(nelem), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), I(xperm_base)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(439, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos), I(hassp), I(ndiag), I(mnnz), IN(i32, msubi), IN(i32, msubj), IN(f64, mval), I(ncodeatom), I(nelem), I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), I(xperm_base)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              NOT_BUILT);

