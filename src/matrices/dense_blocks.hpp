// Walks shared by the dense forms of bound matrices and of triplet lists.
#pragma once

#include <cstdint>

#include "module/entry.hpp"

namespace pendrix::matrices {

// Calls visit(i, j, p) for the cells of an nrow x ncol block in row-major order, p
// running on from `pos`; returns the advanced position (pos + nrow*ncol, wrapping,
// when both extents are positive, else pos).
template <class Visit>
inline int32_t row_major_walk(int32_t nrow, int32_t ncol, int32_t pos, Visit visit) {
    for (int32_t i = 0; i < nrow; ++i)
        for (int32_t j = 0; j < ncol; ++j) {
            visit(i, j, int64_t(pos));
            pos = wrap_add(pos, int32_t(1));
        }
    return pos;
}

// dense[ncol*subi[k] + subj[k]] = val[k] for k < len(subi), in order: of a repeated
// pair the last value stays, and cells not named keep what they held.
inline void scatter_to_dense(int32_t ncol, const Array<double>& dense, Array<const int32_t> subi,
                             Array<const int32_t> subj, Array<const double> val) {
    for (int64_t k = 0; k < subi.size(); ++k)
        dense[wrap_add(wrap_mul(int64_t(ncol), int64_t(subi[k])), int64_t(subj[k]))] = val[k];
}

}  // namespace pendrix::matrices
