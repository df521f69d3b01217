// Summing a record along an axis.
#include "module/entry.hpp"

PENDRIX_ENTRY(512, (I(xperm_base), I(nelem), IN(i32, xi32)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(513, (I(xperm_base), I(axis), I(nd), I(nelem), I(xptr_base), I(shape_base), I(sp_base), I(xperm2_base), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(xperm_base), V(xperm2_base)),
              NOT_BUILT);

PENDRIX_ENTRY(516, (I(xperm_base), I(d0), I(d2), I(nelem), L(prev_hi), L(prev_lo), I(rnelem), I(s0), I(sp_base), IN(i64, wi64), IN(i32, xi32)),
              (V(prev_hi), V(prev_lo), V(rnelem)),
              NOT_BUILT);

PENDRIX_ENTRY(519, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(xperm_base), I(d0), I(d2), I(done), I(elem_pos), I(term_pos), I(end), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), I(rsp_base), I(s0), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(code_pos), V(done), V(elem_pos), V(term_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(524, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(d0), I(d1), I(d2), I(elem_pos), I(term_pos), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), I(s0), I(s1), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              NOT_BUILT);

PENDRIX_ENTRY(548, (I(xperm_base), I(nelem), IN(i32, xi32)),
              (),
              NOT_BUILT);

