"""Shapes of stacked operands: object lists, shape tables, compatibility."""
import numpy as np
import pytest

from support.arrays import i32
from support.buffers import numpy_list as objlist
from support.shape import LAYOUT_IDS, LAYOUTS, SENTINEL, wrap32


def random_items(rng, count, layout, none_share=0.2):
    """Shapes of random lengths (some None) and the Python lists they hold."""
    items, values = [], []
    for _ in range(count):
        if rng.random() < none_share:
            items.append(None)
            values.append([])
        else:
            v = [int(x) for x in rng.choice([0, 1, 2, 5, -4, 2 ** 31 - 1], size=int(rng.integers(0, 5)))]
            items.append(layout(v))
            values.append(v)
    return items, values


# ---- object lists ----------------------------------------------------------------

def test_padded_list_worked_example(px):
    rshape = i32([2, 0])
    px._c_closure_225(1, 3, rshape, objlist([i32([2, 3]), i32([2, 4]), i32([2])]))
    assert list(rshape) == [2, 8]
    rshape = i32([2, 0])
    px._c_closure_225(1, 2, rshape, objlist([None, i32([2, 4]), i32([9, 9])]))
    assert list(rshape) == [2, 5]


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
def test_padded_list_random(px, layout):
    rng = np.random.default_rng(225 + LAYOUTS.index(layout))
    for _ in range(30):
        items, values = random_items(rng, int(rng.integers(0, 6)), layout)
        n = int(rng.integers(-1, len(items) + 1))
        axis = int(rng.integers(0, 5))
        seed = [SENTINEL] * 6
        rshape = layout(seed)
        px._c_closure_225(axis, n, rshape, objlist(items))
        want = list(seed)
        for v in values[:max(n, 0)]:
            want[axis] = wrap32(want[axis] + (v[axis] if axis < len(v) else 1))
        assert list(rshape) == want
    # n = 0 touches nothing; the list may be None.
    px._c_closure_225(0, 0, None, None)


def test_after_first_list_worked_example(px):
    resshape = i32([2, 3])
    px._c_closure_431(1, resshape, objlist([i32([2, 3]), i32([2, 4]), i32([2, 5])]))
    assert list(resshape) == [2, 12]
    resshape = i32([2, 3])
    px._c_closure_431(1, resshape, objlist([i32([2, 3])]))
    assert list(resshape) == [2, 3]
    # Item 0 is not read at all: None there is fine.
    px._c_closure_431(0, resshape, objlist([None, i32([5])]))
    assert list(resshape) == [7, 3]
    px._c_closure_431(0, None, objlist([]))
    px._c_closure_431(0, None, None)


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
def test_after_first_list_random(px, layout):
    rng = np.random.default_rng(431 + LAYOUTS.index(layout))
    for _ in range(30):
        axis = int(rng.integers(0, 4))
        count = int(rng.integers(0, 6))
        values = [[int(x) for x in rng.integers(-3, 2 ** 31 - 1, size=axis + 1 + int(rng.integers(0, 3)))]
                  for _ in range(count)]
        seed = [int(x) for x in rng.integers(-5, 5, size=axis + 2)]
        resshape = layout(seed)
        px._c_closure_431(axis, resshape, objlist([layout(v) for v in values]))
        want = list(seed)
        for v in values[1:]:
            want[axis] = wrap32(want[axis] + v[axis])
        assert list(resshape) == want


@pytest.mark.parametrize("number", [225, 431])
def test_lists_are_checked(px, number):
    fn = getattr(px, "_c_closure_%d" % number)
    args = (0, 1, i32([0])) if number == 225 else (0, i32([0]))
    with pytest.raises(ValueError, match="'shapes'"):
        fn(*args, objlist([i32([1]), np.array([1], dtype=np.int64)]))
    with pytest.raises(ValueError, match="'shapes'"):
        fn(*args, np.array([1, 2], dtype=np.int64))


# ---- shape tables -----------------------------------------------------------------

def tables(rows, cols):
    """A row-major table and a transposed (column-major) one, and a strided one."""
    yield np.full((rows, cols), SENTINEL, dtype=np.int32)
    yield np.full((cols, rows), SENTINEL, dtype=np.int32).T
    yield np.full((rows * 2, cols * 3), SENTINEL, dtype=np.int32)[::2, ::3]


def test_table_fill_and_rows(px):
    for table in tables(2, 3):
        px._c_closure_244(2, 3, table)
        px._c_closure_246(0, table, i32([4]))
        assert table.tolist() == [[4, 1, 1], [1, 1, 1]]
        px._c_closure_574(1, table, i32([5, 6]))
        assert table.tolist() == [[4, 1, 1], [5, 6, 1]]


def test_table_fill_leaves_the_rest(px):
    for table in tables(3, 4):
        px._c_closure_244(2, 3, table)
        want = [[1, 1, 1, SENTINEL], [1, 1, 1, SENTINEL], [SENTINEL] * 4]
        assert table.tolist() == want
        px._c_closure_244(0, 3, None)
        px._c_closure_244(3, 0, None)


