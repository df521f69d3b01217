// Box slices of index sets with int64 native indexes (dense in one call, sparse
// by count and fill), and line picks through a dense index set.
//
// A box is first[k] <= x[k] < last[k] on every axis k < nd.  The sparse passes
// keep the operand's order, and the map from an operand's linear index to its
// position in the box preserves order, so the result pattern stays ascending.
#include "module/entry.hpp"

namespace pendrix::indexsets {
namespace {

// acc + the sum of coords[k]*strides[k] for k < m, in int64.
int64_t seeded_position(int64_t acc, int64_t m, Array<const int32_t> coords, Array<const int64_t> strides) {
    for (int64_t k = 0; k < m; ++k) acc = wrap_add(acc, wrap_mul(int64_t(coords[k]), strides[k]));
    return acc;
}

// The same in int32, with the low 32 bits of each stride.
int32_t seeded_position_int32(int32_t acc, int32_t nd, Array<const int32_t> coords, Array<const int64_t> strides) {
    for (int32_t k = 0; k < nd; ++k) acc = wrap_add(acc, wrap_mul(coords[k], int32_t(strides[k])));
    return acc;
}

void line_pick(Array<const int64_t> nativeidxs, int32_t n, Array<int64_t> residxs, int64_t origin, int64_t increment) {
    for (int64_t i = 0; i < n; ++i) residxs[i] = nativeidxs[wrap_add(origin, wrap_mul(i, increment))];
}

struct Box {
    Array<const int32_t> first, last;
    int32_t nd;
};

// Splits h into its digits over `shape` (axis 0 takes the whole remaining
// quotient) and stores them in `key`; true when they lie in the box, tested
// from axis 0 up to the first axis that fails.
bool split_in_box(int64_t h, const Box& box, Array<const int32_t> shape, Array<int32_t> key) {
    int64_t t = h;
    for (int32_t k = box.nd - 1; k >= 1; --k) {
        const int64_t e = shape[k];
        key[k] = int32_t(trunc_rem(t, e));
        t = trunc_div(t, e);
    }
    // A box without axes holds its one element and has no coordinate to store.
    if (box.nd >= 1) key[0] = int32_t(t);
    for (int32_t k = 0; k < box.nd; ++k)
        if (key[k] < box.first[k] || key[k] >= box.last[k]) return false;
    return true;
}

int32_t count_in_box(const Box& box, Array<int32_t> key, int32_t count, Array<const int32_t> shape,
                     Array<const int64_t> sparsity) {
    const int32_t m = int32_t(sparsity.size());
    for (int32_t k = 0; k < m; ++k)
        if (split_in_box(sparsity[k], box, shape, key)) count = wrap_add(count, int32_t(1));
    return count;
}

int32_t fill_in_box(const Box& box, int32_t count, Array<int64_t> idxs, Array<int32_t> key,
                    Array<const int64_t> nativeidxs, Array<const int32_t> shape, Array<const int32_t> sliceshape,
                    Array<int64_t> sp, Array<const int64_t> sparsity) {
    const int32_t m = int32_t(sparsity.size());
    for (int32_t k = 0; k < m; ++k) {
        if (!split_in_box(sparsity[k], box, shape, key)) continue;
        // Row-major position in the box, by Horner's rule in int32.
        int32_t a = 0;
        for (int32_t j = 0; j < box.nd; ++j) a = wrap_add(wrap_mul(a, sliceshape[j]), wrap_sub(key[j], box.first[j]));
        idxs[count] = nativeidxs[k];
        sp[count] = a;
        count = wrap_add(count, int32_t(1));
    }
    return count;
}

// The first n elements of the box of a dense index set, in row-major order of
// the box, walked by an odometer: level m caches the linear index of the
// current coordinates up to axis m with the axes after it at `first`, so a
// step costs additions only.  Without axes the box is the single element at
// linear index 0; no stride is formed then.
template <class T>
Status dense_box(const Box& box, Array<const T> nativeidxs, Array<const int32_t> shape, Array<T> sliceidxs, int32_t n) {
    const int32_t nd = box.nd;
    if (n <= 0) return Status::ok;
    if (nd <= 0) {
        for (int32_t j = 0; j < n; ++j) sliceidxs[j] = nativeidxs[0];
        return Status::ok;
    }
    ScratchArray<int32_t> stride(nd), coord(nd), cached(nd);
    if (!stride.ok() || !coord.ok() || !cached.ok()) return Status::no_memory;
    stride[nd - 1] = 1;
    for (int32_t k = nd - 2; k >= 0; --k) stride[k] = wrap_mul(shape[k + 1], stride[k + 1]);
    int32_t g = 0;
    for (int32_t k = 0; k < nd; ++k) g = wrap_add(g, wrap_mul(stride[k], box.first[k]));
    for (int32_t k = 0; k < nd; ++k) {
        cached[k] = g;
        coord[k] = box.first[k];
    }
    const int32_t last_axis = nd - 1;
    for (int32_t j = 0; j < n; ++j) {
        sliceidxs[j] = nativeidxs[cached[last_axis]];
        coord[last_axis] = wrap_add(coord[last_axis], int32_t(1));
        cached[last_axis] = wrap_add(cached[last_axis], int32_t(1));
        if (coord[last_axis] < box.last[last_axis]) continue;
        int32_t m = last_axis;
        while (m >= 1 && coord[m] >= box.last[m]) {
            coord[m] = box.first[m];
            coord[m - 1] = wrap_add(coord[m - 1], int32_t(1));
            cached[m - 1] = wrap_add(cached[m - 1], stride[m - 1]);
            --m;
        }
        for (int32_t k = m + 1; k < nd; ++k) cached[k] = cached[m];
    }
    return Status::ok;
}

}  // namespace
}  // namespace pendrix::indexsets

