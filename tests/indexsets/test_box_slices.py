"""Box slices of index sets with int64 native indexes, and line picks."""
import itertools

import numpy as np
import pytest

from support.index_structure import (LAYOUTS, SENTINEL, Out, arr, box_model, i32, i64, lazy,
                                     random_pattern, row_major_strides)
from support.structure import coords


# ---- start position, increment and line pick -------------------------------------

def test_line_position_examples(px):
    assert px._c_closure_175(i32([1, 2]), 0, i32([9, 9]), i64([3, 1])) == 5
    assert px._c_closure_175(i32([1, 2]), 100, i32([9]), i64([3, 1])) == 103  # only len(step) axes
    assert px._c_closure_176(i32([1, 1]), 0, i64([3, 1])) == 4
    assert px._c_closure_176(None, 7, None) == 7
    assert px._c_closure_252(i32([1, 1]), 0, 2, i64([4, 1])) == 5
    assert px._c_closure_252(None, 9, 0, None) == 9


def test_line_position_widths(px):
    # int64: coordinates are widened before the product; int32: products wrap.
    big = 2 ** 31 - 1
    assert px._c_closure_175(i32([big, -2]), 2 ** 40, i32([0, 0]), i64([2 ** 20, 3])) == 2 ** 40 + big * 2 ** 20 - 6
    assert px._c_closure_176(i32([-big - 1]), 0, i64([2 ** 31])) == -(2 ** 62)
    wrapped = np.int64(big) * 3 + 5
    expect = int(np.array([wrapped], dtype=np.int64).astype(np.int32)[0])
    assert px._c_closure_252(i32([big]), 5, 1, i64([3 + (7 << 32)])) == expect


@pytest.mark.parametrize("layout", LAYOUTS)
def test_line_pick_diagonal(px, layout):
    a = np.arange(9, dtype=np.int64).reshape(3, 3) * 10
    origin = px._c_closure_175(i32([0, 0]), 0, i32([1, 1]), i64([3, 1]))
    increment = px._c_closure_176(i32([1, 1]), 0, i64([3, 1]))
    out = Out(4, np.int64, layout)
    px._c_closure_177(i64(a.reshape(-1), layout), 3, out.a, origin, increment)
    assert list(out.values) == list(np.diag(a)) + [SENTINEL]


def test_line_pick_backwards(px):
    out = Out(3, np.int64)
    px._c_closure_177(i64(np.arange(10)), 3, out.a, 8, -3)
    assert list(out.values) == [8, 5, 2]


# ---- sparse box slice ------------------------------------------------------------

def sparse_box(px, shape, sparsity, nativeidxs, first, last, layout="plain", count0=0):
    nd = len(shape)
    key = Out(nd, np.int32, layout)
    total = px._c_closure_179(i32(first, layout), key.a, i32(last, layout), nd, count0, i32(shape, layout),
                              i64(sparsity, layout))
    m = total - count0
    idxs, sp = Out(count0 + m + 1, np.int64, layout), Out(count0 + m + 1, np.int64, layout)
    sliceshape = [b - a for a, b in zip(first, last)]
    got = px._c_closure_180(i32(first, layout), count0, idxs.a, key.a, i32(last, layout), i64(nativeidxs, layout),
                            nd, i32(shape, layout), i32(sliceshape, layout), sp.a, i64(sparsity, layout))
    assert got == total
    i, s = idxs.values, sp.values
    assert (i[:count0] == SENTINEL).all() and i[-1] == SENTINEL and s[-1] == SENTINEL
    return i[count0:-1], s[count0:-1], key.values


def test_sparse_box_example(px):
    nidx = np.array([100, 101, 102, 103, 104, 105])
    idxs, sp, key = sparse_box(px, (3, 3), [0, 3, 4, 5, 7, 8], nidx, (1, 0), (3, 2))
    assert list(idxs) == [101, 102, 104]
    assert list(sp) == [0, 1, 3]
    assert list(key) == [2, 2]  # digits of the last entry examined (8)


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape,first,last", [
    ((4, 5, 3), (1, 0, 1), (3, 4, 3)),
    ((6,), (2,), (5,)),
    ((2, 1, 7), (0, 0, 3), (2, 1, 4)),
    ((3, 4), (0, 0), (3, 4)),
    ((3, 4), (1, 2), (1, 3)),
])
def test_sparse_box_matches_numpy(px, layout, shape, first, last):
    rng = np.random.default_rng(len(shape) + sum(first))
    size = int(np.prod(shape))
    sparsity = random_pattern(rng, size, 0.5)
    nativeidxs = rng.integers(-(2 ** 45), 2 ** 45, size=len(sparsity))
    marker = np.full(size, -1, dtype=np.int64)
    marker[sparsity] = np.arange(len(sparsity))
    box = marker.reshape(shape)[tuple(slice(a, b) for a, b in zip(first, last))].reshape(-1)
    keep = np.flatnonzero(box >= 0)
    idxs, sp, _ = sparse_box(px, shape, sparsity, nativeidxs, first, last, layout, count0=2)
    assert (sp == keep).all()
    assert (idxs == nativeidxs[box[keep]]).all()


