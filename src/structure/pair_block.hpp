// The five-extent block (outer, n, middle, n, inner) of an axis pair: the
// dim record and its row-major strides.  The stride type S is the width the
// operation forms positions in: int64 for the symmetric part, int32 for the
// triangular part (whose keys and dense element numbers stay below 2^31).
#pragma once

#include <cstdint>

#include "module/entry.hpp"
#include "structure/counting_pass.hpp"

namespace pendrix::structure {

// How a position takes its inner coordinate: times stride[4], or as it is
// where the operation relies on stride[4] being 1 (stride[4] is not read).
enum class Inner : uint8_t { strided, unit };

template <class S>
struct PairBlock {
    Array<const int32_t> dim;
    Array<const S> stride;

    // i0*stride[0] + ... + i4*stride[4], products and sum in S.
    template <Inner inner = Inner::strided>
    S position(S i0, S i1, S i2, S i3, S i4) const {
        S p = wrap_mul(i0, stride[0]);
        p = wrap_add(p, wrap_mul(i1, stride[1]));
        p = wrap_add(p, wrap_mul(i2, stride[2]));
        p = wrap_add(p, wrap_mul(i3, stride[3]));
        if constexpr (inner == Inner::unit)
            return wrap_add(p, i4);
        else
            return wrap_add(p, wrap_mul(i4, stride[4]));
    }

    // Pair coordinate of a key on block axis k (1 or 3), in int64.
    int64_t coordinate(int64_t key, int k) const { return axis_digit(key, stride[k], dim[k]); }
};

}  // namespace pendrix::structure
