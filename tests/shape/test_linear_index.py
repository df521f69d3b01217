"""Linear index and multi-index: folds and digit splits in int64."""
import numpy as np
import pytest

from support.arrays import i32
from support.shape import LAYOUT_IDS, LAYOUTS, SENTINEL, tdiv, trem, wrap32, wrap64


def split_reference(lin, shape, m):
    """Coordinates of axes m-1 down to 1 and what is left for axis 0."""
    coords = {}
    for i in range(m - 1, 0, -1):
        coords[i] = trem(lin, shape[i])
        lin = tdiv(lin, shape[i])
    return coords, lin


# ---- folds -----------------------------------------------------------------------------

@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
def test_key_fold(px, layout):
    fn = px._c_closure_263
    assert fn(layout([1, 2, 3]), 1, layout([2, 3, 4])) == 23
    assert fn(layout([1, 2, 3]), 0, layout([2, 3, 4])) == 11
    assert fn(layout([9]), 5, layout([2])) == 5
    assert fn(None, 5, None) == 5
    # The number of axes comes from the key: a longer shape is not read past it.
    assert fn(layout([0, 1]), 2, layout([2, 3, 4])) == 7


@pytest.mark.parametrize("number", [298, 299])
def test_row_major_fold_pinned(px, number):
    """The back-to-front fold is built as the row-major fold with the seed as
    the part before axis 0."""
    fn = getattr(px, "_c_closure_%d" % number)
    shape = i32([2, 3, 4])
    assert fn(i32([1, 2, 3]), 0, 3, shape) == 23
    assert fn(i32([1, 2, 3]), 1, 3, shape) == 1 * 24 + 23
    assert fn(i32([0, 0, 3]), 0, 3, shape) == 3  # the last coordinate counts
    assert fn(i32([5]), 0, 1, i32([9])) == 5
    assert fn(None, 77, 0, None) == 77
    assert fn(None, 77, -2, None) == 77


@pytest.mark.parametrize("number", [298, 299])
@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
def test_row_major_fold_matches_numpy(px, number, layout):
    fn = getattr(px, "_c_closure_%d" % number)
    rng = np.random.default_rng(number)
    for _ in range(40):
        nd = int(rng.integers(1, 6))
        shape = [int(x) for x in rng.integers(1, 7, size=nd)]
        idx = tuple(int(rng.integers(0, e)) for e in shape)
        want = int(np.ravel_multi_index(idx, shape))
        assert fn(layout(list(idx)), 0, nd, layout(shape)) == want
        # The key fold seeded with key[0] agrees.
        assert px._c_closure_263(layout(list(idx)), idx[0], layout(shape)) == want


def test_folds_are_int64_and_wrap(px):
    shape = i32([65536, 65536])
    assert px._c_closure_298(i32([65535, 65535]), 0, 2, shape) == 2 ** 32 - 1
    assert px._c_closure_263(i32([65535, 65535]), 65535, shape) == 2 ** 32 - 1
    assert px._c_closure_298(i32([-1, -2]), 0, 2, i32([3, 4])) == -6
    big = i32([2 ** 31 - 1] * 3)
    want = 0
    for k in range(3):
        want = wrap64(want * (2 ** 31 - 1) + 2 ** 31 - 1)
    assert px._c_closure_299(big, 0, 3, big) == want
    assert px._c_closure_263(big, 2 ** 31 - 1, big) == want


# ---- digit splits -------------------------------------------------------------------------

@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
@pytest.mark.parametrize("lin, shape, want", [
    (23, [2, 3, 4], [1, 2, 3]), (30, [2, 3, 4], [2, 1, 2]), (-1, [3, 4], [0, -1]),
    (2 ** 32 - 1, [65536, 65536], [65535, 65535]), (5, [7], [5]),
])
def test_digit_splits_worked_examples(px, layout, lin, shape, want):
    dest = layout([SENTINEL] * (len(shape) + 1))
    px._c_closure_264(dest, lin, layout(shape))
    assert list(dest) == want + [SENTINEL]
    res = layout([SENTINEL] * (len(shape) + 1))
    px._c_closure_266(lin, res, layout(shape))
    assert list(res) == want + [SENTINEL]
    k = layout([SENTINEL] * (len(shape) + 1))
    left = px._c_closure_265(k, len(shape), lin, layout(shape))
    if len(shape) >= 2:
        assert left == want[0] and list(k) == [SENTINEL] + want[1:] + [SENTINEL]
    else:
        assert left == lin and list(k) == [SENTINEL] * 2


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
def test_digit_splits_match_numpy(px, layout):
    rng = np.random.default_rng(264)
    for _ in range(60):
        nd = int(rng.integers(1, 6))
        shape = [int(x) for x in rng.integers(1, 9, size=nd)]
        lin = int(rng.integers(0, int(np.prod(shape))))
        want = [int(c) for c in np.unravel_index(lin, shape)]
        dest = layout([SENTINEL] * nd)
        px._c_closure_264(dest, lin, layout(shape))
        assert list(dest) == want


