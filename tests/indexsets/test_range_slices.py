"""Range slices of index sets with int32 native indexes, and list copies."""
import numpy as np
import pytest

from support.index_structure import (LAYOUTS, SENTINEL, Out, box_model, i32, i64, random_pattern,
                                     row_major_strides)
from support.structure import coords


# ---- one-dimensional range ---------------------------------------------------------

def test_range_example(px):
    sp = i64([0, 2, 5, 7])
    assert px._c_closure_310(0, sp, 2, 7) == 2
    rnidxs, rsp = Out(3, np.int32), Out(3, np.int64)
    assert px._c_closure_311(0, i32([10, 11, 12, 13]), rnidxs.a, rsp.a, sp, 2, 7) == 2
    assert list(rnidxs.values) == [11, 12, SENTINEL]
    assert list(rsp.values) == [0, 3, SENTINEL]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("start,stop", [(3, 40), (0, 100), (-5, 2), (10, 10), (2 ** 31 - 2, 2 ** 31 - 1)])
def test_range_matches_numpy(px, layout, start, stop):
    rng = np.random.default_rng(start & 0xFF)
    sp = np.sort(rng.choice(np.arange(-5, 60), size=30, replace=False)).astype(np.int64)
    sp[-1] = 2 ** 31 - 2
    nidxs = rng.integers(-(2 ** 31), 2 ** 31, size=len(sp)).astype(np.int32)
    keep = (sp >= start) & (sp < stop)
    assert px._c_closure_310(4, i64(sp, layout), start, stop) == 4 + keep.sum()
    rnidxs, rsp = Out(4 + keep.sum(), np.int32, layout), Out(4 + keep.sum(), np.int64, layout)
    got = px._c_closure_311(4, i32(nidxs, layout), rnidxs.a, rsp.a, i64(sp, layout), start, stop)
    assert got == 4 + keep.sum()
    assert (rnidxs.values[4:] == nidxs[keep]).all() and (rnidxs.values[:4] == SENTINEL).all()
    assert (rsp.values[4:] == sp[keep] - start).all() and (rsp.values[:4] == SENTINEL).all()


def test_range_without_pattern(px):
    assert px._c_closure_310(3, None, 0, 10) == 3
    assert px._c_closure_311(3, i32([1, 2]), None, None, None, 0, 10) == 3


