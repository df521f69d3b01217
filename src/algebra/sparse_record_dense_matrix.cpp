// Matrix product of a sparse record and a dense constant matrix.
#include "module/entry.hpp"

PENDRIX_ENTRY(458, (I(nclear), INR(i32, xi32), I(xclear_base)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(459, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(erows), I(ecols), I(elem_pos), I(mcols), IN(f64, mval), I(ncodeatom), I(nelem), I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), I(xptr_base)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              NOT_BUILT);

