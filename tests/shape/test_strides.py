"""Row-major strides of plain, permuted and w-stack shapes."""
import math

import numpy as np
import pytest

from support.arrays import i32, i64
from support.shape import (INT64_LAYOUT_IDS, INT64_LAYOUTS, LAYOUT_IDS, LAYOUTS, SENTINEL, call,
                           stack_with, wrap32, wrap64)

# (entry point, argument order, shape name, strides name)
INT64_PLAIN = [
    (43, ["nd", "shape", "strides"], "shape", "strides"),
    (169, ["nd", "shape", "strides"], "shape", "strides"),
    (174, ["nd", "shape", "strides"], "shape", "strides"),
    (251, ["nd", "shape", "strides"], "shape", "strides"),
    (212, ["nd", "rshape", "s"], "rshape", "s"), (234, ["nd", "rshape", "s"], "rshape", "s"),
    (267, ["nd", "shape", "st"], "shape", "st"),
    (292, ["nd", "rshape", "rstrides"], "rshape", "rstrides"),
    (402, ["nd", "rshape", "rst"], "rshape", "rst"),
    (304, ["nd", "shape", "stride"], "shape", "stride"),
    (308, ["nd", "rshape", "rstride"], "rshape", "rstride"),
    (435, ["nd", "s", "shape"], "shape", "s"),
    (561, ["nd", "s", "shp"], "shp", "s"), (563, ["nd", "s", "shp"], "shp", "s"),
]
INT32_UNIT = [(49, ["nd", "shape", "strides"], "shape", "strides"),
              (56, ["nd", "shape", "strides"], "shape", "strides")]
INT32_PRESET = [(93, ["nd", "shape", "stride"], "shape", "stride")]


def ids(table):
    return ["c%d" % e[0] for e in table]


def reference(extents, nd, strides, wrap):
    """Strides below position nd-1 from the preset s[nd-1]; the rest untouched."""
    s = list(strides)
    for k in range(nd - 2, -1, -1):
        s[k] = wrap(s[k + 1] * extents[k + 1])
    return s


def as_cumprod(extents, last):
    """The same strides from numpy: reversed cumulative products."""
    rev = np.cumprod([last] + [int(e) for e in extents[:0:-1]], dtype=object)
    return [int(x) for x in rev[::-1]]


def run(px, entry, shape, strides, nd):
    number, order, shape_name, strides_name = entry
    call(px, number, order, nd=nd, **{shape_name: shape, strides_name: strides})


@pytest.mark.parametrize("layout", INT64_LAYOUTS, ids=INT64_LAYOUT_IDS)
@pytest.mark.parametrize("entry", INT64_PLAIN, ids=ids(INT64_PLAIN))
def test_int64_strides(px, entry, layout):
    s = layout([SENTINEL, SENTINEL, 1, SENTINEL])
    run(px, entry, i32([2, 3, 4]), s, 3)
    assert list(s) == [12, 4, 1, SENTINEL]
    s = layout([0, 0, 8])
    run(px, entry, LAYOUTS[2]([2, 3, 4]), s, 3)
    assert list(s) == [96, 32, 8]
    s = layout([0, 0, 0, 1])
    run(px, entry, LAYOUTS[1]([5, 3, 4, 2]), s, 4)
    assert list(s) == [24, 8, 2, 1] == as_cumprod([5, 3, 4, 2], 1)
    # Extents beyond the int32 range of the products.
    s = layout([0, 0, 1])
    run(px, entry, i32([2, 65536, 65536]), s, 3)
    assert list(s) == [2 ** 32, 65536, 1]
    # Negative extents are sign-extended.
    s = layout([0, 0, 1])
    run(px, entry, i32([2, -3, 4]), s, 3)
    assert list(s) == [-12, 4, 1]


@pytest.mark.parametrize("entry", INT64_PLAIN + INT32_PRESET + INT32_UNIT,
                         ids=ids(INT64_PLAIN + INT32_PRESET + INT32_UNIT))
