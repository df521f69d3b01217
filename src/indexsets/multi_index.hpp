// Linear indexes of multi-index table rows: the sum over the columns j of
// entry(i, j) * stride[j], summed in int64 from column 0 upward.
#pragma once

#include <cstdint>

#include "module/entry.hpp"

namespace pendrix::indexsets {

// Each int32 entry widened to int64 and multiplied by its int64 stride.
// `strides` is anything indexable by column (an array or a scratch array).
template <class Strides>
inline int64_t row_linear_index(const Matrix<const int32_t>& table, int64_t row, int32_t nd, const Strides& strides) {
    int64_t lin = 0;
    for (int32_t j = 0; j < nd; ++j) lin = wrap_add(lin, wrap_mul(int64_t(table(row, j)), int64_t(strides[j])));
    return lin;
}

// Int32 strides, each product formed in int32 (the caller keeps it in range)
// and the sum in int64.
inline int64_t row_linear_index_i32(const Matrix<const int32_t>& table, int64_t row, int32_t nd,
                                    const Array<const int32_t>& strides) {
    int64_t lin = 0;
    for (int32_t j = 0; j < nd; ++j) lin = wrap_add(lin, int64_t(wrap_mul(table(row, j), strides[j])));
    return lin;
}

// A table entry outside [0, extent) of its axis.
inline bool off_axis(int32_t coordinate, int32_t extent) { return coordinate < 0 || coordinate >= extent; }

// Sets `bad` for any entry of the rows 0..rows-1, columns 0..columns-1 outside
// its axis of `shape`; every entry is examined.
inline int32_t table_check(int32_t bad, const Matrix<const int32_t>& table, int64_t rows, int32_t columns,
                           const Array<const int32_t>& shape) {
    for (int64_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
            if (off_axis(table(i, j), shape[j])) bad = 1;
    return bad;
}

}  // namespace pendrix::indexsets
