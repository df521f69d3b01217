// Leaf records of variables, shapes and parameters.
#include "module/entry.hpp"

PENDRIX_ENTRY(139, (I(nd), IN(i32, ri32), IN(i32, shape), I(shape_base)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(140, (I(cof_base), I(hassp), IN(i64, nativeidxs), I(nidxs_base), I(nnz), I(ptr_base), IN(f64, rf64), INR(i32, ri32), IN(i64, ri64), I(sp_base), IN(i64, sparsity)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(302, (I(hassp), I(nd), I(nelem), IN(i32, nidxs), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), INR(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), I(rshape_base), I(rsp_base), IN(i32, shape), IN(i64, sp)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(388, (I(nd), IN(i32, ri32), I(rshape_base), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(389, (I(hassp), I(nelem), IN(i64, ri64), I(rsp_base), IN(i64, sparsity)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(401, (I(nd), IN(i32, ri32), IN(i32, rshape), I(rshape_base)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(487, (I(cof_base), IN(f64, f64), INR(i32, i32), I(nd), I(nelem), I(nnz), I(ptr_base), I(rshape_base), IN(i32, shape)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(558, (I(cof_base), I(nelem), I(nnz), I(ptr_base), IN(f64, rf64), INR(i32, ri32)),
              (),
              NOT_BUILT);