# Patterns whose keys pass 2^31, beside keys with the same low 32 bits; the
# int32 bounds at their extremes.
RANGE_KEYS = [
    ([2 ** 32 + 1, 3], 0, 10),  # one entry in range, not two
    ([5, 2 ** 32 + 5], 0, 10),
    ([-2 ** 32 + 3, 4], 0, 10),
    ([2 ** 31 - 2, 2 ** 31 - 1, 2 ** 31, 2 ** 31 + 1], -2 ** 31, 2 ** 31 - 1),  # kept keys minus start pass 2^31
    ([-2 ** 40, 7, 2 ** 40, 2 ** 40 + 7], -5, 8),
    ([2 ** 31 + 2, 2 ** 33 + 2], 2, 3),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("sp,start,stop", RANGE_KEYS)
def test_range_keys_beyond_int32(px, layout, sp, start, stop):
    nidxs = [100 + k for k in range(len(sp))]
    kept = [(n, v - start) for v, n in zip(sp, nidxs) if start <= v < stop]
    total = 3 + len(kept)
    assert px._c_closure_310(3, i64(sp, layout), start, stop) == total
    rnidxs, rsp = Out(total + 1, np.int32, layout), Out(total + 1, np.int64, layout)
    assert px._c_closure_311(3, i32(nidxs, layout), rnidxs.a, rsp.a, i64(sp, layout), start, stop) == total
    assert list(rnidxs.values) == [SENTINEL] * 3 + [n for n, _ in kept] + [SENTINEL]
    assert list(rsp.values) == [SENTINEL] * 3 + [at for _, at in kept] + [SENTINEL]


# ---- box of ranges ------------------------------------------------------------------

def test_dense_range_box_example(px):
    index = Out(2, np.int32)
    rnidxs = Out(5, np.int32)
    got = px._c_closure_306(i32([0, 1]), i32([2, 3]), index.a, 1, 2, i32([10, 11, 12, 13, 14, 15]), rnidxs.a,
                            i32([2, 3]), i64([3, 1]))
    assert got == 5
    assert list(rnidxs.values) == [SENTINEL, 11, 12, 14, 15]
    assert list(index.values) == [1, 2]


def test_sparse_range_box_example(px):
    args = dict(astart=i32([1, 1]), astop=i32([3, 3]), shape=i32([3, 3]), stride=i64([3, 1]))
    sp, nidxs = i64([0, 4, 5, 8]), i32([10, 11, 12, 13])
    index = Out(2, np.int32)
    assert px._c_closure_307(args["astart"], args["astop"], 0, index.a, 2, nidxs, args["shape"], sp,
                             args["stride"]) == 3
    rnidxs, rsp = Out(3, np.int32), Out(3, np.int64)
    assert px._c_closure_309(args["astart"], args["astop"], index.a, 0, 2, nidxs, rnidxs.a, rsp.a, i64([2, 1]),
                             args["shape"], sp, args["stride"]) == 3
    assert list(rsp.values) == [0, 1, 3]
    assert list(rnidxs.values) == [11, 12, 13]


BOXES = [
    ((4, 5, 3), (1, 0, 1), (3, 4, 3)),
    ((6,), (2,), (5,)),
    ((2, 1, 7), (0, 0, 3), (2, 1, 4)),
    ((3, 4), (0, 0), (3, 4)),
    ((3, 4), (2, 2), (2, 4)),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape,astart,astop", BOXES)
def test_dense_range_box_matches_numpy(px, layout, shape, astart, astop):
    size = int(np.prod(shape))
    nidxs = (np.arange(size) * 5 - 20).astype(np.int32)
    expect = nidxs.reshape(shape)[tuple(slice(a, b) for a, b in zip(astart, astop))].reshape(-1)
    nd = len(shape)
    rnidxs = Out(len(expect) + 1, np.int32, layout)
    got = px._c_closure_306(i32(astart, layout), i32(astop, layout), Out(nd, np.int32, layout).a, 0, nd,
                            i32(nidxs, layout), rnidxs.a, i32(shape, layout), i64(row_major_strides(shape), layout))
    assert got == len(expect)
    assert (rnidxs.values[:-1] == expect).all() and rnidxs.values[-1] == SENTINEL


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape,astart,astop", BOXES)
def test_sparse_range_box_matches_numpy(px, layout, shape, astart, astop):
    rng = np.random.default_rng(sum(shape) + sum(astart))
    size = int(np.prod(shape))
    sp = random_pattern(rng, size, 0.5)
    nidxs = rng.integers(-(2 ** 31), 2 ** 31, size=len(sp)).astype(np.int32)
    marker = np.full(size, -1, dtype=np.int64)
    marker[sp] = np.arange(len(sp))
    box = marker.reshape(shape)[tuple(slice(a, b) for a, b in zip(astart, astop))].reshape(-1)
    keep = np.flatnonzero(box >= 0)
    nd = len(shape)
    common = (i32(shape, layout), i64(sp, layout), i64(row_major_strides(shape), layout))
    index = Out(nd, np.int32, layout)
    assert px._c_closure_307(i32(astart, layout), i32(astop, layout), 2, index.a, nd, i32(nidxs, layout),
                             *common) == 2 + len(keep)
    rnidxs, rsp = Out(2 + len(keep), np.int32, layout), Out(2 + len(keep), np.int64, layout)
    rstride = row_major_strides([b - a for a, b in zip(astart, astop)])
    got = px._c_closure_309(i32(astart, layout), i32(astop, layout), index.a, 2, nd, i32(nidxs, layout), rnidxs.a,
                            rsp.a, i64(rstride, layout), *common)
    assert got == 2 + len(keep)
    assert (rsp.values[2:] == keep).all() and (rnidxs.values[2:] == nidxs[box[keep]]).all()
    assert (rsp.values[:2] == SENTINEL).all() and (rnidxs.values[:2] == SENTINEL).all()


def test_range_box_without_axes_keeps_everything(px):
    nidxs = i32([5, 6, 7])
    rnidxs = Out(3, np.int32)
    assert px._c_closure_306(None, None, None, 0, 0, nidxs, rnidxs.a, None, None) == 3
    assert list(rnidxs.values) == [5, 6, 7]
    assert px._c_closure_307(None, None, 1, None, 0, nidxs, None, i64([0, 4, 9]), None) == 4
    rnidxs, rsp = Out(3, np.int32), Out(3, np.int64)
    assert px._c_closure_309(None, None, None, 0, 0, nidxs, rnidxs.a, rsp.a, None, None, i64([0, 4, 9]), None) == 3
    assert list(rsp.values) == [0, 0, 0] and list(rnidxs.values) == [5, 6, 7]


def test_sparse_range_box_counts_by_nidxs(px):
    # Only the length of nidxs bounds the loop: the extra pattern entry is not read.
    index = Out(1, np.int32)
    assert px._c_closure_307(i32([0]), i32([10]), 0, index.a, 1, i32([1, 2]), i32([10]), i64([1, 2, 3]),
                             i64([1])) == 2


# ---- copies into a list -------------------------------------------------------------

@pytest.mark.parametrize("layout", LAYOUTS)
def test_pattern_into_list(px, layout):
    dest = Out(7, np.int64, layout)
    px._c_closure_303(dest.a, i32([9, 9, 9], layout), 2, None)
    assert list(dest.values) == [SENTINEL, SENTINEL, 0, 1, 2, SENTINEL, SENTINEL]
    px._c_closure_303(dest.a, i32([9, 9, 9]), 4, i64([3, 8, 2 ** 40], layout))
    assert list(dest.values) == [SENTINEL, SENTINEL, 0, 1, 3, 8, 2 ** 40]
    px._c_closure_303(dest.a, i32([9, 9, 9]), 0, i64([]))
    assert list(dest.values) == [SENTINEL, SENTINEL, 0, 1, 3, 8, 2 ** 40]
    px._c_closure_303(None, None, 0, None)


@pytest.mark.parametrize("entry", [312, 557])
@pytest.mark.parametrize("layout", LAYOUTS)
def test_copy_int32_list(px, entry, layout):
    kernel = getattr(px, "_c_closure_%d" % entry)
    dst = Out(6, np.int32, layout)
    kernel(dst.a, i32([-3, 4, 2 ** 31 - 1], layout), 2)  # (dst, nidxs, pos) and (ri32, shape, rshape_base)
    assert list(dst.values) == [SENTINEL, SENTINEL, -3, 4, 2 ** 31 - 1, SENTINEL]
    kernel(None, None, 5)


# Shapes whose linear indexes pass 2^31 with a few stored entries; the positions
# in the box are int64 too (a box as large as the shape keeps the keys).
BOX_KEYS = [
    ((2 ** 30, 3), [2, 3 * 2 ** 29 + 1, 3 * 2 ** 29 + 2, 3 * 2 ** 30 - 1], (2 ** 29, 1), (2 ** 30, 3)),
    ((3, 2 ** 31 - 1), [7, 2 ** 31 + 4, 3 * (2 ** 31 - 1) - 3], (0, 0), (3, 2 ** 31 - 1)),
    ((3, 2 ** 31 - 1), [7, 2 ** 31 + 4, 3 * (2 ** 31 - 1) - 3], (1, 4), (3, 2 ** 31 - 2)),
    ((100000, 100000), [5, 50000 * 100000 + 5, 10 ** 10 - 1], (50000, 0), (100000, 100000)),
    ((2 ** 20, 2 ** 20, 4), [5, 2 ** 32 + 5, 2 ** 42 - 1], (1, 0, 0), (2 ** 20, 2 ** 20, 4)),
    ((2 ** 20, 2 ** 20, 4), [5, 2 ** 32 + 5, 2 ** 42 - 1], (0, 1, 1), (1, 2, 2)),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape,sp,astart,astop", BOX_KEYS)
def test_sparse_range_box_keys_beyond_int32(px, layout, shape, sp, astart, astop):
    nidxs = [-(2 ** 31) + k for k in range(len(sp))]
    kept = box_model(shape, sp, astart, astop)
    nd = len(shape)
    common = (i32(shape, layout), i64(sp, layout), i64(row_major_strides(shape), layout))
    index = Out(nd, np.int32, layout)
    assert px._c_closure_307(i32(astart, layout), i32(astop, layout), 2, index.a, nd, i32(nidxs, layout),
                             *common) == 2 + len(kept)
    assert list(index.values) == coords(int(sp[-1]), shape)
    rnidxs, rsp = Out(2 + len(kept), np.int32, layout), Out(2 + len(kept), np.int64, layout)
    rstride = row_major_strides([b - a for a, b in zip(astart, astop)])
    assert px._c_closure_309(i32(astart, layout), i32(astop, layout), index.a, 2, nd, i32(nidxs, layout), rnidxs.a,
                             rsp.a, i64(rstride, layout), *common) == 2 + len(kept)
    assert list(rsp.values) == [SENTINEL] * 2 + [at for _, at in kept]
    assert list(rnidxs.values) == [SENTINEL] * 2 + [nidxs[i] for i, _ in kept]
