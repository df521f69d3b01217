// Affine rows: an affine expression in plain arrays, one run of (native index, coefficient)
// entries and one constant per stored element; here the check of a caller-given one.
#include "matrices/order_tests.hpp"
#include "module/entry.hpp"

namespace pendrix::matrices {
namespace {

bool extents_non_negative(Array<const int32_t> shape) {
    for (int64_t k = 0; k < shape.size(); ++k)
        if (shape[k] < 0) return false;
    return true;
}

// The keys of `nelem` rows: strictly increasing and inside [0, size).
bool keys_valid(Array<const int64_t> inst, int32_t nelem, int64_t size) {
    return inst[0] >= 0 && inst[int64_t(nelem) - 1] < size && strictly_increases(inst, int64_t(nelem) - 1);
}

// The shape and pointer flags only ever clear; the key flag is replaced by a fresh
// verdict whenever keys are given.
void check_affine_rows(Array<const int64_t> inst, int32_t& instok, int32_t nelem, Array<const int64_t> ptrb,
                       int32_t& ptrbok, int32_t& shapeok, int64_t size, Array<const int32_t> shape) {
    if (!shape.absent()) keep_if(shapeok, [&] { return extents_non_negative(shape); });
    if (nelem > 0) keep_if(ptrbok, [&] { return never_decreases(ptrb, nelem); });
    if (inst.size() > 0) instok = keys_valid(inst, nelem, size) ? 1 : 0;
}

}  // namespace
}  // namespace pendrix::matrices

using namespace pendrix::matrices;

PENDRIX_ENTRY(559,
              (IN(i64, inst), I(instok), I(nelem), IN(i64, ptrb), I(ptrbok), I(shapeok), L(size),
               IN(i32, thisshape)),
              (B(instok), B(ptrbok), B(shapeok)),
              check_affine_rows(inst, instok, nelem, ptrb, ptrbok, shapeok, size, thisshape));
