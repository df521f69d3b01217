// Leaf records of constants, constant matrices and affine rows.
#include "module/entry.hpp"

PENDRIX_ENTRY(387, (IN(f64, bfix), I(nnz)),
              (V(nnz)),
              NOT_BUILT);

PENDRIX_ENTRY(390, (IN(f64, bfix), I(nelem), I(nnz), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rnidxs_base), I(rptr_base)),
              (V(nnz)),
              NOT_BUILT);

PENDRIX_ENTRY(486, (I(cof_base), IN(f64, f64), I(hassp), INR(i32, i32), IN(i64, i64), IN(f64, mcof), I(mncols), IN(i32, msubi), IN(i32, msubj), I(nelem), I(nidxs_base), I(nnz), I(ptr_base), I(sp_base), L(varidx)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(585, (IN(f64, bfix), I(cof_base), IN(f64, cof_v), IN(f64, f64), INR(i32, i32), IN(i64, i64), I(nd), I(nelem), I(nidxs_base), I(ptr_base), IN(i64, ptrb), IN(i32, shape), I(shape_base), IN(i64, subj)),
              (),
              NOT_BUILT);

