"""Extent products: seeded int32/int64 products over ranges of a shape."""
import math

import numpy as np
import pytest

from support.arrays import i32, strided
from support.shape import (LAYOUT_IDS, LAYOUTS, WRAP, call, random_big_shape, random_shape,
                           stack_with, wrap32)

# (entry point, width, argument order)
WHOLE = [
    (0, 32, ["acc", "shape"]), (57, 32, ["acc", "shape"]), (184, 32, ["acc", "shape"]),
    (560, 32, ["acc", "vals"]),
    (187, 32, ["shape", "acc"]), (255, 32, ["shape", "acc"]), (256, 32, ["shape", "acc"]),
    (161, 64, ["shape", "acc"]), (243, 64, ["shape", "acc"]), (262, 64, ["shape", "acc"]),
    (274, 64, ["dims", "acc"]), (281, 64, ["dim", "acc"]),
    (595, 64, ["dims_", "acc"]), (603, 64, ["dims_", "acc"]),
    (270, 64, ["acc", "shape"]), (271, 64, ["acc", "shape"]), (272, 64, ["acc", "shape"]),
    (273, 64, ["acc", "shape"]),
]
PREFIX = [
    (50, 32, ["acc", "n", "shape"]), (87, 32, ["acc", "n", "shape"]), (141, 32, ["acc", "n", "shape"]),
    (150, 32, ["acc", "n", "shape"]), (154, 32, ["acc", "n", "shape"]), (204, 32, ["acc", "n", "shape"]),
    (248, 32, ["acc", "n", "resshape"]), (305, 32, ["acc", "n", "rshape"]),
    (51, 32, ["n", "acc", "shape"]), (63, 32, ["n", "acc", "shape"]), (88, 32, ["n", "acc", "shape"]),
    (192, 32, ["n", "acc", "shape"]),
    (200, 32, ["n", "shape", "acc"]), (576, 32, ["n", "shape", "acc"]),
    (78, 64, ["n", "acc", "shape"]), (288, 64, ["n", "acc", "rshape"]), (586, 64, ["n", "shape", "acc"]),
]
RANGE = [
    (52, 32, ["axis", "acc", "end", "shape"]), (89, 32, ["axis", "acc", "end", "shape"]),
    (194, 32, ["axis", "acc", "end", "shape"]),
    (64, 32, ["axis", "end", "acc", "shape"]), (65, 32, ["axis", "end", "acc", "shape"]),
    (193, 32, ["axis", "end", "acc", "shape"]),
    (151, 32, ["acc", "axis", "end", "shape"]), (155, 32, ["acc", "axis", "end", "shape"]),
    (205, 32, ["acc", "axis", "end", "shape"]), (249, 32, ["acc", "axis", "end", "resshape"]),
    (79, 64, ["axis", "end", "acc", "shape"]), (80, 64, ["axis", "acc", "end", "shape"]),
    (289, 64, ["axis", "acc", "end", "rshape"]),
]
TAIL = [
    (142, 32, ["acc", "axis", "shape"]), (152, 32, ["acc", "axis", "shape"]),
    (156, 32, ["acc", "axis", "shape"]), (228, 32, ["acc", "axis", "shape0"]),
]
SEGMENT = [
    (410, 32, ["acc", "n", "shape_base", "wi32"]), (417, 32, ["acc", "n", "shape_base", "wi32"]),
    (514, 32, ["acc", "n", "shape_base", "wi32"]), (520, 32, ["acc", "n", "shape_base", "wi32"]),
    (423, 32, ["n", "acc", "shape_base", "wi32"]), (75, 32, ["n", "acc", "ri32", "rshape_base"]),
    (342, 64, ["n", "acc", "shape_base", "wi32"]), (346, 64, ["n", "acc", "shape_base", "wi32"]),
    (448, 64, ["n", "acc", "shape_base", "wi32"]), (492, 64, ["n", "shape_base", "acc", "wi32"]),
    (527, 64, ["acc", "shape_base", "wi32", "n"]),
]
SEGMENT_RANGE = [
    (411, 32, ["acc", "axis", "end", "shape_base", "wi32"]),
    (420, 32, ["acc", "axis", "end", "shape_base", "wi32"]),
    (515, 32, ["acc", "axis", "end", "shape_base", "wi32"]),
    (521, 32, ["acc", "axis", "end", "shape_base", "wi32"]),
    (424, 32, ["axis", "end", "acc", "shape_base", "wi32"]),
    (528, 64, ["acc", "shape_base", "wi32", "axis", "end"]),
    (529, 64, ["acc", "end", "shape_base", "wi32", "axis"]),
]
ALL_PLAIN = WHOLE + PREFIX + RANGE + TAIL
ALL_SEGMENT = SEGMENT + SEGMENT_RANGE


