// Record copy and densify.
#include "module/entry.hpp"

PENDRIX_ENTRY(542, (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(hassp), I(ncodeatom), I(nd), I(nelem), I(nidxs_base), I(nnz), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), INR(i32, ri32), IN(i64, ri64), I(rnelem), I(rnidxs_base), I(rptr_base), I(rshape_base), I(shape_base), I(sp_base), IN(f64, wf64), INR(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