def test_digit_splits_random_signed(px):
    """Negative and out-of-range indexes, negative extents: truncating division."""
    rng = np.random.default_rng(266)
    for _ in range(200):
        nd = int(rng.integers(1, 5))
        shape = [int(x) for x in rng.choice([1, 2, 3, 7, -3, 65536, 2 ** 31 - 1, -2 ** 31], size=nd)]
        lin = int(rng.choice([0, 1, -1, 2 ** 40 + 3, -2 ** 63, 2 ** 63 - 1, -12345]))
        coords, left = split_reference(lin, shape, nd)
        want = [wrap32(left)] + [wrap32(coords[i]) for i in range(1, nd)]
        res = i32([SENTINEL] * nd)
        px._c_closure_266(lin, res, i32(shape))
        assert list(res) == want
        k = i32([SENTINEL] * nd)
        got = px._c_closure_265(k, nd, lin, i32(shape))
        assert got == (left if nd >= 2 else lin)


def test_most_negative_index_divided_by_minus_one(px):
    """-2^63 / -1 wraps to -2^63 (remainder 0) instead of trapping."""
    res = i32([SENTINEL, SENTINEL])
    px._c_closure_266(-2 ** 63, res, i32([5, -1]))
    assert list(res) == [0, 0]
    k = i32([SENTINEL, SENTINEL])
    assert px._c_closure_265(k, 2, -2 ** 63, i32([5, -1])) == -2 ** 63
    assert list(k) == [SENTINEL, 0]


def test_digit_split_edges(px):
    # An empty or None shape: 264 writes nothing, 266 writes res[0] = lin (low 32 bits).
    dest = i32([SENTINEL])
    px._c_closure_264(dest, 5, i32([]))
    px._c_closure_264(None, 5, None)
    assert list(dest) == [SENTINEL]
    res = i32([SENTINEL, SENTINEL])
    px._c_closure_266(2 ** 32 + 7, res, None)
    assert list(res) == [7, SENTINEL]
    px._c_closure_266(-3, res, i32([]))
    assert list(res) == [-3, SENTINEL]
    # 265 with n < 2 returns lin without writing; None is fine there.
    assert px._c_closure_265(None, 1, 99, None) == 99
    assert px._c_closure_265(None, -1, 99, None) == 99
    with pytest.raises(TypeError):
        px._c_closure_266(0, None, None)


# ---- keys beyond the int32 range ----------------------------------------------------------

def fold_reference(acc, coords, shape):
    for c, e in zip(coords, shape):
        acc = wrap64(acc * e + c)
    return acc


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
@pytest.mark.parametrize("shape, coords", [
    ([2 ** 20, 2 ** 20, 4], [2 ** 20 - 1, 2 ** 20 - 1, 3]), ([2 ** 30, 3], [2 ** 30 - 1, 2]),
    ([100000, 100000], [99999, 99999]), ([100000, 100000], [42949, 67301]), ([3, 7, 2 ** 20, 2 ** 20], [2, 6, 5, 9]),
])
@pytest.mark.parametrize("seed", [0, 2 ** 40, -(2 ** 40), ~(2 ** 33)])
def test_folds_beyond_int32(px, layout, shape, coords, seed):
    """Linear indexes past 2^31 (42949 * 100000 + 67301 = 2^32 + 5) and seeds beyond int32, exact in int64."""
    want = fold_reference(seed, coords, shape)
    assert seed != 0 or want == int(np.ravel_multi_index(coords, shape))
    for number in (298, 299):
        assert getattr(px, "_c_closure_%d" % number)(layout(coords), seed, len(shape), layout(shape)) == want
    # The key fold takes the part before axis 1 as its seed.
    assert px._c_closure_263(layout(coords), wrap64(seed * shape[0] + coords[0]), layout(shape)) == want


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
@pytest.mark.parametrize("shape", [[2 ** 20, 2 ** 20, 4], [2 ** 30, 3], [100000, 100000], [7, 2 ** 31 - 1]])
@pytest.mark.parametrize("lin", [2 ** 31 - 1, 2 ** 31, 2 ** 32 + 5, 2 ** 40 + 7, -(2 ** 40), ~(2 ** 33)])
def test_digit_splits_beyond_int32(px, layout, shape, lin):
    """Coordinates of linear indexes past 2^31, positive and negative; the part left for axis 0 in int64."""
    nd = len(shape)
    coords, left = split_reference(lin, shape, nd)
    want = [wrap32(left)] + [coords[i] for i in range(1, nd)]
    dest = layout([SENTINEL] * (nd + 1))
    px._c_closure_264(dest, lin, layout(shape))
    assert list(dest) == want + [SENTINEL]
    res = layout([SENTINEL] * (nd + 1))
    px._c_closure_266(lin, res, layout(shape))
    assert list(res) == want + [SENTINEL]
    k = layout([SENTINEL] * (nd + 1))
    assert px._c_closure_265(k, nd, lin, layout(shape)) == left
    assert list(k) == [SENTINEL] + want[1:] + [SENTINEL]
