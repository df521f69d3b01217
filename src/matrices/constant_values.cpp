// A constant's values as one flat double array in element order (dense, or at a sparsity
// pattern), fills with one value, and scaled copies of low-rank factors.
#include "module/entry.hpp"

namespace pendrix::matrices {
namespace {

// Cell (i, j) lands at i*cols + j, so with shape (2, 3) cell (1, 2) goes to vals[5].
void dense_values(Array<const int32_t> shape, const Array<double>& vals, Matrix<const double> values2) {
    const int32_t rows = shape[0];
    // Without rows, shape[1] is never read and vals stays untouched.
    if (rows <= 0) return;
    const int32_t cols = shape[1];
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < cols; ++j) vals[int64_t(i) * cols + j] = values2(i, j);
}

// values2 at the linear indexes of `sp` in a shape of shape[1] columns.
void values_at_pattern(Array<const int32_t> shape, Array<const int64_t> sp, const Array<double>& vals,
                       Matrix<const double> values2) {
    // An empty pattern returns before shape[1] is read.
    if (sp.size() == 0) return;
    const int64_t cols = shape[1];
    // With 3 columns, linear index 7 splits into row 2 and column 1.
    for (int64_t k = 0; k < sp.size(); ++k) vals[k] = values2(trunc_div(sp[k], cols), trunc_rem(sp[k], cols));
}

// Here values is already flat, so sp indexes it directly and no shape is needed; sp must hold at
// least n entries.
void flat_values_at_pattern(const Array<double>& cvals, int64_t n, Array<const int64_t> sp,
                            Array<const double> values) {
    for (int64_t k = 0; k < n; ++k) cvals[k] = values[sp[k]];
}

// A zero or negative nnz writes nothing.
void fill(int64_t nnz, const Array<double>& vals, double value) {
    for (int64_t k = 0; k < nnz; ++k) vals[k] = value;
}

// A zero scale does not clear infinities or NaNs; both give NaN.
void scaled_copy(const Array<double>& out, double scale, int32_t nnz, Array<const double> in) {
    for (int32_t k = 0; k < nnz; ++k) out[k] = scale * in[k];
}

}  // namespace
}  // namespace pendrix::matrices

using namespace pendrix::matrices;

PENDRIX_ENTRY(313, (INR(i32, shape), OUT(f64, vals), IN2(f64, values2)),
              (),
              dense_values(shape, vals, values2));

PENDRIX_ENTRY(314, (IN(i32, shape), IN(i64, sp), OUT(f64, vals), IN2(f64, values2)),
              (),
              values_at_pattern(shape, sp, vals, values2));

// Only the length of nidxs is used; it sets how many entries are gathered.
PENDRIX_ENTRY(315, (OUT(f64, cvals), IN(i32, nidxs), IN(i64, sp), IN(f64, values)),
              (),
              flat_values_at_pattern(cvals, nidxs.size(), sp, values));

PENDRIX_ENTRY(316, (L(nnz), OUT(f64, vals), D(value)),
              (),
              fill(nnz, vals, value));

PENDRIX_ENTRY(593, (OUT(f64, new_uval), D(scale), I(nnz), IN(f64, uval)),
              (),
              scaled_copy(new_uval, scale, nnz, uval));

// Scaling both factors, here and through entry 593, multiplies their product by both scales: 2 and
// 3 give 6.
PENDRIX_ENTRY(594, (OUT(f64, new_vval), D(scale), I(nnz), IN(f64, vval)),
              (),
              scaled_copy(new_vval, scale, nnz, vval));
