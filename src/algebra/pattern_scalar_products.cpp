// Elementwise product of a record with a constant stored as a linear pattern
// (check, count, fill), and the product of a record with a double scalar.
#include "module/entry.hpp"

PENDRIX_ENTRY(446, (I(outofrange), I(unsorted), IN(i64, msp), L(limit)),
              (B(outofrange), B(unsorted)),
              NOT_BUILT);

PENDRIX_ENTRY(447, (I(codeptr_base), I(hassp), IN(i64, msp), I(ncodeatom), I(nelem), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(449, (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(hassp), IN(f64, mcof), IN(i64, msp), I(ncodeatom), I(nelem), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rncodeatom), I(rnd), I(rnidxs_base), I(rptr_base), I(rshape_base), I(rsp_base), I(shape_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(450, (D(alpha), I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(hassp), I(ncodeatom), I(nd), I(nelem), I(nidxs_base), I(nnz), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rshape_base), I(rsp_base), I(shape_base), I(sp_base), IN(f64, wf64), INR(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

