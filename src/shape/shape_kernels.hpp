// Kernels of the shape and stride entry points.
//
// Every kernel works on int32 vectors that are either a plain array (entry k
// is element k) or a segment of a work-stack array at a base (entry k is
// element base + k, the position formed in 64 bits).  The two views below
// give both the same face, so each kernel is written once.
//
// Arithmetic: int32 results wrap modulo 2^32, int64 results modulo 2^64, an
// int32 value entering int64 arithmetic is sign-extended first (Acc(x)), and
// division truncates.  Every range is walked in the order its loop states and
// an empty range touches nothing, so absent arrays are never dereferenced.
#pragma once

#include <cstdint>

#include "module/entry.hpp"

namespace pendrix::shape {

// ---------------------------------------------------------------------------
// Vector views
// ---------------------------------------------------------------------------

template <class T>
struct Plain {
    Array<T> a;
    T& operator()(int64_t k) const { return a[k]; }
};

template <class T>
using Segment = Seg<T>;

template <class T>
Plain<T> plain(Array<T> a) { return Plain<T>{a}; }
template <class T>
Segment<T> seg(Array<T> a, int32_t base) { return Segment<T>{a, base}; }

// ---------------------------------------------------------------------------
// Extent products
// ---------------------------------------------------------------------------

// acc times v[first] .. v[end-1], ascending, in the width of Acc.
template <class Acc, class V>
Acc product(Acc acc, int64_t first, int64_t end, const V& v) {
    for (int64_t k = first; k < end; ++k) acc = wrap_mul<Acc>(acc, Acc(v(k)));
    return acc;
}

// Every entry of the array.
template <class Acc, class T>
Acc whole_product(Acc acc, Array<T> shape) { return product(acc, 0, shape.size(), plain(shape)); }

// Entries 0 to n-1.
template <class Acc, class T>
Acc prefix_product(Acc acc, int32_t n, Array<T> shape) { return product(acc, 0, n, plain(shape)); }

// Entries axis+1 to end-1 (axis = -1 starts at entry 0).
template <class Acc, class T>
Acc range_product(Acc acc, int32_t axis, int32_t end, Array<T> shape) {
    return product(acc, int64_t(axis) + 1, end, plain(shape));
}

// Entries axis+1 to the end of the array.
template <class Acc, class T>
Acc tail_product(Acc acc, int32_t axis, Array<T> shape) {
    return product(acc, int64_t(axis) + 1, shape.size(), plain(shape));
}

// Entries 0 to n-1 of a stack segment.
template <class Acc, class T>
Acc segment_product(Acc acc, int32_t n, Array<T> stack, int32_t base) {
    return product(acc, 0, n, seg(stack, base));
}

// Entries axis+1 to end-1 of a stack segment.
template <class Acc, class T>
Acc segment_range_product(Acc acc, int32_t axis, int32_t end, Array<T> stack, int32_t base) {
    return product(acc, int64_t(axis) + 1, end, seg(stack, base));
}

// Entries 0 to n-1 except positions axis1 and axis2 (int32).
template <class T>
int32_t product_without_two(int32_t acc, int32_t axis1, int32_t axis2, int32_t n, Array<T> shape) {
    for (int32_t k = 0; k < n; ++k)
        if (k != axis1 && k != axis2) acc = wrap_mul<int32_t>(acc, shape[k]);
    return acc;
}

// The number of elements of the box [first, last), each side formed in int32.
template <class T>
int32_t box_product(int32_t acc, Array<T> first, Array<T> last, int32_t nd) {
    for (int32_t k = 0; k < nd; ++k) acc = wrap_mul<int32_t>(acc, wrap_sub<int32_t>(last[k], first[k]));
    return acc;
}

// Entries 0 to n-1 of the array read as padded on the right with extent 1.
template <class T>
int32_t padded_prefix_product(int32_t acc, int32_t n, Array<T> shape) {
    const int64_t end = n < shape.size() ? int64_t(n) : shape.size();
    return product(acc, 0, end, plain(shape));
}

// Whether the int64 product of entries 0 to n-1 of a stack segment, started
// at 1, is above `limit`.  A product that leaves the int64 range is above
// every limit; a zero extent makes the product 0 whatever else overflowed.
// The product is kept as sign and magnitude: a running product of 2^63 is
// out of range, yet a later factor -1 brings it back to -2^63, which is not.
template <class T>
int32_t size_exceeds(int32_t n, int32_t limit, Array<T> stack, int32_t base) {
    uint64_t mag = 1;
    bool negative = false;
    bool overflow = false;  // the magnitude passed 2^64 - 1: never back in range
    for (int32_t k = 0; k < n; ++k) {
        const int64_t x = stack.at(base, k);
        if (x == 0) return 0 > limit;
        negative ^= x < 0;
        if (!overflow) overflow = __builtin_mul_overflow(mag, x < 0 ? 0 - uint64_t(x) : uint64_t(x), &mag);
    }
    const uint64_t top = uint64_t(1) << 63;
    if (overflow || mag > top || (mag == top && !negative)) return 1;
    const int64_t p = negative ? int64_t(0 - mag) : int64_t(mag);
    return p > int64_t(limit);
}

// ---------------------------------------------------------------------------
// Copies (element by element in ascending order: where output and input
// share memory the result is that of this order)
// ---------------------------------------------------------------------------

// out[k + shift] = in[k] for k = first to end-1.
template <class O, class I>
void shifted_copy(const O& out, const I& in, int64_t first, int64_t end, int64_t shift) {
    for (int64_t k = first; k < end; ++k) out(k + shift) = in(k);
}

// out[k] = in[k] for k = 0 to n-1.
template <class T, class U>
void head_copy(Array<T> out, int32_t n, Array<U> in) { shifted_copy(plain(out), plain(in), 0, n, 0); }

// out[k] = in[k] over the length of the input.
template <class T, class U>
void whole_copy(Array<T> out, Array<U> in) { shifted_copy(plain(out), plain(in), 0, in.size(), 0); }

// out[len(first) + k] = second[k]: the second part of a concatenation.
template <class T, class U>
void append_copy(Array<T> out, Array<U> first, Array<U> second) {
    shifted_copy(plain(out), plain(second), 0, second.size(), first.size());
}

// out[k - drop] = in[k] for k = axis+1 to end-1: the tail after `axis`
// moved down by `drop` slots.
template <class T, class U>
void tail_down(Array<T> out, int32_t axis, int64_t end, int drop, Array<U> in) {
    shifted_copy(plain(out), plain(in), int64_t(axis) + 1, end, -drop);
}

// out[k + 1] = in[k] for k = axis+1 to len(in)-1: the tail after `axis`
// moved up one slot (in place this repeats the first entry it copies).
template <class T, class U>
void tail_up(Array<T> out, int32_t axis, Array<U> in) {
    shifted_copy(plain(out), plain(in), int64_t(axis) + 1, in.size(), 1);
}

// out[k] = in[k] for k = axis+1 to end-1.
template <class T, class U>
void tail_copy(Array<T> out, int32_t axis, int32_t end, Array<U> in) {
    shifted_copy(plain(out), plain(in), int64_t(axis) + 1, end, 0);
}

// The entries of shape[0..n-1] other than 1, packed from realshape[0].
template <class T, class U>
void squeeze(Array<T> realshape, int32_t n, Array<U> shape) {
    int64_t j = 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t e = shape[k];
        if (e != 1) realshape[j++] = e;
    }
}

