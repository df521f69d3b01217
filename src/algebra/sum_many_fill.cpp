// Fills of the weighted sum of several records: the dense form as a counting sort
// of whole term and atom runs into result elements, the sparse form as a key merge.
#include "module/entry.hpp"

PENDRIX_ENTRY(501, (OUTR(i32, ri32), I(rnelem), I(rptr_base)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(502, (I(hascode), I(rnelem), I(xcode_base), OUT_IF(i32, xi32, hascode, gt, 0)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(503, (I(hascode), IN(i32, codeptr), I(opnum), INR(i32, ncodeatom), INR(i32, nelem), IN(i32, ptr_base), OUT(i32, ri32), I(rptr_base), IN(i32, sp_base), IN(i32, wi32), IN(i64, wi64), I(xcode_base), OUT(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(504, (I(hascode), IN(i32, codeptr), I(opnum), INR(i32, ncodeatom), INR(i32, nelem), IN(i32, ptr_base), OUT(i32, ri32), I(rptr_base), IN(i32, wi32), I(xcode_base), OUT(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(505, (OUT(i32, ri32), I(rnelem), I(rptr_base)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(506, (I(hascode), I(rnelem), I(xcode_base), OUT(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(507, (I(hascode), IN(i32, cconst), IN(i32, code), IN(i32, codeptr), IN(i32, cof_base), I(opnum), IN(i32, ncodeatom), INR(i32, nelem), IN(i32, nidxs_base), IN(i32, ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), IN(i32, sp_base), IN(f64, w), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), I(xcode_base), OUT(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(508, (I(hascode), IN(i32, cconst), IN(i32, code), IN(i32, codeptr), IN(i32, cof_base), I(opnum), IN(i32, ncodeatom), INR(i32, nelem), IN(i32, nidxs_base), IN(i32, ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), IN(f64, w), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), I(xcode_base), OUT(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(509, (OUT(i32, ri32), I(rnelem), I(rptr_base)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(510, (I(hascode), IN(i32, cconst), IN(i32, code), IN(i32, codeptr), IN(i32, cof_base), I(nrec), IN(i32, ncodeatom), IN(i32, nelem), IN(i32, nidxs_base), IN(i32, ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(i32, sp_base), IN(f64, w), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

