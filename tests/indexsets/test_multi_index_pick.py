"""Multi-index tables for picks: building, checking, gathering, one row's index, axis swap."""
import numpy as np
import pytest

from support.index_structure import low32
from support.indexsets import INT64_FORMATS, LAYOUTS, TABLE_LAYOUTS, i32v, i64v, int64_dtype, lazy_v, strides, table


@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
def test_row_fill(px, layout):
    t = table(np.full((2, 4), -1), layout=layout)
    px._c_closure_165(i32v([5, 6, 7], "strided"), t)
    assert t.tolist() == [[5, 6, 7, -1], [-1, -1, -1, -1]]
    px._c_closure_165(None, None)


@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
def test_tables_from_lists(px, layout):
    i0, i1, i2 = [1, 2, 3], [4, 5, 6], [7, 8, 9]
    t = table(np.full((4, 3), -1), layout=layout)
    px._c_closure_166(i32v(i0, "strided"), i32v(i1), i32v(i2, "strided"), t)
    assert t.tolist() == [[1, 4, 7], [2, 5, 8], [3, 6, 9], [-1, -1, -1]]
    t = table(np.full((4, 3), -1), layout=layout)
    px._c_closure_167(i32v(i0), i32v(i1, "strided"), t)
    assert t.tolist() == [[1, 4, -1], [2, 5, -1], [3, 6, -1], [-1, -1, -1]]
    px._c_closure_166(None, None, None, None)
    px._c_closure_167(None, None, None)


@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
def test_table_check_takes_both_extents(px, layout):
    shape = i32v([2, 3, 9])
    assert px._c_closure_168(0, table(np.zeros((0, 2)), 2, layout), shape) is False
    assert px._c_closure_168(1, table(np.zeros((0, 2)), 2, layout), shape) is True
    assert px._c_closure_168(0, table([[1, 2], [0, 0]], layout=layout), shape) is False
    assert px._c_closure_168(0, table([[1, 3]], layout=layout), shape) is True
    assert px._c_closure_168(0, table([[2, 0]], layout=layout), shape) is True
    assert px._c_closure_168(0, table([[0, -1]], layout=layout), shape) is True
    assert px._c_closure_168(0, table([[0, 0, 9]], layout=layout), shape) is True
    assert px._c_closure_168(0, None, None) is False


def test_list_check(px):
    shape = i32v([4, 1])
    assert px._c_closure_173(i32v([0, 3]), 0, shape) is False
    assert px._c_closure_173(i32v([4]), 0, shape) is True
    assert px._c_closure_173(i32v([-1]), 0, shape) is True
    assert px._c_closure_173(i32v([0]), 1, shape) is True
    assert px._c_closure_173(None, 0, None) is False
    assert px._c_closure_173(i32v([]), 0, None) is False


@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
def test_gather(px, fmt, layout):
    nat = i64v([100 + k for k in range(6)], fmt)
    out = i64v([-5, -5, -5], fmt, "strided")
    px._c_closure_170(out, table([[1, 2], [0, 0]], layout=layout), nat, 2, i64v([3, 1], fmt))
    assert list(out) == [105, 100, -5]
    rng = np.random.default_rng(20)
    shape = [3, 1, 4]
    rows = np.stack([rng.integers(0, e, size=10) for e in shape], axis=1)
    nat = rng.integers(-2**40, 2**40, size=12)
    out = i64v(np.zeros(10), fmt)
    px._c_closure_170(out, table(rows, layout=layout), i64v(nat, fmt, "strided"), 3, i64v(strides(shape), fmt))
    assert list(out) == list(nat[np.ravel_multi_index(rows.T, shape)])


def test_gather_without_axes(px):
    out = i64v([-5, -5])
    px._c_closure_170(out, table([[3], [4]]), i64v([42, 43]), 0, None)
    assert list(out) == [42, 42]


@pytest.mark.parametrize("entry", [171, 172])
@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
def test_row_linear_index(px, entry, layout):
    f = getattr(px, "_c_closure_%d" % entry)
    t = table([[0, 0], [1, 2]], layout=layout)
    assert f(1, 10, t, 2, i64v([3, 1])) == 15
    assert f(0, 10, t, 2, i64v([3, 1])) == 10
    assert f(1, -7, t, 0, None) == -7
    assert f(1, 2**40, t, 2, i64v([2**33, 1])) == 2**40 + 2**33 + 2


# --- positions past 2^31 -----------------------------------------------------

@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("rows, st", [
    ([[1, 5], [0, 5], [1, 0]], [2**32, 1]),
    ([[2**31 - 1, 1], [1, 2**31 - 1], [0, 0]], [2, 1]),
    ([[1, 1, 3], [0, 2**20 - 1, 2]], [2**32, 2**11, 1]),
])
def test_gather_positions_beyond_int32(px, fmt, layout, rows, st):
    # the native indexes lie in a lazily committed array
    positions = [sum(c * s for c, s in zip(r, st)) for r in rows]
    nat = lazy_v(max(positions) + 1, int64_dtype(fmt), layout)
    for q, p in enumerate(positions):
        nat[p] = -(2**40) - q
    for p in positions:  # what a position cut to its low 32 bits would read
        if low32(p) not in positions and low32(p) >= 0:
            nat[low32(p)] = 1
    out = i64v([-5] * (len(rows) + 1), fmt, "strided")
    px._c_closure_170(out, table(rows, layout="padded"), nat, len(st), i64v(st, fmt, layout))
    assert list(out) == [-(2**40) - q for q in range(len(rows))] + [-5]


@pytest.mark.parametrize("entry", [171, 172])
@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
@pytest.mark.parametrize("row, st, acc", [
    ([2**20 - 1, 2**20 - 1, 3], [2**22, 4, 1], 0),
    ([2**31 - 1, -2**31], [2**31, 2**30], 2**40),
    ([1, 5], [2**32, 1], -2**32),
    ([3, 0], [2**31 - 1, 1], 2**31 - 1),
])
def test_row_linear_index_beyond_int32(px, entry, layout, row, st, acc):
    t = table([[0] * len(row), row], layout=layout)
    want = acc + sum(c * s for c, s in zip(row, st))
    assert getattr(px, "_c_closure_%d" % entry)(1, acc, t, len(row), i64v(st, "l", "strided")) == want


@pytest.mark.parametrize("layout", LAYOUTS)
def test_axis_swap(px, layout):
    out = i32v(np.full(8, -1), layout)
    assert px._c_closure_53(2, 1, 3, i32v(range(6), layout), 1, out) == 7
    assert list(out) == [-1, 0, 3, 1, 4, 2, 5, -1]
    outer, middle, inner = 3, 4, 2
    block = np.arange(outer * middle * inner, dtype=np.int32) * 7
    out = i32v(np.full(outer * middle * inner + 2, -1), layout)
    assert px._c_closure_53(middle, outer, inner, i32v(block, layout), 2, out) == 2 + block.size
    want = block.reshape(outer, middle, inner).transpose(0, 2, 1).ravel()
    assert list(out[2:]) == list(want)
    assert px._c_closure_53(0, 5, 5, None, 9, None) == 9
