// Packed triangles of an axis pair: lower-triangle gathers of dense and sparse
// index sets, and expansions of packed triangles into full symmetric blocks.
#include "module/entry.hpp"

PENDRIX_ENTRY(145, (I(d1), I(d0), I(blocklen), I(d4), IN(i64, nativeidxs), OUT(i64, nidxs), I(pos)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(146, (I(n), OUT(i64, perm)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(153, (I(d0), I(d1), I(d2), I(d3), I(d4), I(pos), IN(i64, nativeidxs), OUT(i64, nidxs)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(157, (I(d1), I(d3), I(count), I(s1), I(s3), IN(i64, sparsity)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(158, (I(d1), I(d2), I(d3), I(d4), I(count), IN(i64, nativeidxs), I(nperm), OUT(i64, perm), OUT(i64, rnidxs), I(rs0), I(rs1), I(rs2), I(rs3), OUT(i64, rsp), I(s0), I(s1), I(s2), I(s3), I(s4), IN(i64, sparsity)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(159, (I(n), OUT(i64, nidxs), IN(i64, perm), IN(i64, rnidxs)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(160, (I(n), IN(i64, perm), IN(i64, rsp), OUT(i64, sp)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(195, (I(d0), I(d1), I(d2), I(d3), I(d4), IN(i64, nativeidxs), OUT(i64, residxs), I(s0), I(s1), I(s2), I(s3)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(261, (INR(i32, dim), I(count), IN(i32, nativeidxs), OUT(i32, nidxs), IN(i32, stride), I(upper)),
              (V(count)),
              NOT_BUILT);