def ids(table):
    return ["c%d" % e[0] for e in table]


def as_shape(a):
    """The same array under every name a shape argument goes by."""
    return {name: a for name in ("shape", "vals", "dims", "dim", "dims_", "resshape", "rshape", "shape0")}


def as_stack(st, base):
    return dict(wi32=st, ri32=st, shape_base=base, rshape_base=base)


def seeded_product(acc, factors, width):
    return WRAP[width](acc * math.prod(factors))


def run_plain(px, entry, shape_array, acc, n=None, axis=None, end=None):
    number, width, order = entry
    return call(px, number, order, acc=acc, n=n, axis=axis, end=end, **as_shape(shape_array))


def expected_plain(table, entry, values, acc, n=None, axis=None, end=None):
    width = entry[1]
    if table is WHOLE:
        factors = values
    elif table is PREFIX:
        factors = values[:max(n, 0)]
    elif table is RANGE:
        factors = values[axis + 1: end] if axis + 1 < end else []
    else:
        factors = values[axis + 1:]
    return seeded_product(acc, factors, width)


def random_args(rng, table, length):
    """Counts that keep every read inside an array of `length` entries."""
    if table is PREFIX:
        return dict(n=int(rng.integers(-2, length + 1)))
    if table is RANGE:
        axis = int(rng.integers(-1, length + 1))
        return dict(axis=axis, end=int(rng.integers(0, length + 1)))
    if table is TAIL:
        return dict(axis=int(rng.integers(-1, length + 1)))
    return {}


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
@pytest.mark.parametrize("table", [WHOLE, PREFIX, RANGE, TAIL], ids=["whole", "prefix", "range", "tail"])
def test_plain_products_match_reference(px, table, layout):
    rng = np.random.default_rng(len(table) * 7 + LAYOUTS.index(layout))
    for entry in table:
        for trial in range(12):
            length = int(rng.integers(0, 7))
            values = random_big_shape(rng, length) if trial % 2 else random_shape(rng, length)
            acc = int(rng.integers(-5, 6)) if trial % 3 else 2 ** 31 - 1
            args = random_args(rng, table, length)
            got = run_plain(px, entry, layout(values), acc, **args)
            assert got == expected_plain(table, entry, values, acc, **args), (entry[0], values, acc, args)


@pytest.mark.parametrize("table", [SEGMENT, SEGMENT_RANGE], ids=["segment", "segment-range"])
def test_segment_products_match_reference(px, table):
    rng = np.random.default_rng(11 + len(table))
    for number, width, order in table:
        for trial in range(12):
            length = int(rng.integers(0, 6))
            values = random_big_shape(rng, length) if trial % 2 else random_shape(rng, length)
            base = int(rng.integers(0, 5))
            st = stack_with(values, base)
            if trial % 3 == 0:
                st = strided(st, step=2)
            acc = int(rng.integers(-5, 6))
            if table is SEGMENT:
                n = int(rng.integers(-2, length + 1))
                got = call(px, number, order, acc=acc, n=n, **as_stack(st, base))
                factors = values[:max(n, 0)]
            else:
                axis, end = int(rng.integers(-1, length + 1)), int(rng.integers(0, length + 1))
                got = call(px, number, order, acc=acc, axis=axis, end=end, **as_stack(st, base))
                factors = values[axis + 1: end] if axis + 1 < end else []
            assert got == seeded_product(acc, factors, width), (number, values, base)


@pytest.mark.parametrize("entry", ALL_PLAIN, ids=ids(ALL_PLAIN))
def test_extents_65536_squared_wrap_in_int32_not_in_int64(px, entry):
    shape = i32([65536, 65536])
    kwargs = {"n": 2, "axis": -1, "end": 2}
    want = 0 if entry[1] == 32 else 2 ** 32
    assert run_plain(px, entry, shape, 1, **kwargs) == want
    # A negative extent is sign-extended in the int64 products.
    assert run_plain(px, entry, i32([-1]), 5, n=1, axis=-1, end=1) == -5


@pytest.mark.parametrize("entry", ALL_SEGMENT, ids=ids(ALL_SEGMENT))
def test_segment_wrap_and_sign_extension(px, entry):
    number, width, order = entry
    st = stack_with([65536, 65536], 3)
    got = call(px, number, order, acc=1, n=2, axis=-1, end=2, **as_stack(st, 3))
    assert got == (0 if width == 32 else 2 ** 32)
    st = stack_with([-1], 2)
    assert call(px, number, order, acc=5, n=1, axis=-1, end=1, **as_stack(st, 2)) == -5


