// Transposed order of a sparse axis pair: each element's key with the pair's
// block coordinates swapped, and the element numbers sorted by those keys,
// which the symmetric part merges against.
#include "module/entry.hpp"
#include "structure/counting_pass.hpp"

namespace pendrix::structure {
namespace {

void transposed_keys(Array<const int32_t> dim, int32_t nelem, Array<const int64_t> sp, Array<const int64_t> stride,
                     Array<int64_t> xsp) {
    for (int32_t e = 0; e < nelem; ++e) {
        const int64_t key = sp[e];
        int64_t c[5];
        for (int a = 0; a < 5; ++a) c[a] = axis_digit(key, stride[a], dim[a]);
        int64_t t = wrap_mul(c[0], stride[0]);
        t = wrap_add(t, wrap_mul(c[3], stride[1]));
        t = wrap_add(t, wrap_mul(c[2], stride[2]));
        t = wrap_add(t, wrap_mul(c[1], stride[3]));
        xsp[e] = wrap_add(t, wrap_mul(c[4], stride[4]));
    }
}

// Four stable counting passes on the block axes sortidx[0..3], least
// significant first, each on the operand keys' digit; a pass on an axis of
// extent below 2 would change nothing and is skipped without a swap.
void sort_transposed(int32_t& xperm_base, Array<const int32_t> dim, int32_t nelem, Array<const int32_t> sortidx,
                     Array<const int64_t> sp, Array<const int64_t> stride, int32_t& xperm2_base,
                     Array<int32_t> xi32, int32_t xptr_base) {
    for (int p = 0; p < 4; ++p) {
        const int32_t a = sortidx[p];
        const int32_t g = dim[a];
        if (g < 2) continue;
        const int64_t step = stride[a];
        permutation_pass(xi32, xptr_base, g, nelem, xperm_base, xperm2_base,
                         [&](int32_t id) { return axis_digit(sp[id], step, g); });
        swap_bases(xperm_base, xperm2_base);
    }
}

}  // namespace
}  // namespace pendrix::structure

using namespace pendrix::structure;

PENDRIX_ENTRY(548, (I(xperm_base), I(nelem), OUT(i32, xi32)),
              (),
              identity_permutation(xi32, xperm_base, nelem));

PENDRIX_ENTRY(549,
              (I(xperm_base), INR(i32, dim), I(nelem), INR(i32, sortidx), I(sp_base), IN(i64, stride), I(xperm2_base),
               IN(i64, wi64), OUT(i32, xi32), I(xptr_base)),
              (V(xperm_base), V(xperm2_base)),
              sort_transposed(xperm_base, dim, nelem, sortidx, wi64.segment(sp_base), stride, xperm2_base, xi32,
                              xptr_base));

PENDRIX_ENTRY(550, (IN(i32, dim), I(nelem), I(sp_base), IN(i64, stride), IN(i64, wi64), OUT(i64, xi64), I(xsp_base)),
              (),
              transposed_keys(dim, nelem, wi64.segment(sp_base), stride, xi64.segment(xsp_base)));