// out[k] = 1 for k = first to end-1.
template <class T>
void fill_ones(Array<T> out, int64_t first, int64_t end) {
    for (int64_t k = first; k < end; ++k) out[k] = 1;
}

// ri32[rbase + k] = wi32[wbase + k] for k = 0 to n-1.
template <class T, class U>
void segment_copy(int32_t n, Array<T> ri32, int32_t rbase, int32_t wbase, Array<U> wi32) {
    shifted_copy(seg(ri32, rbase), seg(wi32, wbase), 0, n, 0);
}

// ri32[rbase + k] = wi32[wbase + perm[k]] for k = 0 to n-1.
template <class T, class U>
void permuted_segment_copy(Array<U> perm, int32_t n, Array<T> ri32, int32_t rbase, int32_t wbase,
                           Array<U> wi32) {
    for (int32_t k = 0; k < n; ++k) ri32.at(rbase, k) = wi32.at(wbase, perm[k]);
}

// ri32[rbase + k - 1] = wi32[wbase + k] for k = axis+1 to nd-1.
template <class T, class U>
void segment_drop_axis(int32_t axis, int32_t nd, Array<T> ri32, int32_t rbase, int32_t wbase,
                       Array<U> wi32) {
    shifted_copy(seg(ri32, rbase), seg(wi32, wbase), int64_t(axis) + 1, nd, -1);
}

// ---------------------------------------------------------------------------
// Sums, maxima and counts (int32)
// ---------------------------------------------------------------------------

template <class V>
int32_t sum(int32_t acc, int64_t end, const V& v) {
    for (int64_t k = 0; k < end; ++k) acc = wrap_add<int32_t>(acc, v(k));
    return acc;
}