INT64_PLAIN = [e for e in ALL_PLAIN if e[1] == 64]
INT64_SEGMENT = [e for e in ALL_SEGMENT if e[1] == 64]
BIG_SHAPES = [[2 ** 20, 2 ** 20, 4], [2 ** 30, 3], [100000, 100000], [3, 7, 2 ** 20, 2 ** 20], [-(2 ** 30), 5]]
BIG_SEEDS = [1, 2 ** 40, -(2 ** 40), ~(2 ** 33), 2 ** 32 + 5]


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
@pytest.mark.parametrize("entry", INT64_PLAIN + INT64_SEGMENT, ids=ids(INT64_PLAIN + INT64_SEGMENT))
def test_int64_products_beyond_int32(px, entry, layout):
    """Running products past 2^31 that are multiplied further, and seeds beyond int32: exact in int64."""
    number, width, order = entry
    for shape in BIG_SHAPES:
        n = len(shape)
        for acc in BIG_SEEDS:
            if entry in INT64_SEGMENT:
                st = stack_with(shape, 2)
                got = call(px, number, order, acc=acc, n=n, axis=-1, end=n, **as_stack(layout(st), 2))
            else:
                got = run_plain(px, entry, layout(shape), acc, n=n, axis=-1, end=n)
            assert got == seeded_product(acc, shape, 64), (number, shape, acc)


@pytest.mark.parametrize("entry", ALL_PLAIN, ids=ids(ALL_PLAIN))
@pytest.mark.parametrize("acc", [7, -2 ** 31])
def test_empty_range_returns_seed_without_reading(px, entry, acc):
    # None as the array: any read would crash.
    for args in (dict(n=0, axis=0, end=1), dict(n=-4, axis=3, end=2)):
        assert run_plain(px, entry, None, acc, **args) == acc


@pytest.mark.parametrize("entry", ALL_SEGMENT, ids=ids(ALL_SEGMENT))
def test_segment_empty_range_returns_seed(px, entry):
    number, width, order = entry
    for args in (dict(n=0, axis=0, end=1), dict(n=-1, axis=5, end=5)):
        assert call(px, number, order, acc=-3, wi32=None, ri32=None, shape_base=123456,
                    rshape_base=123456, **args) == -3


@pytest.mark.parametrize("entry", RANGE, ids=ids(RANGE))
def test_range_from_axis_minus_one_is_prefix(px, entry):
    assert run_plain(px, entry, i32([2, 3, 4, 5]), 1, axis=-1, end=3) == 24
    assert run_plain(px, entry, i32([2, 0, 4, 5]), 1, axis=0, end=2) == 0
    assert run_plain(px, entry, i32([2, 3, 4, 5]), 1, axis=1, end=4) == 20


@pytest.mark.parametrize("entry", TAIL, ids=ids(TAIL))
def test_tail_runs_to_end_of_array(px, entry):
    assert run_plain(px, entry, i32([2, 3, 4, 5]), 1, axis=1) == 20
    assert run_plain(px, entry, i32([2, 3, 4, 5]), 3, axis=-1) == 360
    assert run_plain(px, entry, i32([2, 3]), 3, axis=1) == 3


@pytest.mark.parametrize("axis1, axis2, want", [(0, 0, 12), (0, 2, 3), (2, 0, 3), (1, 1, 8),
                                                 (-1, 5, 24), (3, 3, 24)])
def test_two_axes_out(px, axis1, axis2, want):
    assert px._c_closure_77(axis1, axis2, 3, 1, i32([2, 3, 4])) == want


def test_two_axes_out_random_and_wrap(px):
    rng = np.random.default_rng(5)
    for layout in LAYOUTS:
        for _ in range(30):
            length = int(rng.integers(0, 6))
            values = random_big_shape(rng, length)
            n = int(rng.integers(-1, length + 1))
            a1, a2 = (int(x) for x in rng.integers(-1, length + 1, size=2))
            acc = int(rng.integers(-3, 4))
            want = wrap32(acc * math.prod(v for k, v in enumerate(values[:max(n, 0)]) if k not in (a1, a2)))
            assert px._c_closure_77(a1, a2, n, acc, layout(values)) == want
    assert px._c_closure_77(0, 0, 0, 9, None) == 9


@pytest.mark.parametrize("number", [178, 253])
def test_box_product(px, number):
    fn = getattr(px, "_c_closure_%d" % number)
    assert fn(i32([1, 0]), i32([3, 5]), 2, 3) == 30
    assert fn(i32([4, 0]), i32([3, 5]), 2, 1) == -5
    assert fn(i32([3, 0]), i32([3, 5]), 2, 1) == 0
    assert fn(None, None, 0, 8) == 8
    # Each side is an int32 difference: 2^31-1 - (-1) wraps to -2^31.
    assert fn(i32([-1]), i32([2 ** 31 - 1]), 1, 1) == -2 ** 31
    rng = np.random.default_rng(number)
    for layout in LAYOUTS:
        for _ in range(20):
            nd = int(rng.integers(0, 5))
            first, last = random_big_shape(rng, nd), random_big_shape(rng, nd)
            want = wrap32(7 * math.prod(wrap32(b - a) for a, b in zip(first, last)))
            assert fn(layout(first), layout(last), nd, 7) == want


