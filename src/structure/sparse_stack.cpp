// Sparse stacking along an inner axis.
#include "module/entry.hpp"

PENDRIX_ENTRY(418, (IN(i32, d1s), I(n), IN(i32, offset)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(427, (IN(i32, d1s), I(d2), IN(i32, hassp), I(n), IN(i32, nelem), IN(i32, offset), I(rd1), IN(i32, sp_base), I(xop_base), I(xel_base), I(xkey_base), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(428, (I(xperm_base), INR(i32, ri32), I(rnd), I(rnelem), I(rshape_base), I(xperm2_base), I(xkey_base), INR(i32, xi32), IN(i64, xi64), I(xptr_base)),
              (V(xperm_base), V(xperm2_base)),
              NOT_BUILT);

PENDRIX_ENTRY(429, (IN(i32, cconst), IN(i32, code), IN(i32, codeptr), IN(i32, cof_base), I(xperm_base), IN(i32, ncodeatom), IN(i32, nidxs_base), I(hascode), IN(i32, ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), INR(i32, ri32), IN(i64, ri64), I(rncodeatom), I(rnelem), I(rnidxs_base), I(rptr_base), I(rsp_base), I(xop_base), I(xel_base), I(xkey_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (),
              NOT_BUILT);

