"""Axis-pair blocks: the five-slot dim record and its strides."""
import math

import numpy as np
import pytest

from support.arrays import i32, i64
from support.shape import INT64_LAYOUT_IDS, INT64_LAYOUTS, LAYOUT_IDS, LAYOUTS, SENTINEL, stack_with, wrap32, wrap64


def plain_fill(px, dim, shape, axis1, axis2, nd):
    px._c_closure_257(axis1, dim, shape)
    px._c_closure_258(axis1, axis2, dim, shape)
    px._c_closure_259(axis2, dim, nd, shape)


def stack_fill_first(px, dim, wi32, base, axis1, axis2, nd):
    px._c_closure_532(dim, base, wi32, axis1)
    px._c_closure_533(dim, base, wi32, axis1, axis2)
    px._c_closure_534(dim, nd, base, wi32, axis2)


def stack_fill_second(px, dim, wi32, base, axis1, axis2, nd):
    px._c_closure_544(dim, axis1, base, wi32)
    px._c_closure_545(dim, axis1, axis2, base, wi32)
    px._c_closure_546(dim, axis2, nd, base, wi32)


FILLS = ["plain", "stack-first", "stack-second"]


def fill(px, how, layout, shape, axis1, axis2, n):
    dim = layout([1, n, 1, n, 1])
    if how == "plain":
        plain_fill(px, dim, layout(shape), axis1, axis2, len(shape))
    else:
        wi32 = layout(stack_with(shape, 3))
        (stack_fill_first if how == "stack-first" else stack_fill_second)(
            px, dim, wi32, 3, axis1, axis2, len(shape))
    return dim


def block_reference(shape, a1, a2):
    n = shape[a1]
    return [wrap32(math.prod(shape[:a1])), n, wrap32(math.prod(shape[a1 + 1:a2])), n,
            wrap32(math.prod(shape[a2 + 1:]))]


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
@pytest.mark.parametrize("how", FILLS)
def test_worked_example(px, how, layout):
    dim = fill(px, how, layout, [2, 3, 5, 3, 7], 1, 3, 3)
    assert list(dim) == [2, 3, 5, 3, 7]
    for number, typed in ((260, i32), (535, i32), (547, i64)):
        stride = typed([SENTINEL] * 4 + [1])
        getattr(px, "_c_closure_%d" % number)(dim, stride)
        assert list(stride) == [315, 105, 21, 7, 1]


@pytest.mark.parametrize("how", FILLS)
@pytest.mark.parametrize("shape, a1, a2", [([3, 3], 0, 1), ([4, 2, 4], 0, 2), ([2, 5, 5], 1, 2),
                                            ([6, 6, 2, 2], 0, 1), ([2, 3, 4, 3], 1, 3)])
def test_pair_positions_leave_presets(px, how, shape, a1, a2):
    dim = fill(px, how, LAYOUTS[0], shape, a1, a2, shape[a1])
    assert list(dim) == block_reference(shape, a1, a2)
    assert math.prod(dim) == math.prod(shape)


