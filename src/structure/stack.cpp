// Operand tables and stacking of records.
#include "module/entry.hpp"

PENDRIX_ENTRY(414, (I(alldense), I(axis), IN(i32, hassp), I(mismatch), I(n), I(nd), IN(i32, nds), I(shape0_base), IN(i32, shape_base), IN(i32, wi32)),
              (B(alldense), B(mismatch)),
              NOT_BUILT);

PENDRIX_ENTRY(416, (I(n), IN(i32, ncodeatom), IN(i32, nelem), IN(i32, nnz), I(hascode), I(rncodeatom), I(rnelem), I(rnnz)),
              (B(hascode), V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(422, (IN(i32, cconst), IN(i32, code), IN(i32, codeptr), IN(i32, cof_base), I(d0), IN(i32, d1s), I(d2), I(n), IN(i32, ncodeatom), IN(i32, nidxs_base), I(hascode), IN(i32, ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), INR(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(425, (IN(i32, cconst), IN(i32, code), IN(i32, codeptr), IN(i32, cof_base), IN(i32, hassp), I(n), IN(i32, ncodeatom), I(nd), IN(i32, nelem), IN(i32, nidxs_base), IN(i32, ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), INR(i32, ri32), IN(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(i32, shape_base), IN(i32, sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

