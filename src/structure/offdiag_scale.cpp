// Scaling the off-diagonal elements of an axis pair.
#include "module/entry.hpp"

PENDRIX_ENTRY(530, (L(d0), L(d1), L(d2), L(d3), L(d4), I(hassp), I(nelem), I(rcof_base), IN(f64, rf64), IN(i32, ri32), I(rptr_base), D(scale), I(sp_base), IN(i64, wi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(531, (I(cconst_base), I(code_base), I(codeptr_base), L(d0), L(d1), L(d2), L(d3), L(d4), I(hassp), I(ncodeatom), I(nelem), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), IN(f64, rf64), IN(i32, ri32), D(scale), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