def test_axis_zero_extent_never_read_and_small_nd(px, entry):
    typed = i32 if entry in INT32_PRESET + INT32_UNIT else i64
    unit = entry in INT32_UNIT
    s = typed([0, 0, 1])
    run(px, entry, i32([2 ** 31 - 1, 3, 4]), s, 3)
    assert list(s) == [12, 4, 1]
    # nd = 1: only the variant that writes the last stride touches s.
    s = typed([SENTINEL, SENTINEL])
    run(px, entry, None, s, 1)
    assert list(s) == ([1, SENTINEL] if unit else [SENTINEL, SENTINEL])
    for nd in (0, -2):
        run(px, entry, None, None, nd)
    # A zero extent zeroes every stride before it.
    s = typed([SENTINEL, SENTINEL, SENTINEL, 1])
    run(px, entry, i32([5, 3, 0, 2]), s, 4)
    assert list(s) == [0, 0, 2, 1]


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
def test_random_against_reference(px, layout):
    rng = np.random.default_rng(7)
    for _ in range(40):
        nd = int(rng.integers(0, 7))
        extents = [int(x) for x in rng.choice([1, 2, 3, 65536, -2, 0, 46341, 2 ** 31 - 1], size=nd)]
        preset = int(rng.choice([1, 3, -1]))
        base = [SENTINEL] * nd + [SENTINEL]
        if nd:
            base[nd - 1] = preset
        for entry in INT64_PLAIN[::5]:
            s = INT64_LAYOUTS[3](base)
            run(px, entry, layout(extents), s, nd)
            assert list(s) == reference(extents, nd, base, wrap64)
        s = layout(base)
        run(px, INT32_PRESET[0], layout(extents), s, nd)
        assert list(s) == reference(extents, nd, base, wrap32)
        unit = list(base)
        if nd:
            unit[nd - 1] = 1
        for entry in INT32_UNIT:
            s = layout(base)
            run(px, entry, layout(extents), s, nd)
            assert list(s) == reference(extents, nd, unit, wrap32)


def test_int32_strides_wrap(px):
    for entry in INT32_UNIT + INT32_PRESET:
        s = i32([0, 0, 1])
        run(px, entry, i32([2, 65536, 65536]), s, 3)
        assert list(s) == [0, 65536, 1]


def test_permuted_strides(px):
    # The strides of (4, 2, 3): axis k of it is axis perm[k] of (2, 3, 4).
    ps = i64([0, 0, 1])
    px._c_closure_201(3, i32([2, 0, 1]), ps, i32([2, 3, 4]))
    assert list(ps) == [6, 3, 1]
    rng = np.random.default_rng(201)
    for layout, layout64 in zip(LAYOUTS, INT64_LAYOUTS[1:]):
        for _ in range(15):
            nd = int(rng.integers(0, 6))
            shape = [int(x) for x in rng.choice([1, 2, 5, 65536, -3], size=nd)]
            perm = [int(x) for x in rng.permutation(nd)]
            base = [SENTINEL] * (nd + 1)
            if nd:
                base[nd - 1] = 1
            ps = layout64(base)
            px._c_closure_201(nd, layout(perm), ps, layout(shape))
            assert list(ps) == reference([shape[p] for p in perm], nd, base, wrap64)
            if nd:
                assert list(ps)[:nd] == as_cumprod([shape[p] for p in perm], 1)


def test_w_stack_strides(px):
    wi32 = stack_with([2, 3, 4], 5)
    st = i64([0, 0, 1, SENTINEL])
    px._c_closure_399(3, 5, st, wi32)
    assert list(st) == [12, 4, 1, SENTINEL]
    for layout in INT64_LAYOUTS:
        st = layout([0, 0, 0, 1])
        px._c_closure_399(4, 1, st, LAYOUTS[2](stack_with([7, 65536, 65536, 3], 1)))
        assert list(st) == [3 * 2 ** 32, 3 * 65536, 3, 1]
    px._c_closure_399(1, 100, None, None)


# Shapes whose strides pass 2^31 (one that is multiplied further), and presets beyond int32.
BEYOND_INT32 = [((2 ** 20, 2 ** 20, 4), 1), ((2 ** 30, 3), 1), ((100000, 100000), 1), ((3, 7, 2 ** 20, 2 ** 20), 1),
                ((2, 3, 4), 2 ** 33 + 1), ((5, 65536, 3), -(2 ** 40)), ((9, 2 ** 31 - 1, 2 ** 31 - 1), 5)]


@pytest.mark.parametrize("layout", INT64_LAYOUTS, ids=INT64_LAYOUT_IDS)
@pytest.mark.parametrize("shape, preset", BEYOND_INT32)
def test_int64_strides_beyond_int32(px, layout, shape, preset):
    nd = len(shape)
    base = [SENTINEL] * (nd - 1) + [preset, SENTINEL]
    want = reference(shape, nd, base, wrap64)
    for entry in INT64_PLAIN:
        s = layout(base)
        run(px, entry, i32(shape), s, nd)
        assert list(s) == want, entry[0]
    # The same strides of the reversed shape, permuted back; and of a shape held on the w-stack.
    s = layout(base)
    px._c_closure_201(nd, i32(range(nd - 1, -1, -1)), s, i32(shape[::-1]))
    assert list(s) == want
    s = layout(base)
    px._c_closure_399(nd, 3, s, stack_with(list(shape), 3))
    assert list(s) == want
