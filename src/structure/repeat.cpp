// Repeating a record along an axis.
#include "module/entry.hpp"

PENDRIX_ENTRY(412, (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(d0), I(d1), I(d2), I(axis), I(hassp), I(reps), I(ncodeatom), I(nd), I(nelem), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), I(rd1), IN(f64, rf64), INR(i32, ri32), IN(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), I(rshape_base), I(rsp_base), I(shape_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

