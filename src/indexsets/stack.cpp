// Stacking index sets: rewriting placed pattern keys into keys of the stacked
// shape, and dense int32 lists from an object list on a new last axis.
//
// The stacked shape is (outer, total, inner); an operand of extent s on the
// stacking axis that starts at position p of it has the shape (outer, s,
// inner).  Stacking by linear offsets (the first axis) keeps the keys
// ascending; any other axis interleaves the operands, and the caller sorts.
#include "module/entry.hpp"

namespace pendrix::indexsets {
namespace {

// Key m of the operand as a key of the stacked shape.
int64_t stacked_key(int64_t m, int64_t inner, int64_t s, int64_t p, int64_t total) {
    const int64_t row = trunc_div(m, inner);
    const int64_t outer = trunc_div(m, wrap_mul(s, inner));
    const int64_t axis = wrap_add(wrap_add(trunc_rem(row, s), p), wrap_mul(total, outer));
    return wrap_add(trunc_rem(m, inner), wrap_mul(inner, axis));
}

void shift_keys(Array<int64_t> keys, int32_t pos, int32_t n, int64_t offset) {
    for (int64_t q = pos; q < int64_t(pos) + n; ++q) keys[q] = wrap_add(keys[q], offset);
}

void restack_keys(Array<int64_t> keys, int32_t pos, int32_t n, int64_t inner, int64_t s, int64_t p, int64_t total) {
    for (int64_t q = pos; q < int64_t(pos) + n; ++q) keys[q] = stacked_key(keys[q], inner, s, p, total);
}

int32_t shift_operand(int32_t opnum, int32_t pos, int64_t lin_offset, Array<const int32_t> numnz, Array<int64_t> rsp) {
    const int32_t c = numnz[opnum];
    shift_keys(rsp, pos, c, lin_offset);
    return wrap_add(pos, c);
}

int32_t stack_all_on_axis(int32_t total, int32_t inner, int32_t pos, int32_t nop, Array<const int32_t> numnz,
                          Array<const int32_t> offset, Array<int64_t> rsp, Array<const int32_t> sdims) {
    for (int32_t f = 0; f < nop; ++f) {
        const int32_t c = numnz[f];
        if (c <= 0) continue;
        restack_keys(rsp, pos, c, inner, sdims[f], offset[f], total);
        pos = wrap_add(pos, c);
    }
    return pos;
}

// One operand, by axis position or by linear offset; returns the offset for
// the next operand, advanced also when the operand stores nothing.
int64_t stack_one(bool bydim, int64_t inner, int32_t total, Array<const int32_t> dimsizes, int32_t opnum,
                  Array<const int64_t> itemsizes, int32_t n, int32_t pos, int64_t acc, Array<int64_t> sp) {
    if (bydim) {
        const int32_t s = dimsizes[opnum];
        restack_keys(sp, pos, n, inner, s, acc, total);
        return wrap_add(acc, int64_t(s));
    }
    shift_keys(sp, pos, n, acc);
    return wrap_add(acc, itemsizes[opnum]);
}

// nativeidxs[i*nlist + j] = item j at entry i, over the N elements of
// `resshape` (one element without axes).
void stack_lists_last_axis(int32_t nlist, Array<int32_t> nativeidxs, int32_t nd, ObjectList nidxlist,
                           Array<const int32_t> resshape) {
    int32_t elements = 1;
    for (int32_t k = 0; k < nd; ++k) elements = wrap_mul(elements, resshape[k]);
    for (int32_t i = 0; i < elements; ++i) {
        const int32_t row = wrap_mul(i, nlist);
        for (int32_t j = 0; j < nlist; ++j) nativeidxs[wrap_add(row, j)] = nidxlist[j][i];
    }
}

}  // namespace
}  // namespace pendrix::indexsets

using namespace pendrix::indexsets;

PENDRIX_ENTRY(229, (I(opnum), I(pos), L(lin_offset), INR(i32, numnz), OUT(i64, rsp)), (V(pos)),
              pos = shift_operand(opnum, pos, lin_offset, numnz, rsp));

PENDRIX_ENTRY(232, (I(total), I(inner), I(pos), I(nop), IN(i32, numnz), IN(i32, offset), OUT(i64, rsp), IN(i32, sdims)),
              (V(pos)), pos = stack_all_on_axis(total, inner, pos, nop, numnz, offset, rsp, sdims));

PENDRIX_ENTRY(250, (I(nlist), OUT(i32, nativeidxs), I(nd), LIST(nidxlist), IN(i32, resshape)), (),
              stack_lists_last_axis(nlist, nativeidxs, nd, nidxlist, resshape));

PENDRIX_ENTRY(290,
              (I(bydim), L(inner), I(total), IN_IF(i32, dimsizes, bydim, ne, 0), I(opnum),
               IN_IF(i64, itemsizes, bydim, eq, 0), I(n), I(pos), L(acc), OUT(i64, sp)),
              (V(acc)), acc = stack_one(bydim != 0, inner, total, dimsizes, opnum, itemsizes, n, pos, acc, sp));