@pytest.mark.parametrize("how", FILLS)
def test_random_blocks_and_linear_index(px, how):
    """Block coordinates of every linear index recover the pair's coordinates."""
    rng = np.random.default_rng(FILLS.index(how))
    for layout in LAYOUTS:
        for _ in range(6):
            nd = int(rng.integers(2, 6))
            a1, a2 = sorted(int(x) for x in rng.choice(nd, size=2, replace=False))
            shape = [int(x) for x in rng.integers(1, 4, size=nd)]
            shape[a2] = shape[a1]
            dim = fill(px, how, layout, shape, a1, a2, shape[a1])
            assert list(dim) == block_reference(shape, a1, a2)
            stride = INT64_LAYOUTS[int(rng.integers(0, 4))]([0, 0, 0, 0, 1])
            px._c_closure_547(dim, stride)
            for lin in range(math.prod(shape)):
                coords = np.unravel_index(lin, shape)
                block = [(lin // int(stride[a])) % int(dim[a]) for a in range(5)]
                assert block[1] == coords[a1] and block[3] == coords[a2]


def test_extent_kernels_multiply_the_slot(px):
    dim = i32([2, 9, 3, 9, 5])
    plain_fill(px, dim, i32([4, 6, 7, 6, 10]), 1, 3, 5)
    assert list(dim) == [8, 9, 21, 9, 50]
    px._c_closure_257(1, dim, i32([4]))
    assert list(dim) == [32, 9, 21, 9, 50]
    # Empty ranges read nothing: None as shape and dim.
    px._c_closure_257(0, None, None)
    px._c_closure_258(2, 3, None, None)
    px._c_closure_259(4, None, 5, None)
    px._c_closure_532(None, 0, None, 0)
    px._c_closure_533(None, 0, None, 1, 2)
    px._c_closure_534(None, 3, 0, None, 2)
    px._c_closure_544(None, 0, 0, None)
    px._c_closure_545(None, 0, 1, 0, None)
    px._c_closure_546(None, 2, 3, 0, None)


def test_block_extents_wrap_in_int32(px):
    dim = i32([1, 2, 1, 2, 1])
    plain_fill(px, dim, i32([65536, 65536, 2, 3, 2, 65536, 65536]), 2, 4, 7)
    assert list(dim) == [0, 2, 3, 2, 0]


def test_strides_widths(px):
    dim = i32([1, 65536, 1, 65536, 1])
    s32 = i32([0, 0, 0, 0, 1])
    px._c_closure_260(dim, s32)
    s64 = i64([0, 0, 0, 0, 1], "l")
    px._c_closure_547(dim, s64)
    assert list(s64) == [2 ** 32, 65536, 65536, 1, 1]
    assert list(s32) == [0, 65536, 65536, 1, 1]
    # stride[4] is a preset, dim[0] is never read, negative slots sign-extend.
    for number in (260, 535):
        s = i32([0, 0, 0, 0, 3])
        getattr(px, "_c_closure_%d" % number)(i32([2 ** 31 - 1, 2, -1, 2, 5]), s)
        assert list(s) == [-60, -30, 30, 15, 3]
    s = i64([0, 0, 0, 0, 3])
    px._c_closure_547(i32([2 ** 31 - 1, 2, -1, 2, 5]), s)
    assert list(s) == [-60, -30, 30, 15, 3]
    # Random against the reference recurrence.
    rng = np.random.default_rng(547)
    for _ in range(50):
        d = [int(x) for x in rng.choice([1, 2, 65536, -3, 46341, 0], size=5)]
        for number, typed, wrap in ((260, i32, wrap32), (535, i32, wrap32), (547, i64, wrap64)):
            s = typed([SENTINEL] * 4 + [1])
            getattr(px, "_c_closure_%d" % number)(LAYOUTS[2](d), s)
            want = [1]
            for k in range(3, -1, -1):
                want.insert(0, wrap(want[0] * d[k + 1]))
            assert list(s) == want


@pytest.mark.parametrize("number", [260, 535, 547])
def test_strides_require_both_arrays(px, number):
    fn = getattr(px, "_c_closure_%d" % number)
    stride = i64([0] * 5) if number == 547 else i32([0] * 5)
    with pytest.raises(TypeError):
        fn(None, stride)
    with pytest.raises(TypeError):
        fn(i32([1] * 5), None)


@pytest.mark.parametrize("layout", INT64_LAYOUTS, ids=INT64_LAYOUT_IDS)
@pytest.mark.parametrize("dim, last", [
    ([7, 2 ** 20, 4, 2 ** 20, 1], 1),            # strides pass 2^31 and are multiplied further
    ([1, 100000, 1, 100000, 3], 1),
    ([1, 3, 2 ** 30, 3, 1], 1),
    ([5, 2, 3, 2, 7], 2 ** 33 + 1),              # a preset beyond int32 scales every stride
    ([1, 65536, 1, 65536, 1], -(2 ** 40)),
])
def test_int64_strides_beyond_int32(px, layout, dim, last):
    s = layout([SENTINEL] * 4 + [last])
    px._c_closure_547(i32(dim), s)
    want = [last]
    for k in range(3, -1, -1):
        want.insert(0, wrap64(want[0] * dim[k + 1]))
    assert list(s) == want
