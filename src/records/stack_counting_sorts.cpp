// Counting sorts on the work stacks.
#include "module/entry.hpp"

PENDRIX_ENTRY(325, (I(n), I(xptr_base), INR(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(326, (I(m), I(xptr_base), I(nelem), I(sp_base), IN(i64, wi64), IN(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(327, (I(n), I(xptr_base), IN(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(328, (I(m), I(xperm_base), I(xptr_base), I(nelem), I(sp_base), IN(i64, wi64), IN(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(333, (I(n), I(xptr_base), INR(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(334, (I(m), I(pnnz), I(xptr_base), I(xsp_base), IN(i32, xi32), IN(i64, xi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(335, (I(n), I(xptr_base), IN(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(336, (I(m), I(pnnz), I(xperm_base), I(xptr_base), I(xsp_base), IN(i32, xi32), IN(i64, xi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(350, (I(n), I(xptr_base), INR(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(351, (I(m), I(pnnz), I(xptr_base), I(xsp_base), IN(i32, xi32), IN(i64, xi64)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(352, (I(n), I(xptr_base), IN(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(353, (I(m), I(pnnz), I(xperm_base), I(xptr_base), I(xsp_base), IN(i32, xi32), IN(i64, xi64)),
              (),
              NOT_BUILT);

