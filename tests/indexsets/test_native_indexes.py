"""Checks of patterns and tables, and linearisation of tables into patterns."""
import numpy as np
import pytest

from support.indexsets import INT64_FORMATS, LAYOUTS, TABLE_LAYOUTS, i32v, i64v, strides, table


# --- strictly increasing pattern (42) and range checks (391, 394) -----------

@pytest.mark.parametrize("sp, ok_in, ok_out", [
    ([3, 5, 5], 1, False), ([3, 5, 7], 1, True), ([3], 1, True), ([], 1, True), ([3], 0, False),
    ([1, 2, 3], 0, False), ([5, 4], 1, False), ([-2**63, -1, 0, 2**63 - 1], 1, True), (None, 1, True),
    (None, 0, False),
])
def test_strictly_increasing(px, sp, ok_in, ok_out):
    arr = None if sp is None else i64v(sp)
    assert px._c_closure_42(ok_in, arr) is ok_out


@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", LAYOUTS)
def test_strictly_increasing_random(px, fmt, layout):
    rng = np.random.default_rng(1)
    for _ in range(20):
        sp = np.sort(rng.integers(0, 40, size=rng.integers(0, 12)))
        assert px._c_closure_42(1, i64v(sp, fmt, layout)) is bool(np.all(np.diff(sp) > 0))


@pytest.mark.parametrize("vals, bad_in, bad_out", [
    ([0, 9], 0, False), ([10], 0, True), ([-1], 0, True), ([0, 10, 3], 0, True), ([], 0, False),
    ([0, 9], 1, True), (None, 0, False), (None, 1, True), ([-2**63], 0, True), ([2**63 - 1], 0, True),
])
def test_range_check(px, vals, bad_in, bad_out):
    arr = None if vals is None else i64v(vals, layout="strided")
    assert px._c_closure_391(bad_in, arr, 10) is bad_out
    assert px._c_closure_394(arr, 10, bad_in) is bad_out


def test_range_check_bound_is_int64(px):
    assert px._c_closure_391(0, i64v([2**40]), 2**40 + 1) is False
    assert px._c_closure_394(i64v([2**40]), 2**40, 0) is True


# --- table bounds check (392) ---------------------------------------------

@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
def test_table_check(px, layout):
    shape = i32v([2, 3])
    assert px._c_closure_392(table([[1, 2], [0, 0]], layout=layout), 2, shape, 0) is False
    assert px._c_closure_392(table([[1, 2], [0, 3]], layout=layout), 2, shape, 0) is True
    assert px._c_closure_392(table([[1, 2], [-1, 0]], layout=layout), 2, shape, 0) is True
    assert px._c_closure_392(table([[2, 0]], layout=layout), 2, shape, 0) is True
    # only nd columns are examined
    assert px._c_closure_392(table([[1, 9]], layout=layout), 1, shape, 0) is False
    # a flag that comes in set stays set
    assert px._c_closure_392(table([[0, 0]], layout=layout), 2, shape, 1) is True
    assert px._c_closure_392(None, 2, shape, 0) is False


def test_table_check_random(px):
    rng = np.random.default_rng(2)
    shape = [3, 1, 4]
    for _ in range(30):
        t = rng.integers(-1, 5, size=(rng.integers(0, 5), 3))
        want = bool(np.any((t < 0) | (t >= np.array(shape))))
        assert px._c_closure_392(table(t, 3, "transposed"), 3, i32v(shape), 0) is want


# --- linearisation with a bounds test (58) --------------------------------

@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
def test_checked_linearise_stops_at_first_bad_row(px, layout):
    shape, st = i32v([2, 3]), i32v([3, 1])
    out = np.full(4, -5, np.int64)
    t = table([[1, 2], [1, 3], [0, 0]], layout=layout)
    assert px._c_closure_58(0, 3, shape, t, out, st) is True
    assert list(out) == [5, -5, -5, -5]
    out[:] = -5
    assert px._c_closure_58(1, 3, shape, t, out, st) is True
    assert list(out) == [-5] * 4
    out[:] = -5
    assert px._c_closure_58(0, 2, shape, table([[1, 2], [0, 1], [9, 9]], layout=layout), out, st) is False
    assert list(out) == [5, 1, -5, -5]


def test_checked_linearise_columns_from_table(px):
    # the column count is the table's second extent; zero columns give 0
    out = np.full(3, -5, np.int64)
    t = np.zeros((2, 0), np.int32)
    assert px._c_closure_58(0, 2, i32v([4]), t, out, i32v([1])) is False
    assert list(out) == [0, 0, -5]


