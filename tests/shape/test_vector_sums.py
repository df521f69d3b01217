"""Sums, maxima and counts over int32 vectors."""
import numpy as np
import pytest

from support.arrays import i32
from support.shape import LAYOUT_IDS, LAYOUTS, SENTINEL, call, stack_with, wrap32

# (entry point, argument order, array name)
SUM = [
    (221, ["n", "numnz", "acc"], "numnz"), (245, ["n", "numnz", "acc"], "numnz"),
    (227, ["acc", "n", "sdims"], "sdims"), (419, ["acc", "d1s", "n"], "d1s"),
    (611, ["acc", "idims", "n"], "idims"), (612, ["acc", "jdims", "n"], "jdims"),
]
MAXIMUM = [
    (59, ["acc", "n", "shape"], "shape"), (211, ["acc", "n", "rshape"], "rshape"),
    (233, ["acc", "n", "rshape"], "rshape"), (222, ["n", "nds", "acc"], "nds"),
]
SEGMENT_MAXIMUM = [
    (426, ["acc", "ri32", "n", "rshape_base"]),
    (511, ["acc", "n", "shape_base", "wi32"]), (543, ["acc", "n", "shape_base", "wi32"]),
]


def ids(table):
    return ["c%d" % e[0] for e in table]


def random_vector(rng, length):
    pool = [0, 1, -1, 5, 2 ** 31 - 1, -2 ** 31, 100, -7]
    return [int(pool[j]) for j in rng.integers(0, len(pool), size=length)]


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
@pytest.mark.parametrize("entry", SUM, ids=ids(SUM))
def test_sum(px, entry, layout):
    number, order, name = entry
    rng = np.random.default_rng(number)
    for _ in range(20):
        v = random_vector(rng, int(rng.integers(0, 7)))
        n = int(rng.integers(-2, len(v) + 1))
        acc = int(rng.integers(-10, 10))
        got = call(px, number, order, acc=acc, n=n, **{name: layout(v)})
        assert got == wrap32(acc + sum(v[:max(n, 0)]))
    assert call(px, number, order, acc=0, n=2, **{name: i32([2 ** 31 - 1, 1])}) == -2 ** 31
    assert call(px, number, order, acc=4, n=0, **{name: None}) == 4


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
def test_whole_sum(px, layout):
    assert px._c_closure_287(layout([1, 2, 3]), 10) == 16
    assert px._c_closure_287(layout([2 ** 31 - 1, 1]), 0) == -2 ** 31
    assert px._c_closure_287(None, 10) == 10


