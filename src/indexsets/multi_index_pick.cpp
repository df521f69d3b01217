// Picking elements of a dense index set by coordinates: building and checking
// multi-index tables, gathering, linear index of one row, last-two-axes swap.
#include "indexsets/multi_index.hpp"
#include "module/entry.hpp"

namespace pendrix::indexsets {
namespace {

// Row i of the table from entry i of each coordinate list, one list per column.
template <class... Lists>
void table_from_lists(const Matrix<int32_t>& midxs, const Array<const int32_t>& first, const Lists&... rest) {
    for (int64_t i = 0; i < first.size(); ++i) {
        midxs(i, 0) = first[i];
        int32_t j = 1;
        ((midxs(i, j++) = rest[i]), ...);
    }
}

// Sets `bad` for any entry outside [0, shape[0]).
int32_t list_check(const Array<const int32_t>& idxs, int32_t bad, const Array<const int32_t>& shape) {
    for (int64_t i = 0; i < idxs.size(); ++i)
        if (off_axis(idxs[i], shape[0])) bad = 1;
    return bad;
}

// idxs[i] = the native index of the element at row i of the table.
void gather(const Array<int64_t>& idxs, const Matrix<const int32_t>& midxs, const Array<const int64_t>& nativeidxs,
            int32_t nd, const Array<const int64_t>& strides) {
    for (int64_t i = 0; i < midxs.extent0; ++i) idxs[i] = nativeidxs[row_linear_index(midxs, i, nd, strides)];
}

// The block (outer, middle, inner) written as (outer, inner, middle) from
// position `count` on; returns the position after it.  Int32 index arithmetic.
int32_t swap_last_axes(int32_t middle, int32_t outer, int32_t inner, const Array<const int32_t>& nativeidxs,
                       int32_t count, const Array<int32_t>& permidxs) {
    for (int32_t i = 0; i < outer; ++i)
        for (int32_t j = 0; j < inner; ++j)
            for (int32_t k = 0; k < middle; ++k) {
                permidxs[count] = nativeidxs[wrap_add(wrap_mul(wrap_add(wrap_mul(i, middle), k), inner), j)];
                count = wrap_add(count, int32_t(1));
            }
    return count;
}

}  // namespace
}  // namespace pendrix::indexsets

using namespace pendrix::indexsets;

// The caller keeps outer * middle * inner below 2^31: the source positions are formed in int32.
PENDRIX_ENTRY(53, (I(middle), I(outer), I(inner), IN(i32, nativeidxs), I(count), OUT(i32, permidxs)), (V(count)),
              count = swap_last_axes(middle, outer, inner, nativeidxs, count, permidxs));

PENDRIX_ENTRY(165, (IN(i32, index), OUT2(i32, midx)), (),
              for (int64_t i = 0; i < index.size(); ++i) midx(0, i) = index[i]);

PENDRIX_ENTRY(166, (IN(i32, i0), IN(i32, i1), IN(i32, i2), OUT2(i32, midxs)), (), table_from_lists(midxs, i0, i1, i2));

PENDRIX_ENTRY(167, (IN(i32, i0), IN(i32, i1), OUT2(i32, midxs)), (), table_from_lists(midxs, i0, i1));

PENDRIX_ENTRY(168, (I(bad), IN2(i32, midxs), IN(i32, shape)), (B(bad)),
              bad = table_check(bad, midxs, midxs.extent0, midxs.extent1, shape));

PENDRIX_ENTRY(170, (OUT(i64, idxs), IN2(i32, midxs), IN(i64, nativeidxs), I(nd), IN(i64, strides)), (),
              gather(idxs, midxs, nativeidxs, nd, strides));

PENDRIX_ENTRY(171, (I(row), L(acc), IN2(i32, midxs), I(nd), IN(i64, strides)), (V(acc)),
              acc = wrap_add(acc, row_linear_index(midxs, row, nd, strides)));

PENDRIX_ENTRY(172, (I(row), L(acc), IN2(i32, midxs), I(nd), IN(i64, strides)), (V(acc)),
              acc = wrap_add(acc, row_linear_index(midxs, row, nd, strides)));

PENDRIX_ENTRY(173, (IN(i32, idxs), I(bad), IN(i32, shape)), (B(bad)), bad = list_check(idxs, bad, shape));
