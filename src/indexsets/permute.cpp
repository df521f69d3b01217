// Transpose of a two-dimensional index set (sparse or dense) and axis
// permutation of a dense one, or the map from old to new linear indexes.
#include "indexsets/counting_sort.hpp"
#include "module/entry.hpp"

namespace pendrix::indexsets {
namespace {

// Sparse d0 x d1 transpose: a stable counting sort of the entries by column.
// Within a column the entries arrive in increasing row order, so the result
// pattern (c*d0 + r) comes out strictly ascending.
Status transpose_sparse(Array<int64_t> idxs, Array<const int64_t> nativeidxs, int64_t d0, int64_t d1, Array<int64_t> sp,
                        Array<const int64_t> sparsity) {
    ScratchArray<int32_t> slots(d1 + 1);
    if (!slots.ok()) return Status::no_memory;
    const AxisDigit column(1, d1);
    const int32_t m = int32_t(sparsity.size());
    counting_sort(
        slots.array(), d1, m, [](int64_t k) { return int32_t(k); }, [&](int32_t k) { return column(sparsity[k]); },
        [&](int32_t at, int32_t k) {
            const int64_t h = sparsity[k];
            idxs[at] = nativeidxs[k];
            sp[at] = wrap_add(wrap_mul(trunc_rem(h, d1), d0), trunc_div(h, d1));
        });
    return Status::ok;
}

void transpose_dense(Array<int64_t> idxs, Array<const int64_t> nativeidxs, int64_t d0, int64_t d1) {
    for (int64_t i = 0; i < d1; ++i)
        for (int64_t j = 0; j < d0; ++j) idxs[wrap_add(wrap_mul(i, d0), j)] = nativeidxs[wrap_add(wrap_mul(j, d1), i)];
}

Status transpose(Array<int64_t> idxs, Array<const int64_t> nativeidxs, Array<const int32_t> shape, Array<int64_t> sp,
                 Array<const int64_t> sparsity) {
    const int64_t d0 = shape[0], d1 = shape[1];
    if (sparsity.absent()) {
        transpose_dense(idxs, nativeidxs, d0, d1);
        return Status::ok;
    }
    return transpose_sparse(idxs, nativeidxs, d0, d1, sp, sparsity);
}

// Calls visit(i, g) for the elements i = 0..n-1 of a dense index set, g being
// the position of element i after the axis permutation: the digits of i over
// `shape` (last axis first) weighted by the permuted strides, all in int32.
// With nd <= 0 every element goes to position 0.
template <class Visit>
Status for_each_permuted(int32_t nd, int32_t n, Array<const int32_t> perm, Array<const int64_t> pstrides,
                         Array<const int32_t> shape, Visit visit) {
    ScratchArray<int32_t> digit(nd);
    if (!digit.ok()) return Status::no_memory;
    for (int32_t i = 0; i < n; ++i) {
        int32_t t = i;
        for (int32_t j = nd - 1; j >= 0; --j) {
            const int32_t e = shape[j];
            digit[j] = trunc_rem(t, e);
            t = trunc_div(t, e);
        }
        int32_t g = 0;
        for (int32_t k = 0; k < nd; ++k) g = wrap_add(g, wrap_mul(digit[perm[k]], int32_t(pstrides[k])));
        visit(i, g);
    }
    return Status::ok;
}

}  // namespace
}  // namespace pendrix::indexsets

using namespace pendrix::indexsets;

PENDRIX_ENTRY(164, (OUT(i64, idxs), IN(i64, nativeidxs), INR(i32, shape), OUT(i64, sp), IN(i64, sparsity)), (),
              return transpose(idxs, nativeidxs, shape, sp, sparsity));

// The caller keeps n, every stride and every position below 2^31: the digit split and positions are int32.
PENDRIX_ENTRY(202,
              (IN(i64, nativeidxs), I(nd), I(n), IN(i32, perm), IN(i64, pstrides), OUT(i64, residxs), IN(i32, shape)),
              (), return for_each_permuted(nd, n, perm, pstrides, shape, [&](int32_t i, int32_t g) {
                  residxs[g] = nativeidxs[i];
              }));

// The caller keeps n, every stride and every position below 2^31: the digit split and positions are int32.
PENDRIX_ENTRY(203, (I(nd), I(n), IN(i32, perm), IN(i64, pstrides), OUT(i64, ressp), IN(i32, shape)), (),
              return for_each_permuted(nd, n, perm, pstrides, shape, [&](int32_t i, int32_t g) { ressp[i] = g; }));