template <class V>
int32_t maximum(int32_t acc, int64_t first, int64_t end, const V& v) {
    for (int64_t k = first; k < end; ++k) {
        const int32_t x = v(k);
        if (x > acc) acc = x;
    }
    return acc;
}

// Running maximum and minimum over entries 1 to n-1 (entry 0 seeds both).
template <class T>
void max_min_from_1(int32_t& maxnd, int32_t& minnd, int32_t n, Array<T> nds) {
    for (int32_t k = 1; k < n; ++k) {
        const int32_t x = nds[k];
        if (x < minnd) minnd = x;
        if (x > maxnd) maxnd = x;
    }
}

// count plus the number of entries 0 to end-1 with extent != 1.
template <class T>
int32_t count_not_one(int32_t count, int64_t end, Array<T> shape) {
    for (int64_t k = 0; k < end; ++k)
        if (shape[k] != 1) count = wrap_add<int32_t>(count, 1);
    return count;
}

// count plus the number of entries with extent > 1.
template <class T>
int32_t count_above_one(int32_t count, Array<T> shape) {
    for (int64_t k = 0; k < shape.size(); ++k)
        if (shape[k] > 1) count = wrap_add<int32_t>(count, 1);
    return count;
}

// Length of the stacking axis of n operands whose shapes start at
// wi32[shape_base[i]]; stacking along a new axis (axis >= nd) gives n.
template <class T>
int32_t stacking_axis_extent(int32_t axis, int32_t n, int32_t nd, int32_t acc, Array<T> shape_base,
                             Array<T> wi32) {
    if (axis >= nd) return n;
    for (int32_t i = 0; i < n; ++i) acc = wrap_add<int32_t>(acc, wi32.at(shape_base[i], axis));
    return acc;
}

// offset[i+1] = offset[i] + sdims[i] for i = 0 to n-2; offset[0] is the caller's.
template <class T, class U>
void prefix_offsets(int32_t n, Array<T> offset, Array<U> sdims) {
    for (int32_t i = 0; i + 1 < n; ++i) offset[i + 1] = wrap_add<int32_t>(offset[i], sdims[i]);
}

// ---------------------------------------------------------------------------
// Row-major strides
// ---------------------------------------------------------------------------

// s[k] = s[k+1] * e(k+1) for k = nd-2 down to 0, in the width of S; s[nd-1]
// is the caller's preset and e(0) is never read.
template <class S, class E>
void strides_from(int32_t nd, Array<S> s, const E& e) {
    for (int64_t k = int64_t(nd) - 2; k >= 0; --k) s[k] = wrap_mul<S>(s[k + 1], S(e(k + 1)));
}

template <class S, class T>
void row_major_strides(int32_t nd, Array<T> shape, Array<S> s) { strides_from(nd, s, plain(shape)); }

// The same with the last stride written as 1 first.
template <class S, class T>
void row_major_strides_unit(int32_t nd, Array<T> shape, Array<S> s) {
    if (nd >= 1) s[nd - 1] = 1;
    strides_from(nd, s, plain(shape));
}

// Strides of the shape whose axis k is axis perm[k] of `shape`.
template <class S, class T>
void permuted_strides(int32_t nd, Array<T> perm, Array<S> s, Array<T> shape) {
    strides_from(nd, s, [&](int64_t k) { return shape[perm[k]]; });
}

// Strides of the shape segment wi32[shape_base + k].
template <class S, class T>
void segment_strides(int32_t nd, int32_t shape_base, Array<S> s, Array<T> wi32) {
    strides_from(nd, s, seg(wi32, shape_base));
}

// ---------------------------------------------------------------------------
// Axis-pair block: dim record and its strides
// ---------------------------------------------------------------------------

// dim[slot] times entries first to end-1 of the shape (int32).
template <class T, class V>
void dim_extent(Array<T> dim, int slot, int64_t first, int64_t end, const V& v) {
    if (first >= end) return;
    dim[slot] = product(dim[slot], first, end, v);
}

template <class T, class V>
void dim_outer(Array<T> dim, int32_t axis1, const V& v) { dim_extent(dim, 0, 0, axis1, v); }
template <class T, class V>
void dim_middle(Array<T> dim, int32_t axis1, int32_t axis2, const V& v) {
    dim_extent(dim, 2, int64_t(axis1) + 1, axis2, v);
}
template <class T, class V>
void dim_inner(Array<T> dim, int32_t axis2, int32_t nd, const V& v) {
    dim_extent(dim, 4, int64_t(axis2) + 1, nd, v);
}