def test_checked_linearise_int32_products(px):
    # each coordinate-times-stride product is int32; the sum of two such products exceeds int32
    shape, st = i32v([2, 2**30]), i32v([2**30, 1])
    out = np.full(1, -5, np.int64)
    assert px._c_closure_58(0, 1, shape, table([[1, 2**30 - 1]]), out, st) is False
    assert out[0] == 2**31 - 1
    st = i32v([2**31 - 1, 1])
    assert px._c_closure_58(0, 1, shape, table([[1, 2**30 - 1]]), out, st) is False
    assert out[0] == 2**31 - 1 + 2**30 - 1


# --- linearisations (44, 562/564, 436, 393) --------------------------------

def linear_rows(t, nd, s):
    return [sum(int(t[i][j]) * int(s[j]) for j in range(nd)) for i in range(len(t))]


@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
def test_linearise_set_and_accumulate(px, fmt, layout):
    rng = np.random.default_rng(3)
    shape = [4, 1, 5]
    rows = rng.integers(0, 4, size=(6, 3)) % np.array(shape)
    s = strides(shape)
    want = list(np.ravel_multi_index(rows.T, shape))
    t = table(rows, layout=layout)
    sp = i64v(np.full(8, -5), fmt, "strided")
    px._c_closure_44(3, 6, sp, t, i64v(s, fmt, "strided"))
    assert list(sp) == want + [-5, -5]
    for entry in (562, 564):
        seed = i64v(np.arange(8) * 100, fmt)
        getattr(px, "_c_closure_%d" % entry)(6, 3, i64v(s, fmt), seed, t)
        assert list(seed) == [100 * i + w for i, w in enumerate(want)] + [600, 700]
    res = i64v(np.arange(6) + 1000, fmt, "strided")
    px._c_closure_436(3, res, i64v(s, fmt), t)
    assert list(res) == [1000 + i + w for i, w in enumerate(want)]


def test_linearise_without_axes(px):
    sp = i64v([7, 7, 7])
    px._c_closure_44(0, 2, sp, None, None)
    assert list(sp) == [0, 0, 7]
    sp = i64v([7, 7, 7])
    px._c_closure_562(2, 0, None, sp, None)
    assert list(sp) == [7, 7, 7]
    res = i64v([3, 4])
    px._c_closure_436(0, res, None, table([[5], [6]]))
    assert list(res) == [3, 4]
    px._c_closure_436(2, res, i64v([1, 1]), None)
    assert list(res) == [3, 4]


def test_linearise_int64_products(px):
    t = table([[2**31 - 1, 3]])
    sp = i64v([0])
    px._c_closure_44(2, 1, sp, t, i64v([2**32, 1]))
    assert sp[0] == (2**31 - 1) * 2**32 + 3
    t = table([[-1, 2]])
    px._c_closure_44(2, 1, sp, t, i64v([10, 1]))
    assert sp[0] == -8


@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
def test_linearise_by_shape(px, layout):
    out = i64v([-5, -5, -5])
    px._c_closure_393(table([[1, 2], [0, 1]], layout=layout), 2, i32v([2, 3]), out)
    assert list(out) == [5, 1, -5]
    px._c_closure_393(table([[4], [6]], layout=layout), 1, None, out)
    assert list(out) == [4, 6, -5]
    rng = np.random.default_rng(4)
    shape = [3, 4, 1, 5]
    rows = rng.integers(0, 60, size=(7, 4)) % np.array(shape)
    out = i64v(np.zeros(7), "l", "strided")
    px._c_closure_393(table(rows, layout=layout), 4, i32v(shape, "strided"), out)
    assert list(out) == list(np.ravel_multi_index(rows.T, shape))


def test_linearise_by_shape_int64_strides(px):
    out = i64v([0])
    px._c_closure_393(table([[1, 0, 0]]), 3, i32v([2, 2**20, 2**20]), out)
    assert out[0] == 2**40


@pytest.mark.parametrize("nd", [0, -1])
def test_linearise_by_shape_without_axes(px, nd):
    # no stride vector to fill: every row gets the empty sum, nothing else is touched
    out = i64v([-5, -5, -5])
    px._c_closure_393(table([[1, 2], [0, 1]]), nd, None, out)
    assert list(out) == [0, 0, -5]
    px._c_closure_393(None, nd, None, None)


# --- keys past 2^31 --------------------------------------------------------

# Neighbours that differ past 2^31 with equal (or reversed) low 32 bits.
ORDER_KEYS = [
    [5, 2 ** 32 + 5], [2 ** 32 + 5, 6], [2 ** 31 - 1, 2 ** 31], [2 ** 31, 2 ** 31 + 1, 2 ** 32],
    [-2 ** 40, 5, 2 ** 40], [2 ** 32 + 5, 2 ** 32 + 5], [~(2 ** 33), -5], [2 ** 32, 1],
]


