// Transposed order of a sparse axis pair.
#include "module/entry.hpp"

PENDRIX_ENTRY(549, (I(xperm_base), INR(i32, dim), I(nelem), INR(i32, sortidx), I(sp_base), IN(i64, stride), I(xperm2_base), IN(i64, wi64), IN(i32, xi32), I(xptr_base)),
              (V(xperm_base), V(xperm2_base)),
              NOT_BUILT);

PENDRIX_ENTRY(550, (IN(i32, dim), I(nelem), I(sp_base), IN(i64, stride), IN(i64, wi64), IN(i64, xi64), I(xsp_base)),
              (),
              NOT_BUILT);

