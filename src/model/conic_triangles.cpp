// Maps between a symmetric axis pair and the packed lower triangle of a conic constraint,
// the scales of off-diagonal members, and the moved-axis reorder of constant terms.
#include "module/entry.hpp"

PENDRIX_ENTRY(81, (OUT(f64, acon_elm_scale), IN(i32, aconidxs), L(d0), L(d1), L(d2), L(d3), L(d4), I(pos), D(value)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(82, (IN(i32, afeidxs), OUT(i32, afetrilperm), I(tstride), L(d0), L(d1), L(d2), L(d3), L(d4), I(pos), I(upper)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(83, (IN(i32, afeidxs), I(tstride), L(d0), L(d1), L(d2), L(d3), L(d4), OUT(i32, pafeidxs), I(upper)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(90, (I(nb), I(na), I(nc), I(nofs), OUT(f64, g), I(pos), IN(f64, ofs), OUT(i32, perm)),
              (V(pos)),
              NOT_BUILT);