// Strides of the five block extents: stride[4] is the caller's preset and
// dim[0] is not read.
template <class S, class T>
void dim_strides(Array<T> dim, Array<S> stride) {
    for (int k = 3; k >= 0; --k) stride[k] = wrap_mul<S>(stride[k + 1], S(dim[k + 1]));
}

// ---------------------------------------------------------------------------
// Shapes of stacked operands
// ---------------------------------------------------------------------------

// rshape[axis] += extent of items 0 to n-1 on `axis`, an item shorter than
// axis+1 (or None) counting as extent 1.
template <class T>
void stack_length_padded(int32_t axis, int32_t n, Array<T> rshape, ObjectList shapes) {
    for (int32_t j = 0; j < n; ++j) {
        const Array<const int32_t>& item = shapes[j];
        const int32_t e = axis < item.size() ? item[axis] : 1;
        rshape[axis] = wrap_add<int32_t>(rshape[axis], e);
    }
}

// resshape[axis] += extent of items 1 to m-1 on `axis` (item 0 is the seed).
template <class T>
void stack_length_after_first(int32_t axis, Array<T> resshape, ObjectList shapes) {
    for (int64_t j = 1; j < shapes.size(); ++j)
        resshape[axis] = wrap_add<int32_t>(resshape[axis], shapes[j][axis]);
}

// table[i, j] = 1 for rows 0 to n-1 and columns 0 to nd-1, row by row.
template <class T>
void table_fill_ones(int32_t n, int32_t nd, Matrix<T> table) {
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < nd; ++j) table(i, j) = 1;
}

// table[row, j] = shp[j] over the length of shp.
template <class T, class U>
void table_row_copy(int32_t row, Matrix<T> table, Array<U> shp) {
    for (int64_t j = 0; j < shp.size(); ++j) table(row, j) = shp[j];
}

// table[row, k] = 1 for k = len(shp) to nd-1.
template <class T, class U>
void table_row_pad(int32_t row, int32_t nd, Matrix<T> table, Array<U> shp) {
    for (int64_t k = shp.size(); k < nd; ++k) table(row, k) = 1;
}

// resshape[axis] += table[i, axis] for rows 1 to n-1.
template <class T, class U>
void stack_length_from_table(int32_t axis, int32_t n, Array<T> resshape, Matrix<U> table) {
    for (int32_t i = 1; i < n; ++i) resshape[axis] = wrap_add<int32_t>(resshape[axis], table(i, axis));
}

// The flag stays set while the operand agrees with rshape on each of its own
// axes other than `axis`.
template <class T>
int32_t operand_fits(int32_t axis, int32_t flag, Array<T> rshape, Array<T> shapei) {
    for (int64_t k = 0; k < shapei.size(); ++k)
        if (flag != 0) flag = (k == axis || shapei[k] == rshape[k]) ? 1 : 0;
    return flag;
}

// Records the operand's extent on the stacking axis (1 when it lacks the
// axis), adds it to axis_len and clears the flag unless rshape is 1 on every
// axis the operand lacks, the stacking axis excepted.
template <class T, class U>
void operand_step(int32_t axis, int32_t& flag, int32_t& axis_len, Array<T> dimsizes, int32_t operand,
                  int32_t nd, Array<U> rshape, Array<U> shapei) {
    const int64_t len = shapei.size();
    const int32_t e = axis < len ? shapei[axis] : 1;
    dimsizes[operand] = e;
    axis_len = wrap_add<int32_t>(axis_len, e);
    for (int64_t j = len; j < nd; ++j)
        if (j != axis && flag != 0) flag = rshape[j] == 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Linear index and multi-index (int64)
// ---------------------------------------------------------------------------

// Row-major fold: acc = acc * shape[k] + c[k] for k = first to end-1.
template <class T>
int64_t fold(int64_t acc, int64_t first, int64_t end, Array<T> coords, Array<T> shape) {
    for (int64_t k = first; k < end; ++k)
        acc = wrap_add<int64_t>(wrap_mul<int64_t>(acc, shape[k]), coords[k]);
    return acc;
}

// Coordinates of axes m-1 down to 1 of `lin` into out (their low 32 bits);
// returns what is left for axis 0.
template <class T, class U>
int64_t split_digits(int64_t lin, int64_t m, Array<T> out, Array<U> shape) {
    for (int64_t i = m - 1; i >= 1; --i) {
        const int64_t e = shape[i];
        out[i] = int32_t(trunc_rem<int64_t>(lin, e));
        lin = trunc_div<int64_t>(lin, e);
    }
    return lin;
}

}  // namespace pendrix::shape
