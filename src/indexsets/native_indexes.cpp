// Checks of sparsity patterns and multi-index tables, linearisation of tables
// into patterns, and index lists written into a table's first column or row.
#include "indexsets/multi_index.hpp"
#include "module/entry.hpp"

namespace pendrix::indexsets {
namespace {

// Clears `ok` on any pair of neighbours that is not strictly increasing.
int32_t strictly_increasing(int32_t ok, const Array<const int64_t>& sp) {
    for (int64_t k = 1; k < sp.size(); ++k) ok = ok != 0 && sp[k - 1] < sp[k];
    return ok;
}

// Sets `bad` for any entry outside [0, bound).
int32_t range_check(int32_t bad, const Array<const int64_t>& idxs, int64_t bound) {
    for (int64_t k = 0; k < idxs.size(); ++k)
        if (idxs[k] < 0 || idxs[k] >= bound) bad = 1;
    return bad;
}

// Linearises the rows of `table` (its own column count) while they pass the
// bounds test; the first failing row and every row after it stay unwritten.
int32_t checked_linearise(int32_t bad, int32_t n, const Array<const int32_t>& shape, const Matrix<const int32_t>& table,
                          const Array<int64_t>& out, const Array<const int32_t>& strides) {
    const int32_t columns = table.extent1;
    for (int32_t i = 0; i < n && bad == 0; ++i) {
        for (int32_t j = 0; j < columns && bad == 0; ++j) bad = off_axis(table(i, j), shape[j]);
        if (bad == 0) out[i] = row_linear_index_i32(table, i, columns, strides);
    }
    return bad;
}

// out[i] = (accumulate ? out[i] : 0) + the linear index of row i, i < rows.
void linearise(bool accumulate, int64_t rows, int32_t nd, const Array<int64_t>& out, const Matrix<const int32_t>& table,
               const Array<const int64_t>& strides) {
    for (int64_t i = 0; i < rows; ++i) {
        const int64_t lin = row_linear_index(table, i, nd, strides);
        out[i] = accumulate ? wrap_add(out[i], lin) : lin;
    }
}

// Linearises the table's rows with the row-major strides of `shape`, computed
// here.  Without axes there is no stride to compute and every row is 0.
Status linearise_by_shape(const Matrix<const int32_t>& idxs, int32_t nd, const Array<const int32_t>& shape,
                          const Array<int64_t>& out) {
    const int64_t rows = idxs.extent0;
    if (nd <= 0) {
        for (int64_t i = 0; i < rows; ++i) out[i] = 0;
        return Status::ok;
    }
    ScratchArray<int64_t> stride(nd);
    if (!stride.ok()) return Status::no_memory;
    stride[nd - 1] = 1;
    for (int32_t k = nd - 2; k >= 0; --k) stride[k] = wrap_mul(int64_t(shape[k + 1]), stride[k + 1]);
    for (int64_t i = 0; i < rows; ++i) out[i] = row_linear_index(idxs, i, nd, stride);
    return Status::ok;
}

}  // namespace
}  // namespace pendrix::indexsets

using namespace pendrix::indexsets;

PENDRIX_ENTRY(42, (I(ok), IN(i64, sp)), (B(ok)), ok = strictly_increasing(ok, sp));

// The caller keeps every row's linear index within int64: the sum of coordinate * stride is formed in int64.
PENDRIX_ENTRY(44, (I(nd), I(nnz), OUT(i64, sp), IN2(i32, sparsity), IN(i64, strides)), (),
              linearise(false, nnz, nd, sp, sparsity, strides));

// The caller keeps each coordinate * stride below 2^31: the products are formed in int32, the sum in int64.
PENDRIX_ENTRY(58, (I(bad), I(n), IN(i32, shape), IN2(i32, sp), OUT(i64, sparsity), IN(i32, strides)), (B(bad)),
              bad = checked_linearise(bad, n, shape, sp, sparsity, strides));

PENDRIX_ENTRY(317, (OUT2(i32, idxs), IN(i32, indexes)), (),
              for (int64_t k = 0; k < indexes.size(); ++k) idxs(k, 0) = indexes[k]);

PENDRIX_ENTRY(318, (OUT2(i32, idxs), IN(i32, indexes)), (),
              for (int64_t k = 0; k < indexes.size(); ++k) idxs(0, k) = indexes[k]);

PENDRIX_ENTRY(391, (I(bad), IN(i64, sparsity), L(bound)), (B(bad)), bad = range_check(bad, sparsity, bound));

PENDRIX_ENTRY(392, (IN2(i32, idxs), I(nd), IN(i32, shape), I(bad)), (B(bad)),
              bad = table_check(bad, idxs, idxs.extent0, nd, shape));

// The caller keeps every row's linear index within int64: the sum of coordinate * stride is formed in int64.
PENDRIX_ENTRY(393, (IN2(i32, idxs), I(nd), IN(i32, shape), OUT(i64, this_idxs)), (),
              return linearise_by_shape(idxs, nd, shape, this_idxs));

PENDRIX_ENTRY(394, (IN(i64, idxs), L(bound), I(bad)), (B(bad)), bad = range_check(bad, idxs, bound));

// The caller keeps every row's linear index within int64: the sum of coordinate * stride is formed in int64.
PENDRIX_ENTRY(436, (I(nd), OUT(i64, res), IN(i64, s), IN2(i32, vsub)), (),
              linearise(true, vsub.extent0, nd, res, vsub, s));

// The caller keeps every row's linear index within int64: the sum of coordinate * stride is formed in int64.
PENDRIX_ENTRY(562, (I(n), I(nd), IN(i64, s), OUT(i64, sp), IN2(i32, sparsity)), (),
              linearise(true, n, nd, sp, sparsity, s));

// The caller keeps every row's linear index within int64: the sum of coordinate * stride is formed in int64.
PENDRIX_ENTRY(564, (I(n), I(nd), IN(i64, s), OUT(i64, sp), IN2(i32, sparsity)), (),
              linearise(true, n, nd, sp, sparsity, s));
