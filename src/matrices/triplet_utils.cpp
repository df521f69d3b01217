// Small loops that prepare user-given matrices in triplet form: dense conversions, block
// patterns, index maxima and range checks, zero dropping, row pointers, column-major copies.
#include <cmath>

#include "matrices/dense_blocks.hpp"
#include "module/entry.hpp"

namespace pendrix::matrices {
namespace {

using Ix = Array<const int32_t>;

// Every cell of a dense block as a triplet, zeros included; without `data` only the
// pattern is written.
int32_t block_triplets(Matrix<const double> data, int32_t nrow, int32_t ncol, int32_t pos,
                       const Array<int32_t>& subi, const Array<int32_t>& subj, const Array<double>& val,
                       bool values) {
    return row_major_walk(nrow, ncol, pos, [&](int32_t i, int32_t j, int64_t p) {
        subi[p] = i;
        subj[p] = j;
        if (values) val[p] = data(i, j);
    });
}

// msubi[k] names a diagonal cell of a square block placed at (rowoff, coloff).
void diagonal_block(int64_t nnz, int64_t pos, Ix msubi, int32_t rowoff, int32_t coloff, const Array<int32_t>& subi,
                    const Array<int32_t>& subj) {
    for (int64_t k = 0; k < nnz; ++k) {
        const int64_t p = wrap_add(pos, k);
        subi[p] = wrap_add(msubi[k], rowoff);
        subj[p] = wrap_add(msubi[k], coloff);
    }
}

void largest_indexes(int32_t& maxi, int32_t& maxj, int32_t nnz, Ix subi, Ix subj) {
    for (int32_t k = 0; k < nnz; ++k) {
        if (subi[k] > maxi) maxi = subi[k];
        if (subj[k] > maxj) maxj = subj[k];
    }
}

bool outside(int32_t x, int32_t n) { return x < 0 || x >= n; }

void check_ranges(int32_t nrow, int32_t ncol, int64_t nnz, int32_t& flag, Ix subi, Ix subj) {
    for (int64_t k = 0; k < nnz; ++k)
        if (outside(subi[k], nrow) || outside(subj[k], ncol)) flag = 1;
}

// A value kept by the zero drop: neither 0.0 nor -0.0, and a NaN counts as zero.
bool kept(double v) { return v != 0.0 && !std::isnan(v); }

int32_t count_kept(int32_t count, Array<const double> val) {
    for (int64_t k = 0; k < val.size(); ++k)
        if (kept(val[k])) count = wrap_add(count, int32_t(1));
    return count;
}

int32_t drop_zeros(int32_t count, const Array<int32_t>& subi, Ix subi_, const Array<int32_t>& subj, Ix subj_,
                   const Array<double>& val, Array<const double> val_) {
    for (int64_t k = 0; k < val_.size(); ++k) {
        if (!kept(val_[k])) continue;
        subi[count] = subi_[k];
        subj[count] = subj_[k];
        val[count] = val_[k];
        count = wrap_add(count, int32_t(1));
    }
    return count;
}

// Row j starts where the walk stands; the walk then consumes the entries of row j.
// An entry out of order or outside [0, nrow) is never consumed, and every later row
// starts at it.
int64_t row_starts(int32_t nrow, int64_t end, int64_t pos, const Array<int64_t>& ptrb, Ix subi) {
    for (int32_t j = 0; j < nrow; ++j) {
        ptrb[j] = pos;
        while (pos < end && subi[pos] == j) ++pos;
    }
    return pos;
}

int32_t to_column_major(Array<const double> data, int32_t nrow, int32_t ncol, const Array<double>& newdata,
                        int32_t pos, int32_t ld) {
    for (int32_t i = 0; i < nrow; ++i)
        for (int32_t j = 0; j < ncol; ++j)
            newdata[int64_t(i) + int64_t(j) * ld] = data[int64_t(pos) + int64_t(i) * ncol + j];
    return nrow > 0 && ncol > 0 ? wrap_add(pos, wrap_mul(nrow, ncol)) : pos;
}

}  // namespace
}  // namespace pendrix::matrices

using namespace pendrix::matrices;

PENDRIX_ENTRY(610,
              (L(nnz), L(pos), IN(i32, msubi), I(rowoff), I(coloff), OUT(i32, subi), OUT(i32, subj)),
              (),
              diagonal_block(nnz, pos, msubi, rowoff, coloff, subi, subj));

PENDRIX_ENTRY(613,
              (IN2(f64, data), I(nrow), I(ncol), I(pos), OUT(i32, subi), OUT(i32, subj), OUT(f64, val)),
              (V(pos)),
              pos = block_triplets(data, nrow, ncol, pos, subi, subj, val, true));

PENDRIX_ENTRY(614, (I(maxi), I(maxj), I(nnz), IN(i32, subi), IN(i32, subj)),
              (V(maxi), V(maxj)),
              largest_indexes(maxi, maxj, nnz, subi, subj));

PENDRIX_ENTRY(615, (I(maxi), I(maxj), I(nnz), IN(i32, subi), IN(i32, subj)),
              (V(maxi), V(maxj)),
              largest_indexes(maxi, maxj, nnz, subi, subj));

PENDRIX_ENTRY(616, (IN(f64, data), I(nrow), I(ncol), OUT(f64, newdata), I(pos), I(ld)),
              (V(pos)),
              pos = to_column_major(data, nrow, ncol, newdata, pos, ld));

PENDRIX_ENTRY(617, (I(nrow), I(ncol), I(pos), OUT(i32, subi), OUT(i32, subj)),
              (V(pos)),
              pos = block_triplets({}, nrow, ncol, pos, subi, subj, {}, false));

PENDRIX_ENTRY(618, (I(nrow), I(ncol), L(nnz), I(flag), IN(i32, subi_), IN(i32, subj_)),
              (B(flag)),
              check_ranges(nrow, ncol, nnz, flag, subi_, subj_));

PENDRIX_ENTRY(619, (I(count), IN(f64, val_)),
              (V(count)),
              count = count_kept(count, val_));

PENDRIX_ENTRY(620,
              (I(count), OUT(i32, subi), IN(i32, subi_), OUT(i32, subj), IN(i32, subj_),
               OUT(f64, val), IN(f64, val_)),
              (V(count)),
              count = drop_zeros(count, subi, subi_, subj, subj_, val, val_));

PENDRIX_ENTRY(621, (I(nrow), L(end), L(pos), OUT(i64, ptrb), IN(i32, subi)),
              (V(pos)),
              pos = row_starts(nrow, end, pos, ptrb, subi));

PENDRIX_ENTRY(622, (I(ncol), OUT(f64, r), IN(i32, subi), IN(i32, subj), IN(f64, val)),
              (),
              scatter_to_dense(ncol, r, subi, subj, val));
