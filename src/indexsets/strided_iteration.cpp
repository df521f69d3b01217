// Counters stepped one element per call: a multi-index with its running offset
// under arbitrary strides, and a multi-index walking a box.
#include "module/entry.hpp"

namespace pendrix::indexsets {
namespace {

// Level j of ii and st is axis nd-1-j: level 0 is the fastest axis.  A level
// wraps when its coordinate reaches its extent, carrying into the next; the
// levels below the highest one touched restart at its offset.
void strided_step(const Array<const int32_t>& dims, const Array<int32_t>& ii, int32_t nd, const Array<int64_t>& st,
                  const Array<const int64_t>& strides) {
    const int64_t last = int64_t(nd) - 1;
    ii[0] = wrap_add(ii[0], int32_t(1));
    st[0] = wrap_add(st[0], strides[last]);
    int64_t j = 0;
    while (j < last && ii[j] == dims[last - j]) {
        ii[j] = 0;
        ii[j + 1] = wrap_add(ii[j + 1], int32_t(1));
        st[j + 1] = wrap_add(st[j + 1], strides[last - 1 - j]);
        ++j;
    }
    for (int64_t k = 0; k < j; ++k) st[k] = st[j];
}

// Odometer step of a multi-index through the box first <= index < last; axis
// 0 never wraps.  An empty multi-index has no axis to step.
void box_step(const Array<const int32_t>& first, const Array<const int32_t>& last, const Array<int32_t>& ndidx) {
    int64_t j = ndidx.size() - 1;
    if (j < 0) return;
    ndidx[j] = wrap_add(ndidx[j], int32_t(1));
    while (j >= 1 && ndidx[j] >= last[j]) {
        ndidx[j] = first[j];
        ndidx[j - 1] = wrap_add(ndidx[j - 1], int32_t(1));
        --j;
    }
}

void fill(int32_t n, const Array<int64_t>& st, int64_t origin) {
    for (int32_t k = 0; k < n; ++k) st[k] = origin;
}

}  // namespace
}  // namespace pendrix::indexsets

using namespace pendrix::indexsets;

PENDRIX_ENTRY(100, (I(n), OUT(i64, st), L(origin)), (), fill(n, st, origin));

PENDRIX_ENTRY(101, (I(n), OUT(i64, st), L(origin)), (), fill(n, st, origin));

PENDRIX_ENTRY(102, (IN(i32, dims), OUTR(i32, ii), I(nd), OUTR(i64, st), INR(i64, strides)), (),
              strided_step(dims, ii, nd, st, strides));

PENDRIX_ENTRY(103, (I(n), OUT(i64, st), L(origin)), (), fill(n, st, origin));

PENDRIX_ENTRY(106, (IN(i32, first), IN(i32, last), OUTR(i32, ndidx)), (), box_step(first, last, ndidx));
