// Products of one parameter or a parameter list with a record.
#include "module/entry.hpp"

PENDRIX_ENTRY(323, (I(cconst_base), I(code_base), I(cof_base), I(hascode), I(nnz), I(xpar_base), I(codeptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), IN(f64, rf64), IN(i32, ri32), I(rnelem), IN(f64, wf64), IN(i32, wi32), IN(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(324, (I(cconst_base), I(code_base), I(cof_base), I(ncodeatom), I(nidxs_base), I(nnz), I(paramidx), I(ptr_base), I(codeptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), I(rhassp), INR(i32, ri32), IN(i64, ri64), I(rncodeatom), I(rnd), I(rnelem), I(rnidxs_base), I(rnnz), I(rptr_base), I(rshape_base), I(rsp_base), I(shape_base), I(sp_base), IN(f64, wf64), INR(i32, wi32), IN(i64, wi64)),
              (),
              NOT_BUILT);

