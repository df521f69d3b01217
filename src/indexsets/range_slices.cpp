// Range slices of index sets with int32 native indexes, and copies of a
// pattern or an int32 list into a larger list at an offset.
//
// A box is astart[k] <= x[k] < astop[k] on every axis k < nd (every element
// lies in a box without axes).  The operand's element count is the length of
// `nidxs`; results keep the operand's order, so result patterns stay ascending.
#include "module/entry.hpp"

namespace pendrix::indexsets {
namespace {

struct RangeBox {
    Array<const int32_t> astart, astop;
    int32_t nd;
    Array<const int32_t> shape;
    Array<const int64_t> stride;
};

// Coordinates of the linear index v, (v / stride[k]) % shape[k], into `index`;
// true when they lie in the box.
bool coordinates_in_box(int64_t v, const RangeBox& box, Array<int32_t> index) {
    for (int32_t k = 0; k < box.nd; ++k)
        index[k] = int32_t(trunc_rem(trunc_div(v, box.stride[k]), int64_t(box.shape[k])));
    for (int32_t k = 0; k < box.nd; ++k)
        if (index[k] < box.astart[k] || index[k] >= box.astop[k]) return false;
    return true;
}

int32_t dense_range_box(const RangeBox& box, Array<int32_t> index, int32_t count, Array<const int32_t> nidxs,
                        Array<int32_t> rnidxs) {
    const int32_t m = int32_t(nidxs.size());
    for (int32_t i = 0; i < m; ++i) {
        if (!coordinates_in_box(i, box, index)) continue;
        rnidxs[count] = nidxs[i];
        count = wrap_add(count, int32_t(1));
    }
    return count;
}

int32_t count_range_box(const RangeBox& box, int32_t count, Array<int32_t> index, Array<const int32_t> nidxs,
                        Array<const int64_t> sp) {
    const int32_t m = int32_t(nidxs.size());
    for (int32_t i = 0; i < m; ++i)
        if (coordinates_in_box(sp[i], box, index)) count = wrap_add(count, int32_t(1));
    return count;
}

int32_t fill_range_box(const RangeBox& box, Array<int32_t> index, int32_t count, Array<const int32_t> nidxs,
                       Array<int32_t> rnidxs, Array<int64_t> rsp, Array<const int64_t> rstride,
                       Array<const int64_t> sp) {
    const int32_t m = int32_t(nidxs.size());
    for (int32_t i = 0; i < m; ++i) {
        if (!coordinates_in_box(sp[i], box, index)) continue;
        int64_t at = 0;
        for (int32_t k = 0; k < box.nd; ++k)
            at = wrap_add(at, wrap_mul(int64_t(wrap_sub(index[k], box.astart[k])), rstride[k]));
        rsp[count] = at;
        rnidxs[count] = nidxs[i];
        count = wrap_add(count, int32_t(1));
    }
    return count;
}

bool in_range(int64_t v, int32_t start, int32_t stop) { return int64_t(start) <= v && v < int64_t(stop); }

int32_t count_range(int32_t count, Array<const int64_t> sp, int32_t start, int32_t stop) {
    if (sp.absent()) return count;
    const int32_t m = int32_t(sp.size());
    for (int32_t k = 0; k < m; ++k)
        if (in_range(sp[k], start, stop)) count = wrap_add(count, int32_t(1));
    return count;
}

int32_t fill_range(int32_t count, Array<const int32_t> nidxs, Array<int32_t> rnidxs, Array<int64_t> rsp,
                   Array<const int64_t> sp, int32_t start, int32_t stop) {
    if (sp.absent()) return count;
    const int32_t m = int32_t(sp.size());
    for (int32_t k = 0; k < m; ++k) {
        const int64_t v = sp[k];
        if (!in_range(v, start, stop)) continue;
        rnidxs[count] = nidxs[k];
        rsp[count] = wrap_sub(v, int64_t(start));
        count = wrap_add(count, int32_t(1));
    }
    return count;
}

// The operand's pattern at dest[pos..]; a dense operand (sp None) gives the
// identity pattern over the length of nidxs, whose values are not read.
void pattern_into_list(Array<int64_t> dest, Array<const int32_t> nidxs, int32_t pos, Array<const int64_t> sp) {
    if (!sp.absent()) {
        const int32_t m = int32_t(sp.size());
        for (int32_t k = 0; k < m; ++k) dest[wrap_add(pos, k)] = sp[k];
        return;
    }
    const int32_t m = int32_t(nidxs.size());
    for (int32_t k = 0; k < m; ++k) dest[wrap_add(pos, k)] = k;
}

void copy_list(Array<int32_t> dst, Array<const int32_t> src, int32_t pos) {
    const int32_t m = int32_t(src.size());
    for (int32_t k = 0; k < m; ++k) dst[wrap_add(pos, k)] = src[k];
}

}  // namespace
}  // namespace pendrix::indexsets

using namespace pendrix::indexsets;

PENDRIX_ENTRY(303, (OUT(i64, dest), IN(i32, nidxs), I(pos), IN(i64, sp)), (), pattern_into_list(dest, nidxs, pos, sp));

PENDRIX_ENTRY(306,
              (IN(i32, astart), IN(i32, astop), OUT(i32, index), I(count), I(nd), IN(i32, nidxs), OUT(i32, rnidxs),
               IN(i32, shape), IN(i64, stride)),
              (V(count)),
              count = dense_range_box(RangeBox{astart, astop, nd, shape, stride}, index, count, nidxs, rnidxs));

PENDRIX_ENTRY(307,
              (IN(i32, astart), IN(i32, astop), I(count), OUT(i32, index), I(nd), IN(i32, nidxs), IN(i32, shape),
               IN(i64, sp), IN(i64, stride)),
              (V(count)), count = count_range_box(RangeBox{astart, astop, nd, shape, stride}, count, index, nidxs, sp));

PENDRIX_ENTRY(309,
              (IN(i32, astart), IN(i32, astop), OUT(i32, index), I(count), I(nd), IN(i32, nidxs), OUT(i32, rnidxs),
               OUT(i64, rsp), IN(i64, rstride), IN(i32, shape), IN(i64, sp), IN(i64, stride)),
              (V(count)),
              count = fill_range_box(RangeBox{astart, astop, nd, shape, stride}, index, count, nidxs, rnidxs, rsp,
                                     rstride, sp));

PENDRIX_ENTRY(310, (I(count), IN(i64, sp), I(start), I(stop)), (V(count)), count = count_range(count, sp, start, stop));

PENDRIX_ENTRY(311, (I(count), IN(i32, nidxs), OUT(i32, rnidxs), OUT(i64, rsp), IN(i64, sp), I(start), I(stop)),
              (V(count)), count = fill_range(count, nidxs, rnidxs, rsp, sp, start, stop));

PENDRIX_ENTRY(312, (OUT(i32, dst), IN(i32, nidxs), I(pos)), (), copy_list(dst, nidxs, pos));

// A shape pushed onto the r-stack's int32 array.
PENDRIX_ENTRY(557, (OUT(i32, ri32), IN(i32, shape), I(rshape_base)), (), copy_list(ri32, shape, rshape_base));
