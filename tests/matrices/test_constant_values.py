"""A constant's values in element order (dense, or at a pattern), fills and scaled
copies of low-rank factors."""
import numpy as np
import pytest

from support.arrays import f64, i32, i64, reserved
from support.matrices import SENTINEL_F, view


def test_dense_values_row_by_row(px):
    values2 = np.arange(6.0).reshape(2, 3)
    for v2 in (values2, np.asfortranarray(values2), values2.T.copy().T):
        vals = f64(np.full(7, SENTINEL_F))
        px._c_closure_313(i32([2, 3]), vals, v2)
        assert list(vals) == [0.0, 1.0, 2.0, 3.0, 4.0, 5.0, SENTINEL_F]
    vals = view(f64(np.zeros(6)), 2)
    px._c_closure_313(i32([3, 2]), vals, values2.T)
    assert np.array_equal(vals, values2.T.ravel())


def test_dense_values_without_rows(px):
    px._c_closure_313(i32([0]), None, None)  # shape[1] is not read
    px._c_closure_313(i32([2, 0]), None, None)
    with pytest.raises(TypeError):
        px._c_closure_313(None, None, None)


def test_values_at_a_pattern(px):
    values2 = np.arange(6.0).reshape(2, 3) * 10
    vals = f64(np.full(3, SENTINEL_F))
    px._c_closure_314(i32([2, 3]), i64([1, 5]), vals, values2)
    assert list(vals) == [10.0, 50.0, SENTINEL_F]
    px._c_closure_314(None, i64([]), None, None)


def test_values_at_a_pattern_against_numpy(px):
    rng = np.random.default_rng(2)
    values2 = rng.standard_normal((7, 9))
    sp = np.sort(rng.choice(63, 20, replace=False))
    vals = view(f64(np.zeros(20)), 3)
    px._c_closure_314(view(i32([7, 9]), 2), view(i64(sp, "l"), 2), vals, values2[:, ::1])
    assert np.array_equal(vals, values2.ravel()[sp])
    cvals = f64(np.full(21, SENTINEL_F))
    px._c_closure_315(cvals, i32(np.zeros(20)), i64(sp), values2.ravel())
    assert np.array_equal(cvals[:20], values2.ravel()[sp]) and cvals[20] == SENTINEL_F


def test_flat_values_count_comes_from_nidxs(px):
    cvals = f64(np.full(3, SENTINEL_F))
    px._c_closure_315(cvals, i32([0, 0]), i64([4, 1, 0]), f64([0.5, 1.5, 2.5, 3.5, 4.5]))
    assert list(cvals) == [4.5, 1.5, SENTINEL_F]
    px._c_closure_315(None, None, None, None)


def test_fill(px):
    vals = view(f64(np.full(5, SENTINEL_F)), 2)
    px._c_closure_316(4, vals, -0.0)
    assert list(vals[:4]) == [0.0] * 4 and np.signbit(vals[:4]).all() and vals[4] == SENTINEL_F
    px._c_closure_316(0, None, 1.0)


@pytest.mark.parametrize("n", [593, 594])
def test_scaled_factor(px, n):
    f = getattr(px, "_c_closure_%d" % n)
    old = f64([1.0, 0.0, -0.0, 2.5, 7.0])
    new = f64(np.full(5, SENTINEL_F))
    f(new, -1.0, 4, old)
    assert list(new) == [-1.0, -0.0, 0.0, -2.5, SENTINEL_F]
    assert list(np.signbit(new[:4])) == [True, True, False, True]
    assert list(old) == [1.0, 0.0, -0.0, 2.5, 7.0]
    f(old, 3.0, 5, old)  # in place when the caller passes the same array
    assert list(old) == [3.0, 0.0, -0.0, 7.5, 21.0]
    f(None, 2.0, 0, None)


# ---------------------------------------------------------------------------
# Pattern keys beyond int32
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("shape,sp", [
    ((2**16, 2**17), [5, 2**31, 2**32 + 5, 2**33 - 1]),     # rows 0, 2^14, 2^15 and the last
    ((2**30, 3), [2, 2**31, 3 * 2**30 - 1]),                # the (2^30, 3) shape
    ((3, 2**31 - 1), [2**31 - 2, 2**31 - 1, 2**32 + 1]),    # keys of row 1 and row 2
])
@pytest.mark.parametrize("fmt,step", [("q", 1), ("l", 2)])
def test_values_at_a_pattern_beyond_int32(px, shape, sp, fmt, step):
    # Row sp / shape[1] and column sp % shape[1] in int64.
    rows, cols = shape
    values2 = reserved("f64", rows * cols).reshape(rows, cols)
    cells = [divmod(k, cols) for k in sp]
    for n, (q, r) in enumerate(cells):
        values2[q, r] = 1.5 + n
    vals = view(f64([SENTINEL_F] * (len(sp) + 1)), step)
    px._c_closure_314(i32(shape), view(i64(sp, fmt), step), vals, values2)
    assert list(vals) == [1.5 + n for n in range(len(sp))] + [SENTINEL_F]


@pytest.mark.parametrize("fmt,step", [("q", 1), ("l", 2)])
def test_flat_values_at_a_pattern_beyond_int32(px, fmt, step):
    sp = [2**32 + 5, 5, 2**31, 2**31 - 1]
    values = reserved("f64", 2**32 + 6)
    for n, k in enumerate(sp):
        values[k] = -0.5 - n
    cvals = view(f64([SENTINEL_F] * (len(sp) + 1)), step)
    px._c_closure_315(cvals, i32([0] * len(sp)), view(i64(sp, fmt), step), values)
    assert list(cvals) == [-0.5 - n for n in range(len(sp))] + [SENTINEL_F]