using namespace pendrix::indexsets;

// Only the length of `step` is used: it is the number of axes.
PENDRIX_ENTRY(175, (IN(i32, firstidx), L(acc), IN(i32, step), IN(i64, strides)), (V(acc)),
              acc = seeded_position(acc, step.size(), firstidx, strides));

PENDRIX_ENTRY(176, (IN(i32, step), L(acc), IN(i64, strides)), (V(acc)),
              acc = seeded_position(acc, step.size(), step, strides));

PENDRIX_ENTRY(177, (IN(i64, nativeidxs), I(n), OUT(i64, residxs), L(origin), L(increment)), (),
              line_pick(nativeidxs, n, residxs, origin, increment));

PENDRIX_ENTRY(179, (IN(i32, first), OUT(i32, key), IN(i32, last), I(nd), I(count), IN(i32, shape), IN(i64, sparsity)),
              (V(count)), count = count_in_box(Box{first, last, nd}, key, count, shape, sparsity));

// The caller keeps the box's size below 2^31: the position in the box is formed in int32.
PENDRIX_ENTRY(180,
              (IN(i32, first), I(count), OUT(i64, idxs), OUT(i32, key), IN(i32, last), IN(i64, nativeidxs), I(nd),
               IN(i32, shape), IN(i32, sliceshape), OUT(i64, sp), IN(i64, sparsity)),
              (V(count)),
              count = fill_in_box(Box{first, last, nd}, count, idxs, key, nativeidxs, shape, sliceshape, sp, sparsity));

// The caller keeps the index set's size below 2^31: its strides and positions are formed in int32.
PENDRIX_ENTRY(181,
              (IN(i32, first), IN(i32, last), IN(i64, nativeidxs), I(nd), IN(i32, shape), OUT(i64, sliceidxs), I(n)),
              (), return dense_box(Box{first, last, nd}, nativeidxs, shape, sliceidxs, n));

// The caller keeps acc plus the box origin within int32: the sum is formed in int32.
PENDRIX_ENTRY(252, (IN(i32, idxa), I(acc), I(nd), IN(i64, strides)), (V(acc)),
              acc = seeded_position_int32(acc, nd, idxa, strides));

// The caller keeps the index set's size below 2^31: its strides and positions are formed in int32.
PENDRIX_ENTRY(254,
              (IN(i32, firsta), IN(i32, lasta), IN(i32, nativeidxs), I(nd), IN(i32, shape), OUT(i32, sliceidxs), I(n)),
              (), return dense_box(Box{firsta, lasta, nd}, nativeidxs, shape, sliceidxs, n));
