// Constant triplet matrix times a one-element record: one scaled copy of the
// record per stored matrix entry, as a sparse result in a single fill.
#include "module/entry.hpp"

PENDRIX_ENTRY(451, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(mcols), I(mnnz), IN(i32, msubi), IN(i32, msubj), IN(f64, mval), I(ncodeatom), I(nidxs_base), I(nnz), I(term_pos), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(term_pos)),
              NOT_BUILT);

