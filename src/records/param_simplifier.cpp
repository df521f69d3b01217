// Parameter-code simplifier.
#include "module/entry.hpp"

PENDRIX_ENTRY(366, (I(child_base), I(childptr_base), IN(i32, code), I(code_base), IN(f64, code_consts), I(const_base), I(out_pos), I(err), IN(f64, fixterm), I(fixterm_base), I(nrows), IN(i32, ptr), I(ptr_base), I(stack_base), I(depth), IN(i32, target_code), I(tcode_base), IN(f64, target_const), I(tconst_base), IN(i32, target_ptr), I(tptr_base), I(value_base), I(type_base), I(nnode), IN(f64, xf64), IN(i32, xi32)),
              (V(out_pos), V(err), V(depth), V(nnode)),
              NOT_BUILT);

