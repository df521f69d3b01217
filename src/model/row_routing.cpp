// Expression rows split by their constraint-side index into linear and conic rows: counts,
// row numbers, running row pointers and dense coefficient rows over a sorted variable list.
#include "module/entry.hpp"

PENDRIX_ENTRY(26, (IN(i32, conidxs), I(n), I(count)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(27, (I(cnz), IN(i32, conidxs), I(lnz), I(n), I(ptr_base), IN(i32, wi32)),
              (V(cnz), V(lnz)),
              NOT_BUILT);

PENDRIX_ENTRY(28, (I(cnz), I(ptr_base), IN(i32, conidxs), I(lnz), I(n), I(rowptr_base), IN(i32, wi32)),
              (V(cnz), V(lnz)),
              NOT_BUILT);

PENDRIX_ENTRY(29, (I(ptr_base), I(total), I(xptr_base), I(count), I(start), I(end), IN(i32, wi32), OUT(i32, xi32)),
              (V(total), V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(30, (I(total), I(xptr_base), I(count), I(ptr_base), I(start), I(end), IN(i32, wi32), OUT(i32, xi32)),
              (V(total), V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(31, (IN(i32, conidxs), I(n), I(count)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(32, (OUT(f64, cof), I(cof_base), I(n), I(nidxs_base), I(pos), I(ptr_base), IN(i32, varidxs), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(33, (OUT(f64, ccof), I(cpos), I(cof_base), IN(i32, conidxs), OUT(i32, csubi), OUT(f64, lcof), I(lpos), OUT(i32, lsubi), I(n), I(nidxs_base), I(ptr_base), IN(i32, varidxs), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(cpos), V(lpos)),
              NOT_BUILT);

PENDRIX_ENTRY(34, (I(cnz), IN(i32, conidxs), I(lnz), I(n), I(ptr_base), IN(i32, wi32)),
              (V(cnz), V(lnz)),
              NOT_BUILT);

PENDRIX_ENTRY(35, (I(ccount), I(cnz), IN(i32, conidxs), I(cptr_base), OUT(i32, crowidx), I(lcount), I(lnz), I(lptr_base), OUT(i32, lrowidx), I(n), I(ptr_base), IN(i32, wi32), OUT(i32, xi32)),
              (V(ccount), V(cnz), V(lcount), V(lnz)),
              NOT_BUILT);

PENDRIX_ENTRY(36, (I(cnz), I(ptr_base), IN(i32, conidxs), I(lnz), I(n), I(rowptr_base), IN(i32, wi32)),
              (V(cnz), V(lnz)),
              NOT_BUILT);

PENDRIX_ENTRY(37, (I(ptr_base), I(total), I(xptr_base), I(count), I(start), I(end), IN(i32, wi32), OUT(i32, xi32)),
              (V(total), V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(38, (I(total), I(xptr_base), I(count), I(ptr_base), I(start), I(end), IN(i32, wi32), OUT(i32, xi32)),
              (V(total), V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(39, (I(ccount), IN(i32, conidxs), OUT(i32, crowidx), I(lcount), OUT(i32, lrowidx), I(n)),
              (V(ccount), V(lcount)),
              NOT_BUILT);

PENDRIX_ENTRY(40, (I(n), IN(i64, varidxs_), I(ok)),
              (B(ok)),
              NOT_BUILT);

PENDRIX_ENTRY(41, (OUT(f64, cof), I(cof_base), I(pos), I(n), I(nidxs_base), I(ptr_base), IN(i32, varidxs), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(pos)),
              NOT_BUILT);

