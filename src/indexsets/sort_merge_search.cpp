// Pieces of sorts and searches over index arrays: grouping sort, key range of a
// segment, bisection steps, merge of two runs, forward scan of a pattern.
#include "module/entry.hpp"

PENDRIX_ENTRY(97, (I(outer), I(middle), I(inner), OUT(i64, perm), OUTR(i64, ptrb), IN(i64, val)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(98, (L(begin), INR(i64, idx), L(end), OUTR(i64, res), INR(i64, vals1), IN(i64, vals2)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(99, (L(begin), INR(i64, idx), L(end), OUTR(i32, res), INR(i32, vals1), IN(i32, vals2)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(104, (I(lo), I(hi), L(value), IN(i64, values)),
              (V(lo), V(hi)),
              NOT_BUILT);

PENDRIX_ENTRY(105, (I(lo), I(hi), L(value), IN(i64, values)),
              (V(lo), V(hi)),
              NOT_BUILT);

PENDRIX_ENTRY(123, (I(lo), I(mid), I(hi), IN(i32, src), OUT(i32, tgt), IN(i32, vals)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(300, (L(value), I(pos), IN(i64, sp)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(301, (I(value), I(pos), IN(i64, sp)),
              (V(pos)),
              NOT_BUILT);