@pytest.mark.parametrize("number", [246, 574])
def test_row_copy(px, number):
    fn = getattr(px, "_c_closure_%d" % number)
    for layout in LAYOUTS:
        for table in tables(3, 4):
            fn(2, table, layout([7, 8, 9]))
            assert table.tolist() == [[SENTINEL] * 4, [SENTINEL] * 4, [7, 8, 9, SENTINEL]]
            fn(1, None, None)


def test_row_pad(px):
    for layout in LAYOUTS:
        for table in tables(2, 4):
            px._c_closure_575(1, 4, table, layout([3]))
            assert table.tolist() == [[SENTINEL] * 4, [SENTINEL, 1, 1, 1]]
            px._c_closure_575(0, 2, table, layout([3, 4, 5]))
            assert table.tolist()[0] == [SENTINEL] * 4
            px._c_closure_575(0, 2, None, layout([3, 4]))


def test_stacking_axis_length_from_table(px):
    for table in tables(3, 2):
        table[:] = [[2, 100], [2, 3], [2, 4]]
        resshape = i32([2, 5])
        px._c_closure_247(1, 3, resshape, table)
        assert list(resshape) == [2, 12]
        px._c_closure_247(0, 1, resshape, table)
        assert list(resshape) == [2, 12]
        px._c_closure_247(0, 0, None, None)
    # The whole table workflow, against numpy.
    rng = np.random.default_rng(247)
    for _ in range(10):
        nd, n = int(rng.integers(1, 4)), int(rng.integers(1, 5))
        shapes = [[int(x) for x in rng.integers(1, 6, size=int(rng.integers(0, nd + 1)))] for _ in range(n)]
        axis = int(rng.integers(0, nd))
        for table in tables(n, nd):
            px._c_closure_244(n, nd, table)
            for row, s in enumerate(shapes):
                px._c_closure_574(row, table, i32(s))
                px._c_closure_575(row, nd, table, i32(s))
            padded = np.array([s + [1] * (nd - len(s)) for s in shapes])
            assert (table == padded).all()
            resshape = table[0].copy()
            px._c_closure_247(axis, n, resshape, table)
            assert resshape[axis] == padded[:, axis].sum()


# ---- one operand at a time --------------------------------------------------------

@pytest.mark.parametrize("axis, flag, rshape, shapei, want", [
    (1, 1, [2, 5], [2, 3], True), (0, 1, [2, 5], [2, 3], False), (1, 0, [2, 3], [2, 3], False),
    (1, 7, [2, 5, 9], [2, 3], True), (0, 1, [2, 5], [], True), (2, 1, [4, 5], [4, 6], False),
])
def test_compatibility(px, axis, flag, rshape, shapei, want):
    for layout in LAYOUTS:
        assert px._c_closure_285(axis, flag, layout(rshape), layout(shapei)) is want


# want: (flag, axis_len, dimsizes[operand])
@pytest.mark.parametrize("shapei, axis, nd, rshape, want", [
    ([2, 3], 1, 3, [2, 9, 1], (True, 13, 3)),
    ([2, 3], 1, 3, [2, 9, 4], (False, 13, 3)),
    ([2], 1, 3, [2, 9, 1], (True, 11, 1)),
    ([2], 1, 3, [2, 9, 4], (False, 11, 1)),
    ([2], 1, 2, [2, 9], (True, 11, 1)),
    ([], 0, 2, [7, 1], (True, 11, 1)),
    ([], 0, 2, [7, 2], (False, 11, 1)),
])
def test_operand_step(px, shapei, axis, nd, rshape, want):
    for layout in LAYOUTS:
        dimsizes = layout([SENTINEL] * 3)
        got = px._c_closure_286(axis, 1, 10, dimsizes, 1, nd, layout(rshape), layout(shapei))
        assert got == want[:2]
        assert list(dimsizes) == [SENTINEL, want[2], SENTINEL]
        # A cleared flag stays cleared.
        assert px._c_closure_286(axis, 0, 10, dimsizes, 1, nd, layout(rshape), layout(shapei))[0] is False


def test_operand_step_requires_dimsizes(px):
    with pytest.raises(TypeError):
        px._c_closure_286(0, 1, 0, None, 0, 0, None, None)


def test_operands_one_at_a_time_against_padding(px):
    """Compatibility plus operand step clear the flag exactly when the padded
    operand differs from rshape off the stacking axis."""
    rng = np.random.default_rng(286)
    for _ in range(200):
        nd = int(rng.integers(1, 5))
        axis = int(rng.integers(0, nd))
        rshape = [int(x) for x in rng.choice([1, 2, 3], size=nd)]
        shapei = [int(x) for x in rng.choice([1, 2, 3], size=int(rng.integers(0, nd + 1)))]
        padded = shapei + [1] * (nd - len(shapei))
        fits = all(padded[k] == rshape[k] for k in range(nd) if k != axis)
        dimsizes = i32([0, 0])
        flag = px._c_closure_285(axis, 1, i32(rshape), i32(shapei))
        flag, axis_len = px._c_closure_286(axis, int(flag), 4, dimsizes, 1, nd, i32(rshape), i32(shapei))
        assert flag is fits, (axis, rshape, shapei)
        assert dimsizes[1] == padded[axis] and axis_len == 4 + padded[axis]
