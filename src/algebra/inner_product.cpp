// Inner product of a record with a sparse constant vector (positions vsub,
// values vcof): a check of the positions, then a count pass and a fill pass.
#include "module/entry.hpp"

PENDRIX_ENTRY(432, (I(oob), I(unsorted), L(vlimit), IN(i64, vsub)),
              (B(oob), B(unsorted)),
              NOT_BUILT);

PENDRIX_ENTRY(433, (I(hassp), I(nelem), I(ptr_base), I(rnnz), I(sp_base), IN(i64, vsub), IN(i32, wi32), IN(i64, wi64)),
              (V(rnnz)),
              NOT_BUILT);

PENDRIX_ENTRY(434, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(hassp), I(term_pos), I(nelem), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(hascode), I(rnidxs_base), I(sp_base), IN(f64, vcof), IN(i64, vsub), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(term_pos)),
              NOT_BUILT);