def test_sparse_box_axis0_takes_whole_quotient(px):
    # Axis 0 keeps the remaining quotient without a remainder: 7 on shape (2, 3)
    # has the key (2, 1), outside a box whose last[0] is 2, inside one up to 3.
    key = Out(2, np.int32)
    assert px._c_closure_179(i32([0, 0]), key.a, i32([2, 3]), 2, 0, i32([2, 3]), i64([7])) == 0
    assert list(key.values) == [2, 1]
    assert px._c_closure_179(i32([0, 0]), key.a, i32([3, 3]), 2, 0, i32([2, 3]), i64([7])) == 1


def test_sparse_box_empty_pattern(px):
    assert px._c_closure_179(None, None, None, 2, 5, None, i64([])) == 5
    assert px._c_closure_180(None, 5, None, None, None, None, 2, None, None, None, None) == 5


# ---- dense box slice ---------------------------------------------------------------

@pytest.mark.parametrize("entry,dtype", [(181, np.int64), (254, np.int32)])
def test_dense_box_example(px, entry, dtype):
    kernel = getattr(px, "_c_closure_%d" % entry)
    out = Out(5, dtype)
    kernel(i32([1, 1]), i32([3, 3]), np.arange(12, dtype=dtype) * 2, 2, i32([3, 4]), out.a, 4)
    assert list(out.values) == [10, 12, 18, 20, SENTINEL]


@pytest.mark.parametrize("entry,dtype", [(181, np.int64), (254, np.int32)])
@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape,first,last", [
    ((4, 5, 3), (1, 0, 1), (3, 4, 3)),
    ((7,), (2,), (6,)),
    ((2, 1, 3, 4), (0, 0, 1, 1), (2, 1, 3, 4)),
    ((3, 4, 2), (1, 3, 0), (3, 4, 2)),
    ((2, 3), (0, 0), (2, 3)),
])
def test_dense_box_matches_numpy(px, entry, dtype, layout, shape, first, last):
    kernel = getattr(px, "_c_closure_%d" % entry)
    size = int(np.prod(shape))
    nativeidxs = np.arange(size) * 7 - 11
    expect = nativeidxs.reshape(shape)[tuple(slice(a, b) for a, b in zip(first, last))].reshape(-1)
    out = Out(len(expect) + 1, dtype, layout)
    kernel(i32(first, layout), i32(last, layout), arr(nativeidxs, dtype, layout), len(shape), i32(shape, layout),
           out.a, len(expect))
    vals = out.values
    assert (vals[:-1] == expect).all() and vals[-1] == SENTINEL


@pytest.mark.parametrize("entry,dtype", [(181, np.int64), (254, np.int32)])
def test_dense_box_partial_and_empty(px, entry, dtype):
    kernel = getattr(px, "_c_closure_%d" % entry)
    out = Out(4, dtype)
    kernel(i32([0, 1]), i32([2, 3]), np.arange(6, dtype=dtype), 2, i32([2, 3]), out.a, 3)
    assert list(out.values) == [1, 2, 4, SENTINEL]
    kernel(None, None, None, 3, None, None, 0)


@pytest.mark.parametrize("entry,dtype", [(181, np.int64), (254, np.int32)])
def test_dense_box_without_axes(px, entry, dtype):
    # No axes: the box is the single element at linear index 0, and no stride
    # is written before the (empty) scratch arrays.
    kernel = getattr(px, "_c_closure_%d" % entry)
    out = Out(2, dtype)
    kernel(None, None, np.array([42, 43], dtype=dtype), 0, None, out.a, 1)
    assert list(out.values) == [42, SENTINEL]
    kernel(None, None, np.array([42], dtype=dtype), -3, None, out.a, 1)
    assert list(out.values) == [42, SENTINEL]


def test_sparse_box_without_axes(px):
    # No axes: the one element (linear index 0) lies in the box, and the key
    # array (absent here, as nd = 0 gives it no entries) is never written.
    assert px._c_closure_179(None, None, None, 0, 3, None, i64([0])) == 4
    idxs, sp = Out(1, np.int64), Out(1, np.int64)
    assert px._c_closure_180(None, 0, idxs.a, None, None, i64([77]), 0, None, None, sp.a, i64([0])) == 1
    assert list(idxs.values) == [77] and list(sp.values) == [0]


# ---- keys and positions past 2^31 ---------------------------------------------------