@pytest.mark.parametrize("shape0, n, want", [([2, 3], 4, 6), ([2, 3], 1, 2), ([2, 3], 0, 1),
                                              ([2, 3, 4], 2, 6), (None, 5, 1), ([], 3, 1)])
@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
def test_padded_prefix(px, shape0, n, want, layout):
    arr = None if shape0 is None else layout(shape0)
    assert px._c_closure_226(5, n, arr) == 5 * want


@pytest.mark.parametrize("n, extents, want", [(0, [], 0), (-3, [], -3), (1, [7], 7), (2, [3, 4], 24),
                                               (2, [65536, 65536], 0), (3, [2, -1, 5], -30)])
def test_count_seeded_segment(px, n, extents, want):
    st = stack_with(extents, 2) if extents else None
    assert px._c_closure_45(n, st, 2) == want


@pytest.mark.parametrize("flag, want", [(5, True), (0, False), (-1, True)])
def test_flagged_segment(px, flag, want):
    st = stack_with([3, 4], 1)
    assert px._c_closure_541(2, flag, 2, 1, st) == (want, 24)
    assert px._c_closure_541(0, flag, 2, 1, None) == (want, 2)
    assert px._c_closure_541(2, flag, 2 ** 30, 1, st) == (want, 0)


def size_test_reference(extents, limit):
    p = math.prod(extents)
    return not (-2 ** 63 <= p < 2 ** 63) or p > limit


@pytest.mark.parametrize("extents, limit, want", [
    ([], 0, True), ([], 1, False), ([10, 10], 100, False), ([10, 10], 99, True),
    ([65536, 65536], 2 ** 31 - 1, True), ([0, 65536], -1, True), ([0, 65536], 0, False),
    # The int64 product leaves its range: 2^64 wraps to 0, 2^63 to a negative
    # value; both are reported as exceeding.
    ([65536, 65536, 65536, 65536], 0, True), ([65536, 65536, 65536, 32768], 2 ** 31 - 1, True),
    ([2 ** 31 - 1] * 3, 2 ** 31 - 1, True),
    # A zero extent after the overflow still gives a product of 0.
    ([65536, 65536, 65536, 65536, 0], 0, False), ([65536, 65536, 65536, 65536, 0], -1, True),
    # Right at the edge of the int64 range, no overflow.
    ([2 ** 31 - 1, 2 ** 31 - 1, 2], 2 ** 31 - 1, True), ([-2 ** 31, 2 ** 31 - 1], 0, False),
    # The running product reaches 2^63 (out of range), and a factor -1 brings
    # it back to -2^63, which fits: no overflow, so the product is compared.
    ([65536, 65536, 65536, 32768, -1], 0, False), ([65536, 65536, 65536, 32768, -1], -2 ** 31, False),
    ([-2 ** 31, -2 ** 31, 2, -1], -1, False),
    ([65536, 65536, 65536, 32768, 1], 0, True), ([65536, 65536, 65536, 32768, -1, -1], 0, True),
    # Products just past and well past 2^31 against the top of the int32 limits.
    ([2 ** 30, 2], 2 ** 31 - 1, True), ([2 ** 30, 3], 2 ** 31 - 1, True), ([2 ** 20, 2 ** 20, 4], 2 ** 31 - 1, True),
    ([46340, 46340], 2 ** 31 - 1, False), ([100000, 100000], 2 ** 31 - 1, True), ([-(2 ** 30), 3], -2 ** 31, False),
])
def test_size_test(px, extents, limit, want):
    assert size_test_reference(extents, limit) == want
    st = stack_with(extents, 4)
    # The incoming `exceeds` is not read.
    for exceeds in (0, 1):
        assert px._c_closure_373(len(extents), exceeds, limit, 4, st) is want


def test_size_test_random(px):
    rng = np.random.default_rng(373)
    for _ in range(300):
        nd = int(rng.integers(0, 6))
        extents = random_big_shape(rng, nd)
        limit = int(rng.choice([-1, 0, 1, 100, 2 ** 31 - 1, -2 ** 31]))
        st = stack_with(extents, 1)
        assert px._c_closure_373(nd, 0, limit, 1, st) is size_test_reference(extents, limit), extents