def test_stacking_axis_extent(px):
    fn = px._c_closure_415
    # wi32 holds shapes (2, 3) at 0 and (5, 3) at 4.
    wi32 = i32([2, 3, SENTINEL, SENTINEL, 5, 3])
    bases = i32([0, 4])
    assert fn(0, 2, 2, 0, bases, wi32) == 7
    assert fn(1, 2, 2, 1, bases, wi32) == 7
    # A new axis: acc is replaced by n, nothing is read.
    assert fn(2, 3, 2, 7, None, None) == 3
    assert fn(0, 0, 2, 9, None, None) == 9
    rng = np.random.default_rng(415)
    for layout in LAYOUTS:
        for _ in range(10):
            n, nd = int(rng.integers(0, 5)), int(rng.integers(1, 4))
            shapes = [random_vector(rng, nd) for _ in range(n)]
            wi32, bases = [], []
            for s in shapes:
                wi32 += [SENTINEL] * int(rng.integers(0, 3))
                bases.append(len(wi32))
                wi32 += s
            axis = int(rng.integers(0, nd))
            want = wrap32(5 + sum(s[axis] for s in shapes))
            assert fn(axis, n, nd, 5, layout(bases), layout(wi32 + [SENTINEL])) == want


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
def test_prefix_offsets(px, layout):
    offset = layout([10, SENTINEL, SENTINEL, SENTINEL])
    px._c_closure_230(3, offset, layout([2, 3, 4]))
    assert list(offset) == [10, 12, 15, SENTINEL]
    # sdims[n-1] is not read: a short sdims is enough.
    offset = layout([0, SENTINEL, SENTINEL])
    px._c_closure_230(3, offset, layout([2 ** 31 - 1, 1]))
    assert list(offset) == [0, 2 ** 31 - 1, -2 ** 31]
    for n in (1, 0, -3):
        offset = layout([4, SENTINEL])
        px._c_closure_230(n, offset, None)
        assert list(offset) == [4, SENTINEL]
    px._c_closure_230(0, None, None)


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
@pytest.mark.parametrize("entry", MAXIMUM, ids=ids(MAXIMUM))
def test_maximum(px, entry, layout):
    number, order, name = entry
    rng = np.random.default_rng(number)
    for _ in range(20):
        v = random_vector(rng, int(rng.integers(0, 7)))
        n = int(rng.integers(-1, len(v) + 1))
        acc = int(rng.integers(-10, 10))
        assert call(px, number, order, acc=acc, n=n, **{name: layout(v)}) == max([acc] + v[:max(n, 0)])
    assert call(px, number, order, acc=100, n=2, **{name: layout([3, 4])}) == 100
    assert call(px, number, order, acc=0, n=2, **{name: layout([-3, -4])}) == 0
    assert call(px, number, order, acc=-5, n=0, **{name: None}) == -5


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
def test_maximum_from_entry_1(px, layout):
    fn = px._c_closure_291
    assert fn(0, 3, layout([99, 4, 2])) == 4
    assert fn(-1, 1, layout([99])) == -1
    assert fn(-1, 0, None) == -1
    # Entry 0 is never read: n = 1 with None.
    assert fn(3, 1, None) == 3


@pytest.mark.parametrize("entry", SEGMENT_MAXIMUM, ids=ids(SEGMENT_MAXIMUM))
def test_segment_maximum(px, entry):
    number, order = entry
    st = stack_with([3, 9, 2], 2, fill=1000)
    values = dict(ri32=st, wi32=st, rshape_base=2, shape_base=2)
    assert call(px, number, order, acc=0, n=3, **values) == 9
    assert call(px, number, order, acc=0, n=1, **values) == 3
    assert call(px, number, order, acc=11, n=3, **values) == 11
    assert call(px, number, order, acc=-1, n=0, ri32=None, wi32=None, rshape_base=5, shape_base=5) == -1


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
def test_maximum_and_minimum_from_entry_1(px, layout):
    fn = px._c_closure_571
    nds = layout([3, 1, 5, 2])
    assert fn(3, 3, 4, nds) == (5, 1)
    assert fn(10, -10, 4, nds) == (10, -10)
    assert fn(0, 0, 1, None) == (0, 0)
    assert fn(7, 8, 0, None) == (7, 8)
    # Entry 0 is not read even when it is the extreme value.
    assert fn(2, 2, 3, layout([100, 2, 2])) == (2, 2)


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
def test_counts(px, layout):
    assert px._c_closure_198(3, 0, layout([1, 0, 3])) == 2
    assert px._c_closure_198(2, 5, layout([1, 0, 3])) == 6
    assert px._c_closure_198(0, 5, None) == 5
    assert px._c_closure_198(1, 2 ** 31 - 1, layout([4])) == -2 ** 31
    assert px._c_closure_565(layout([1, 0, 3]), 0) == 1
    assert px._c_closure_565(layout([2, 2, -4, 1]), 10) == 12
    assert px._c_closure_565(None, 10) == 10
    # The count of extents other than 1 sizes the squeezed shape.
    shape = [1, 3, 1, 4, 0]
    count = px._c_closure_198(len(shape), 0, layout(shape))
    real = layout([SENTINEL] * count)
    px._c_closure_199(len(shape), real, layout(shape))
    assert list(real) == [3, 4, 0]
