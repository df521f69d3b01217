// Small loops that prepare user-given matrices in triplet form: dense conversions, block
// patterns, index maxima and range checks, zero dropping, row pointers, column-major copies.
#include "module/entry.hpp"

PENDRIX_ENTRY(610, (L(nnz), L(pos), IN(i32, msubi), I(rowoff), I(coloff), OUT(i32, subi), OUT(i32, subj)),
              (),
              NOT_BUILT);

PENDRIX_ENTRY(613, (IN2(f64, data), I(nrow), I(ncol), I(pos), OUT(i32, subi), OUT(i32, subj), OUT(f64, val)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(614, (I(maxi), I(maxj), I(nnz), IN(i32, subi), IN(i32, subj)),
              (V(maxi), V(maxj)),
              NOT_BUILT);

PENDRIX_ENTRY(615, (I(maxi), I(maxj), I(nnz), IN(i32, subi), IN(i32, subj)),
              (V(maxi), V(maxj)),
              NOT_BUILT);

PENDRIX_ENTRY(616, (IN(f64, data), I(nrow), I(ncol), OUT(f64, newdata), I(pos), I(ld)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(617, (I(nrow), I(ncol), I(pos), OUT(i32, subi), OUT(i32, subj)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(618, (I(nrow), I(ncol), L(nnz), I(flag), IN(i32, subi_), IN(i32, subj_)),
              (B(flag)),
              NOT_BUILT);

PENDRIX_ENTRY(619, (I(count), IN(f64, val_)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(620, (I(count), OUT(i32, subi), IN(i32, subi_), OUT(i32, subj), IN(i32, subj_), OUT(f64, val), IN(f64, val_)),
              (V(count)),
              NOT_BUILT);

PENDRIX_ENTRY(621, (I(nrow), L(end), L(pos), OUT(i64, ptrb), IN(i32, subi)),
              (V(pos)),
              NOT_BUILT);

PENDRIX_ENTRY(622, (I(ncol), OUT(f64, r), IN(i32, subi), IN(i32, subj), IN(f64, val)),
              (),
              NOT_BUILT);

