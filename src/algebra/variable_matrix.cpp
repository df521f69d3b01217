// X*M of a variable X and a dense or triplet matrix M, without parameter code:
// scratch tables on the w-stack, counts and fills of a sparse result.
#include "module/entry.hpp"

PENDRIX_ENTRY(470, (I(nelem), I(sp_base), IN(i64, wi64), I(nrowruns), I(nd), I(ecols)),
              (V(nrowruns)),
              NOT_BUILT);

PENDRIX_ENTRY(471, (IN(f64, mcof), I(mcols), I(nidxs_base), I(nelem), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(i64, wi64), I(ecols)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(472, (I(mcols), I(mcols2), I(wptr_base), IN(i32, msubj), I(mnnz), I(wperm_base), OUTR(i32, wi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(473, (IN(i32, msubj), I(ncolruns), I(mnnz), I(wperm_base), IN(i32, wi32)),
              (V(ncolruns)),
              NOT_BUILT);

PENDRIX_ENTRY(474, (I(elem_pos), I(term_pos), IN(f64, mcof), I(mcols), IN(i32, msubi), IN(i32, msubj), I(nidxs_base), I(mnnz), I(wperm_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(i32, wi32), IN(i64, wi64), I(erows), I(ecols)),
              (V(elem_pos), V(term_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(475, (I(wrowptr_base), OUT_IF(i32, wi32, erows, ge, 0), I(erows)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(476, (I(nd), I(nelem), I(wrowptr_base), I(sp_base), OUTR(i32, wi32), IN(i64, wi64), I(erows), IN(i32, xshape), I(wrow_base), I(wcol_base)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(477, (I(mcols), I(wptr_base), IN(i32, msubi), I(rnelem), I(rnnz), I(wperm_base), I(wrowptr_base), IN(i32, wi32), I(erows), I(wcol_base)),
              (V(rnelem), V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(478, (IN(f64, mcof), I(mcols), I(wptr_base), IN(i32, msubi), I(nidxs_base), I(wperm_base), I(wrowptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(i32, wi32), IN(i64, wi64), I(erows), I(wcol_base)),
              (),
              NOT_BUILT);

