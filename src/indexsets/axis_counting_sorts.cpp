// Steps of the axis-wise radix sort of a sparsity pattern or multi-index table:
// identity, clear, count, prefix and scatter of stable counting sorts.  The
// caller runs one pass per axis, last axis first, between two permutation
// areas whose roles it exchanges after each pass.
#include "indexsets/counting_sort.hpp"
#include "indexsets/multi_index.hpp"
#include "module/entry.hpp"

namespace pendrix::indexsets {
namespace {

// The pattern's coordinate on `axis`, with the divisions set up once per call.
AxisDigit pattern_digit(int32_t axis, const Array<const int32_t>& shape, const Array<const int64_t>& strides) {
    return AxisDigit(strides[axis], shape[axis]);
}

void clear_axis(int32_t axis, const Array<int32_t>& ptr, const Array<const int32_t>& shape) {
    clear_buckets(ptr, shape[axis]);
}

void prefix_axis(int32_t axis, const Array<int32_t>& ptr, const Array<const int32_t>& shape) {
    prefix_buckets(ptr, shape[axis]);
}

// Count step: the digit of every entry, in pattern order.
void count_axis(int32_t axis, Array<int32_t> ptr, int32_t n, const Array<const int32_t>& shape, Array<const int64_t> sp,
                const Array<const int64_t>& strides) {
    if (n <= 0) return;
    const AxisDigit digit = pattern_digit(axis, shape, strides);
    count_keys(ptr, n, [=](int64_t i) { return digit(sp[i]); });
}

// Scatter step: the entries in the order of `from`, each written to `to` at
// its digit's cursor.
void scatter_axis(int32_t axis, const Array<const int32_t>& from, const Array<int32_t>& to, const Array<int32_t>& ptr,
                  int32_t n, const Array<const int32_t>& shape, Array<const int64_t> sp,
                  const Array<const int64_t>& strides) {
    if (n <= 0) return;
    const AxisDigit digit = pattern_digit(axis, shape, strides);
    scatter_permutation(ptr, n, from, to, [=](int64_t e) { return digit(sp[e]); });
}

// One whole pass over a table: pass p sorts by column nd-1-p.
void table_pass(const Array<const int32_t>& from, int32_t pass, const Matrix<const int32_t>& midxs, int32_t n,
                int32_t nd, const Array<int32_t>& ptr, const Array<const int32_t>& shape, const Array<int32_t>& to) {
    const int64_t v = wrap_sub(wrap_sub(nd, int32_t(1)), pass);
    const int32_t nbucket = shape[v];
    clear_buckets(ptr, nbucket);
    count_keys(ptr, n, [&](int64_t i) { return midxs(i, v); });
    prefix_buckets(ptr, nbucket);
    scatter_permutation(ptr, n, from, to, [=](int64_t e) { return midxs(e, v); });
}

// The linear indexes of the table's rows in the sorted order; each
// coordinate-times-stride product is an int32 one.
void sorted_table_pattern(const Array<const int32_t>& order, const Matrix<const int32_t>& midxs, int32_t n, int32_t nd,
                          const Array<int64_t>& sparsity, const Array<const int32_t>& strides) {
    for (int32_t i = 0; i < n; ++i) sparsity[i] = row_linear_index_i32(midxs, order[i], nd, strides);
}

}  // namespace
}  // namespace pendrix::indexsets

using namespace pendrix::indexsets;

PENDRIX_ENTRY(60, (OUT(i32, curperm), I(n)), (), identity(curperm, n));

PENDRIX_ENTRY(61,
              (IN(i32, curperm), I(pass), IN2(i32, midxs), I(n), I(nd), OUTR(i32, ptr), INR(i32, shape),
               OUT(i32, tgtperm)),
              (), table_pass(curperm, pass, midxs, n, nd, ptr, shape, tgtperm));

// The caller keeps each coordinate * stride below 2^31: the products are formed in int32, the sum in int64.
PENDRIX_ENTRY(62, (IN(i32, curperm), IN2(i32, midxs), I(n), I(nd), OUT(i64, sparsity), IN(i32, strides)), (),
              sorted_table_pattern(curperm, midxs, n, nd, sparsity, strides));

PENDRIX_ENTRY(213, (OUT(i32, curperm), I(n)), (), identity(curperm, n));

PENDRIX_ENTRY(214, (I(axis), OUTR(i32, ptr), INR(i32, rshape)), (), clear_axis(axis, ptr, rshape));

PENDRIX_ENTRY(215, (I(axis), OUT(i32, ptr), I(n), IN(i32, rshape), IN(i64, rsp), IN(i64, s)), (),
              count_axis(axis, ptr, n, rshape, rsp, s));

PENDRIX_ENTRY(216, (I(axis), OUT(i32, ptr), INR(i32, rshape)), (), prefix_axis(axis, ptr, rshape));

PENDRIX_ENTRY(217,
              (IN(i32, curperm), I(axis), OUT(i32, ptr), I(n), IN(i32, rshape), IN(i64, rsp), IN(i64, s),
               OUT(i32, tgtperm)),
              (), scatter_axis(axis, curperm, tgtperm, ptr, n, rshape, rsp, s));

PENDRIX_ENTRY(231, (OUT(i32, curperm), I(n)), (), identity(curperm, n));

PENDRIX_ENTRY(235, (I(axis), OUTR(i32, ptr), INR(i32, rshape)), (), clear_axis(axis, ptr, rshape));

PENDRIX_ENTRY(236, (I(axis), OUT(i32, ptr), I(n), IN(i32, rshape), IN(i64, rsp), IN(i64, s)), (),
              count_axis(axis, ptr, n, rshape, rsp, s));

PENDRIX_ENTRY(237, (I(axis), OUT(i32, ptr), INR(i32, rshape)), (), prefix_axis(axis, ptr, rshape));

PENDRIX_ENTRY(238,
              (IN(i32, curperm), I(axis), OUT(i32, ptr), I(n), IN(i32, rshape), IN(i64, rsp), IN(i64, s),
               OUT(i32, tgtperm)),
              (), scatter_axis(axis, curperm, tgtperm, ptr, n, rshape, rsp, s));

PENDRIX_ENTRY(293, (OUT(i32, perm), I(n)), (), identity(perm, n));

PENDRIX_ENTRY(294, (I(nbucket), OUT_IF(i32, ptr, nbucket, ge, 0)), (), clear_buckets(ptr, nbucket));

PENDRIX_ENTRY(295, (I(axis), OUT(i32, ptr), I(n), IN(i32, rshape), IN(i64, rstrides), IN(i64, sp)), (),
              count_axis(axis, ptr, n, rshape, sp, rstrides));

PENDRIX_ENTRY(296, (I(nbucket), OUT(i32, ptr)), (), prefix_buckets(ptr, nbucket));

PENDRIX_ENTRY(297,
              (I(axis), IN(i32, perm), OUT(i32, perm2), OUT(i32, ptr), I(n), IN(i32, rshape), IN(i64, rstrides),
               IN(i64, sp)),
              (), scatter_axis(axis, perm, perm2, ptr, n, rshape, sp, rstrides));
