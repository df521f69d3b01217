// Compaction of simplified records.
#include "module/entry.hpp"

PENDRIX_ENTRY(367, (I(nelem), I(ptr_base), INR(i32, ri32), I(rptr_base), INR(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(369, (I(nidxs_base), I(nnz), IN(i64, ri64), I(rnidxs_base), IN(i64, wi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(370, (I(cof_base), I(nnz), I(rcof_base), IN(f64, rf64), IN(f64, wf64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(371, (I(hassp), I(nelem), IN(i64, ri64), I(rsp_base), I(sp_base), IN(i64, wi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(372, (I(cof_base), I(nelem), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), IN(f64, wf64), IN(i32, wi32), I(xcode_base), I(xcodeptr_base), IN(i32, xi32)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(375, (I(cof_base), I(hassp), I(nelem), I(nidxs_base), I(nnz), I(ptr_base), I(rcof_base), IN(f64, rf64), INR(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64), IN(i64, wi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(376, (I(code_pos), I(cof_base), I(elem_pos), I(nelem), I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), I(rhassp), IN(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), I(xcconst_base), I(xcode_base), I(xcodeptr_base), IN(f64, xf64), IN(i32, xi32)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(385, (I(hassp), I(nelem), IN(i64, ri64), I(rsp_base), I(sp_base), IN(i64, wi64)),
              (),
              NOT_BUILT);

