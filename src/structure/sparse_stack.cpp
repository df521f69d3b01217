// Sparse stacking along an inner axis.  The operands' elements interleave in
// the result, so each gets its result linear index as a key, the keys are
// radix-sorted over the result's axes and the elements are copied in key
// order.
#include "module/entry.hpp"
#include "structure/counting_pass.hpp"
#include "structure/element_copy.hpp"

namespace pendrix::structure {
namespace {

// offset[i] = offset[i-1] + d1s[i-1]; offset[0] is the caller's.
void stack_offsets(Array<const int32_t> d1s, int32_t n, Array<int32_t> offset) {
    for (int32_t i = 1; i < n; ++i) offset[i] = wrap_add(offset[i - 1], d1s[i - 1]);
}

// The stacked-element list: per element of every operand, in operand order,
// its key (result linear index), its operand and its element number.
void stack_keys(Array<const int32_t> d1s, int32_t d2, Array<const int32_t> hassp, int32_t n,
                Array<const int32_t> nelem, Array<const int32_t> offset, int32_t rd1, Array<const int32_t> sp_base,
                int32_t xop_base, int32_t xel_base, int32_t xkey_base, Array<const int64_t> wi64,
                Array<int32_t> xi32, Array<int64_t> xi64) {
    const int64_t inner = d2;
    int32_t q0 = 0;
    for (int32_t k = 0; k < n; ++k) {
        if (nelem[k] < 1) continue;  // d1s and hassp may then be None
        const int64_t v = d1s[k];
        const bool sparse = hassp[k] != 0;
        for (int32_t j = 0; j < nelem[k]; ++j) {
            const int64_t lin = sparse ? wi64.at(sp_base[k], j) : int64_t(j);
            const int64_t a = trunc_div(lin, wrap_mul(inner, v));
            const int64_t b = trunc_rem(trunc_div(lin, inner), v);
            const int64_t c = trunc_rem(lin, inner);
            const int64_t row = wrap_add(wrap_add(wrap_mul(a, int64_t(rd1)), int64_t(offset[k])), b);
            const int64_t q = int64_t(q0) + j;
            xi64.at(xkey_base, q) = wrap_add(wrap_mul(row, inner), c);
            xi32.at(xop_base, q) = k;
            xi32.at(xel_base, q) = j;
        }
        q0 = wrap_add(q0, nelem[k]);
    }
}

// Radix sort of the list's entry numbers by key over the result's shape,
// last axis first; returns, through the bases, which area holds the order.
Status sort_keys(int32_t& xperm_base, Array<const int32_t> rshape, int32_t rnd, int32_t rnelem,
                 int32_t& xperm2_base, int32_t xkey_base, Array<int32_t> xi32, Array<const int64_t> xi64,
                 int32_t xptr_base) {
    ScratchArray<int64_t> stride(rnd);
    if (!stride.ok()) return Status::no_memory;
    if (rnd >= 1) stride[rnd - 1] = 1;  // a result has at least one axis; never write before the array
    for (int32_t g = rnd - 2; g >= 0; --g) stride[g] = wrap_mul(stride[g + 1], int64_t(rshape[g + 1]));
    identity_permutation(xi32, xperm_base, rnelem);
    for (int32_t g = rnd - 1; g >= 0; --g) {
        const int32_t h = rshape[g];
        const int64_t step = stride[g];
        permutation_pass(xi32, xptr_base, h, rnelem, xperm_base, xperm2_base,
                         [&](int32_t q) { return axis_digit(xi64.at(xkey_base, q), step, h); });
        swap_bases(xperm_base, xperm2_base);
    }
    return Status::ok;
}

// Copies the elements in key order into a fresh sparse result; the filler
// atom is written when hascode says the result carries code, while
// codeptr[0] follows rncodeatom.
void fill_sorted_stack(const OperandTable& table, Result& r, int32_t xperm_base, bool hascode, int32_t rncodeatom,
                       int32_t rnelem, int32_t xop_base, int32_t xel_base, int32_t xkey_base,
                       Array<const int32_t> wi32, Array<const int64_t> wi64, Array<const double> wf64,
                       Array<const int32_t> xi32, Array<const int64_t> xi64) {
    r.preset_pointers(rncodeatom > 0);
    for (int32_t i = 0; i < rnelem; ++i) {
        const int32_t q = xi32.at(xperm_base, i);
        const int32_t k = xi32.at(xop_base, q);
        copy_element(table.operand(k, wi32, wi64, wf64), r, xi32.at(xel_base, q), table.has_code(k), hascode);
        r.close(i, xi64.at(xkey_base, q));
    }
}

}  // namespace
}  // namespace pendrix::structure

using namespace pendrix::structure;

PENDRIX_ENTRY(418, (IN(i32, d1s), I(n), OUT(i32, offset)),
              (),
              stack_offsets(d1s, n, offset));

PENDRIX_ENTRY(427,
              (IN(i32, d1s), I(d2), IN(i32, hassp), I(n), IN(i32, nelem), IN(i32, offset), I(rd1), IN(i32, sp_base),
               I(xop_base), I(xel_base), I(xkey_base), IN(i64, wi64), OUT(i32, xi32), OUT(i64, xi64)),
              (),
              stack_keys(d1s, d2, hassp, n, nelem, offset, rd1, sp_base, xop_base, xel_base, xkey_base, wi64, xi32,
                         xi64));

PENDRIX_ENTRY(428,
              (I(xperm_base), INR(i32, ri32), I(rnd), I(rnelem), I(rshape_base), I(xperm2_base), I(xkey_base),
               OUTR(i32, xi32), IN(i64, xi64), I(xptr_base)),
              (V(xperm_base), V(xperm2_base)),
              return sort_keys(xperm_base, ri32.segment(rshape_base), rnd, rnelem, xperm2_base, xkey_base, xi32, xi64,
                               xptr_base));

PENDRIX_ENTRY(429,
              (IN(i32, cconst), IN(i32, code), IN(i32, codeptr), IN(i32, cof_base), I(xperm_base), IN(i32, ncodeatom),
               IN(i32, nidxs_base), I(hascode), IN(i32, ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base),
               I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rncodeatom), I(rnelem), I(rnidxs_base),
               I(rptr_base), I(rsp_base), I(xop_base), I(xel_base), I(xkey_base), IN(f64, wf64), IN(i32, wi32),
               IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                       rsp_base};
              fill_sorted_stack(OperandTable{ptr_base, nidxs_base, cof_base, codeptr, code, cconst, ncodeatom}, r,
                                xperm_base, hascode != 0, rncodeatom, rnelem, xop_base, xel_base, xkey_base, wi32,
                                wi64, wf64, xi32, xi64));