@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("sp", ORDER_KEYS)
def test_strictly_increasing_keys_beyond_int32(px, fmt, layout, sp):
    assert px._c_closure_42(1, i64v(sp, fmt, layout)) is all(a < b for a, b in zip(sp, sp[1:]))


@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("vals, bound", [
    ([2 ** 32 + 5], 10), ([-2 ** 32 + 5], 10), ([5], 2 ** 32 + 6), ([2 ** 31], 2 ** 31 + 1), ([2 ** 31], 2 ** 31),
    ([2 ** 32 + 5, 5], 2 ** 32), ([0, 2 ** 40 - 1], 2 ** 40), ([2 ** 31 - 1], 2 ** 31 - 1),
])
def test_range_check_keys_beyond_int32(px, fmt, layout, vals, bound):
    want = any(v < 0 or v >= bound for v in vals)
    assert px._c_closure_391(0, i64v(vals, fmt, layout), bound) is want
    assert px._c_closure_394(i64v(vals, fmt, layout), bound, 0) is want


# (rows, strides): linear indexes past 2^31, and products near 2^62
LINEARISE_KEYS = [
    ([[2 ** 20 - 1, 2 ** 20 - 1, 3], [1, 0, 1], [0, 2 ** 20 - 1, 0]], [2 ** 22, 4, 1]),
    ([[1, 5], [2 ** 31 - 1, 3], [-1, 2]], [2 ** 32, 1]),
    ([[2 ** 31 - 1, 2 ** 31 - 1], [-2 ** 31, 1]], [2 ** 31, 2 ** 30]),
]
SEEDS = [2 ** 40, -2 ** 40, ~(2 ** 33)]


@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
@pytest.mark.parametrize("rows, s", LINEARISE_KEYS)
def test_linearise_keys_beyond_int32(px, fmt, layout, rows, s):
    nd, n = len(s), len(rows)
    want = linear_rows(rows, nd, s)
    t = table(rows, layout=layout)
    sp = i64v([-5] * (n + 1), fmt, "strided")
    px._c_closure_44(nd, n, sp, t, i64v(s, fmt, "strided"))
    assert list(sp) == want + [-5]
    seeds = SEEDS[:n]
    for entry in (562, 564):
        seed = i64v(seeds + [-5], fmt)
        getattr(px, "_c_closure_%d" % entry)(n, nd, i64v(s, fmt), seed, t)
        assert list(seed) == [a + w for a, w in zip(seeds, want)] + [-5]
    res = i64v(seeds, fmt, "strided")
    px._c_closure_436(nd, res, i64v(s, fmt), t)
    assert list(res) == [a + w for a, w in zip(seeds, want)]


@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
@pytest.mark.parametrize("shape, rows", [
    ([2 ** 20, 2 ** 20, 4], [[2 ** 20 - 1, 2 ** 20 - 1, 3], [1, 0, 1]]),
    ([3, 2 ** 31 - 1], [[2, 2 ** 31 - 2], [1, 0]]),
    ([2 ** 31 - 1, 2 ** 31 - 1, 2], [[1, 0, 0], [2 ** 31 - 2, 2 ** 31 - 2, 1]]),
])
def test_linearise_by_shape_keys_beyond_int32(px, layout, shape, rows):
    out = i64v([-5] * (len(rows) + 1), "l", "strided")
    px._c_closure_393(table(rows, layout=layout), len(shape), i32v(shape, "strided"), out)
    assert list(out) == linear_rows(rows, len(shape), strides(shape)) + [-5]


@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
def test_checked_linearise_sum_beyond_int32(px, layout):
    # each product at the top of the int32 range, the sum past it
    shape, st = i32v([2, 2 ** 31 - 1], "strided"), i32v([2 ** 31 - 1, 1], "strided")
    rows = [[1, 2 ** 31 - 2], [1, 0], [0, 2 ** 31 - 2]]
    out = i64v([-5] * 4, "l", "strided")
    assert px._c_closure_58(0, 3, shape, table(rows, layout=layout), out, st) is False
    assert list(out) == linear_rows(rows, 2, [2 ** 31 - 1, 1]) + [-5]


# --- column and row fills (317, 318) ---------------------------------------

@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
def test_column_and_row_fill(px, layout):
    t = table(np.full((3, 3), -1), layout=layout)
    px._c_closure_317(t, i32v([4, 5, 6], "strided"))
    assert t.tolist() == [[4, -1, -1], [5, -1, -1], [6, -1, -1]]
    t = table(np.full((3, 3), -1), layout=layout)
    px._c_closure_318(t, i32v([4, 5, 6], "strided"))
    assert t.tolist() == [[4, 5, 6], [-1, -1, -1], [-1, -1, -1]]
    px._c_closure_317(None, None)
    px._c_closure_318(t, None)
    assert t.tolist() == [[4, 5, 6], [-1, -1, -1], [-1, -1, -1]]
