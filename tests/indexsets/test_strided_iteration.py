"""Strided counter and box counter, stepped one element per call."""
import itertools

import numpy as np
import pytest

from support.indexsets import INT64_FORMATS, LAYOUTS, i32v, i64v, strides


@pytest.mark.parametrize("entry", [100, 101, 103])
def test_fill(px, entry):
    st = i64v([1, 2, 3, 4], layout="strided")
    getattr(px, "_c_closure_%d" % entry)(3, st, 2**40)
    assert list(st) == [2**40] * 3 + [4]
    getattr(px, "_c_closure_%d" % entry)(0, None, 5)


def walk(px, dims, stv, origin, steps, layout="contiguous"):
    nd = len(dims)
    ii = i32v([0] * nd, layout)
    st = i64v([0] * nd, layout=layout)
    px._c_closure_100(nd, st, origin)
    offsets = [int(st[0])]
    for _ in range(steps):
        px._c_closure_102(i32v(dims, layout), ii, nd, st, i64v(stv, layout=layout))
        offsets.append(int(st[0]))
    return offsets, list(ii), list(st)


def test_strided_worked_example(px):
    offs, ii, st = walk(px, [2, 3], [3, 1], 0, 3)
    assert offs == [0, 1, 2, 3] and ii == [0, 1] and st == [3, 3]
    offs, ii, st = walk(px, [2, 3], [3, 1], 0, 6)
    assert offs == [0, 1, 2, 3, 4, 5, 6] and ii == [0, 2] and st == [6, 6]
    offs, _, _ = walk(px, [2, 3], [1, 2], 0, 5)
    assert offs == [0, 2, 4, 1, 3, 5]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("dims", [[3, 1, 4], [2, 2, 2, 3], [1, 5], [4, 1, 1]])
def test_strided_walk_matches_numpy(px, layout, dims):
    rng = np.random.default_rng(len(dims))
    stv = list(rng.integers(-50, 50, size=len(dims)))
    origin = 1000
    n = int(np.prod(dims))
    offs, _, _ = walk(px, dims, stv, origin, n - 1, layout)
    want = [origin + sum(int(c) * s for c, s in zip(idx, stv)) for idx in itertools.product(*map(range, dims))]
    assert offs == want


def test_strided_invariant(px):
    dims, stv = [3, 2, 4], [100, 10, 1]
    nd = 3
    ii, st = i32v([0] * nd), i64v([0] * nd)
    px._c_closure_101(nd, st, 7)
    for _ in range(13):
        px._c_closure_102(i32v(dims), ii, nd, st, i64v(stv))
        for j in range(nd):
            assert st[j] == 7 + sum(ii[l] * stv[nd - 1 - l] for l in range(j, nd))


def test_strided_one_axis(px):
    ii, st = i32v([4]), i64v([10])
    px._c_closure_102(None, ii, 1, st, i64v([2**40]))
    assert list(ii) == [5] and list(st) == [10 + 2**40]


def test_strided_large_strides(px):
    offs, _, _ = walk(px, [2, 2], [2**40, 2**33], 0, 3)
    assert offs == [0, 2**33, 2**40, 2**40 + 2**33]


def test_strided_required_arrays(px):
    with pytest.raises(TypeError):
        px._c_closure_102(None, None, 1, i64v([0]), i64v([1]))


# --- offsets past 2^31 ------------------------------------------------------

@pytest.mark.parametrize("entry", [100, 101, 103])
@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("origin", [2**31, -2**31 - 1, 2**32 + 5, ~(2**33), -2**40])
def test_fill_origin_beyond_int32(px, entry, fmt, origin):
    st = i64v([1, 2, 3], fmt, "strided")
    getattr(px, "_c_closure_%d" % entry)(2, st, origin)
    assert list(st) == [origin, origin, 3]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("dims, stv, origin", [
    ([2, 3, 2], [2**40, -(2**32 + 5), 2**31], 2**33),
    ([3, 2], [2**31 - 1, 2**31], -2**40),
    ([2, 2, 2], [-(2**32), 2**32 + 1, 1], 2**32 - 1),
])
def test_strided_walk_offsets_beyond_int32(px, layout, dims, stv, origin):
    n = int(np.prod(dims))
    offs, ii, st = walk(px, dims, stv, origin, n - 1, layout)
    points = list(itertools.product(*map(range, dims)))
    assert offs == [origin + sum(c * s for c, s in zip(p, stv)) for p in points]
    nd = len(dims)
    assert st == [origin + sum(ii[l] * stv[nd - 1 - l] for l in range(j, nd)) for j in range(nd)]


def box_walk(px, first, last, start, steps, layout="contiguous"):
    ndidx = i32v(start, layout)
    seen = [list(ndidx)]
    for _ in range(steps):
        px._c_closure_106(i32v(first, layout), i32v(last, layout), ndidx)
        seen.append(list(ndidx))
    return seen


def test_box_worked_examples(px):
    assert box_walk(px, [0, 0, 0], [2, 2, 2], [0, 1, 1], 1)[-1] == [1, 0, 0]
    assert box_walk(px, [3], [9], [4], 2) == [[4], [5], [6]]
    assert box_walk(px, [3], None, [4], 1)[-1] == [5]


@pytest.mark.parametrize("layout", LAYOUTS)
def test_box_walk_matches_product(px, layout):
    first, last = [1, 0, 2], [3, 2, 5]
    n = int(np.prod(np.subtract(last, first)))
    seen = box_walk(px, first, last, first, n, layout)
    want = [list(t) for t in itertools.product(*(range(a, b) for a, b in zip(first, last)))]
    assert seen[:n] == want
    assert seen[n] == [3, 0, 2]


def test_box_empty_multi_index(px):
    # no axis to step: nothing is written
    big = np.full(3, 7, np.int32)
    px._c_closure_106(None, None, big[1:1])
    assert list(big) == [7, 7, 7]