@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("coords,strides,acc", [
    ((2 ** 20 - 1, 2 ** 20 - 1, 3), (2 ** 22, 4, 1), 0),
    ((1, 5), (2 ** 32, 1), 0),
    ((-1, 5), (2 ** 40, 1), 2 ** 40),
    ((2 ** 31 - 1, -2 ** 31), (2 ** 31, 2 ** 31 + 1), -2 ** 40),
    ((3, 0), (2 ** 31 - 1, 1), 2 ** 31 - 1),
])
def test_line_position_keys_beyond_int32(px, layout, coords, strides, acc):
    want = acc + sum(c * s for c, s in zip(coords, strides))
    assert px._c_closure_175(i32(coords, layout), acc, i32([0] * len(coords), layout), i64(strides, layout)) == want
    assert px._c_closure_176(i32(coords, layout), acc, i64(strides, layout)) == want


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("origin,increment,n", [
    (2 ** 32 + 5, -2 ** 32, 2),  # positions 2^32 + 5 and 5
    (5, 2 ** 31, 3),
    (2 ** 31 - 1, 1, 2),
    (2 ** 32 + 7, -1, 3),
])
def test_line_pick_positions_beyond_int32(px, layout, origin, increment, n):
    positions = [origin + i * increment for i in range(n)]
    nativeidxs = lazy(2 ** 32 + 8, np.int64, layout)
    for p in positions:
        nativeidxs[p] = -(2 ** 40) - p
    out = Out(n + 1, np.int64, layout)
    px._c_closure_177(nativeidxs, n, out.a, origin, increment)
    assert list(out.values) == [-(2 ** 40) - p for p in positions] + [SENTINEL]


# The box positions of the fill pass are int32 (each box below 2^31 elements);
# the operand's keys pass 2^31.
SPARSE_BOX_KEYS = [
    ((2 ** 30, 3), [2, 3 * 2 ** 29 + 1, 3 * 2 ** 29 + 2, 3 * 2 ** 30 - 1], (2 ** 29, 1), (2 ** 30, 3)),
    ((3, 2 ** 31 - 1), [7, 2 ** 31 + 4, 3 * (2 ** 31 - 1) - 3], (1, 4), (3, 2 ** 30)),
    ((100000, 100000), [5, 50000 * 100000 + 5, 10 ** 10 - 1], (50000, 0), (70000, 100000)),
    ((2 ** 20, 2 ** 20, 4), [5, 2 ** 32 + 5, 2 ** 42 - 1], (1, 0, 0), (2 ** 9, 2 ** 20, 4)),
    ((2 ** 20, 2 ** 20, 4), [5, 2 ** 32 + 5, 2 ** 42 - 1], (0, 1, 1), (1025, 2, 2)),
    ((2 ** 20, 2 ** 20, 4), [2 ** 42 - 8, 2 ** 42 - 1], (2 ** 20 - 1, 2 ** 20 - 2, 0), (2 ** 20, 2 ** 20, 4)),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape,sparsity,first,last", SPARSE_BOX_KEYS)
def test_sparse_box_keys_beyond_int32(px, layout, shape, sparsity, first, last):
    nativeidxs = [2 ** 40 + k for k in range(len(sparsity))]
    kept = box_model(shape, sparsity, first, last)
    idxs, sp, key = sparse_box(px, shape, sparsity, nativeidxs, first, last, layout, count0=1)
    assert list(idxs) == [nativeidxs[i] for i, _ in kept]
    assert list(sp) == [at for _, at in kept]
    assert list(key) == coords(int(sparsity[-1]), shape)


# ---- int32 positions at the top of their range ---------------------------------------

@pytest.mark.parametrize("idxa,acc,strides,want", [
    ((1, 1), 0, (2 ** 31 - 2, 1), 2 ** 31 - 1),
    ((1, 1), 0, (2 ** 31 - 2 + 2 ** 32, 1 - 2 ** 32), 2 ** 31 - 1),  # the low 32 bits of each stride
    ((0, 0), 2 ** 31 - 1, (5, 7), 2 ** 31 - 1),
    ((1, 0), -2 ** 31 + 5, (-5, 3), -2 ** 31),
])
def test_box_origin_at_int32_limit(px, idxa, acc, strides, want):
    assert px._c_closure_252(i32(idxa), acc, 2, i64(strides)) == want


@pytest.mark.parametrize("entry,dtype", [(181, np.int64), (254, np.int32)])
@pytest.mark.parametrize("layout", ["plain", "strided"])
@pytest.mark.parametrize("shape,first,last", [
    ((2 ** 31 - 1,), (2 ** 31 - 4,), (2 ** 31 - 1,)),
    ((2, 2 ** 30), (1, 2 ** 30 - 3), (2, 2 ** 30)),
    ((2, 2 ** 30), (0, 2 ** 30 - 2), (2, 2 ** 30)),  # the carry into axis 0 at the top
    ((2, 2 ** 15, 2 ** 15), (1, 2 ** 15 - 2, 2 ** 15 - 2), (2, 2 ** 15, 2 ** 15)),
])
def test_dense_box_positions_at_int32_limit(px, entry, dtype, layout, shape, first, last):
    kernel = getattr(px, "_c_closure_%d" % entry)
    st = row_major_strides(shape)
    positions = [sum(c * s for c, s in zip(x, st))
                 for x in itertools.product(*(range(a, b) for a, b in zip(first, last)))]
    assert max(positions) <= 2 ** 31 - 1
    nativeidxs = lazy(2 ** 31, dtype, layout)
    for p in positions:
        nativeidxs[p] = p - 2 ** 31
    out = Out(len(positions) + 1, dtype, layout)
    kernel(i32(first, layout), i32(last, layout), nativeidxs, len(shape), i32(shape, layout), out.a, len(positions))
    assert list(out.values) == [p - 2 ** 31 for p in positions] + [SENTINEL]
