// M*X of a triplet matrix M and a variable X held on the x-stack: count passes
// (building the row and column tables) and fills of a sparse result.
#include "module/entry.hpp"

PENDRIX_ENTRY(479, (I(mrows), I(xmptr_base), IN(i32, msubi), IN(i32, msubj), I(nd), I(nelem), I(xperm_base), I(xptr_base), I(rnelem), I(rnnz), I(xsp_base), I(ecols), OUTR(i32, xi32), IN(i64, xi64), I(xrow_base), I(xcol_base)),
              (V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(480, (I(mnnz), IN(i32, msubi), I(rnelem), I(rnnz), I(ecols)),
              (V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(481, (IN(f64, mcof), I(mrows), I(xmptr_base), IN(i32, msubj), I(xsubj_base), I(xperm_base), I(xptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(ecols), IN(i32, xi32), IN(i64, xi64), I(xrow_base)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(482, (IN(f64, mcof), I(mnnz), IN(i32, msubi), IN(i32, msubj), I(xsubj_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(ecols), IN(i64, xi64)),
              (),
              NOT_BUILT);

