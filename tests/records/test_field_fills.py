"""Field, block and marker fills."""
import numpy as np
import pytest

from support.records import STACK_IDS, STACK_LAYOUTS, Stack


@pytest.fixture(params=STACK_LAYOUTS, ids=STACK_IDS)
def stack(request):
    return Stack(size=256, **request.param)


def area(stack, kind, n):
    """A base with n entries reserved (sentinel gaps either side)."""
    return stack.alloc(kind, n)


@pytest.mark.parametrize("n", [3, 1, 0, -4])
def test_zero_fill(px, stack, n):
    base = area(stack, "f64", max(n, 0))
    px._c_closure_319(base, stack.f64 if n > 0 else None, n)
    assert list(stack.f64[base:base + max(n, 0)]) == [0.0] * max(n, 0)
    assert stack.untouched_outside({"f64": [(base, max(n, 0))]})


@pytest.mark.parametrize("nnz,rnelem,expected", [(3, 2, [0, 3, 6]), (7, 0, [0]), (-2, 3, [0, -2, -4, -6]),
                                                  (0, 2, [0, 0, 0]), (5, -1, [])])
def test_uniform_pointers(px, stack, nnz, rnelem, expected):
    base = area(stack, "i32", len(expected))
    px._c_closure_320(nnz, stack.i32, rnelem, base)
    assert list(stack.i32[base:base + len(expected)]) == expected
    assert stack.untouched_outside({"i32": [(base, len(expected))]})


def test_uniform_pointers_wrap_in_int32(px, stack):
    base = area(stack, "i32", 3)
    px._c_closure_320(2**30, stack.i32, 2, base)
    assert list(stack.i32[base:base + 3]) == [0, 2**30, -2**31]


def test_uniform_pointers_need_ri32(px):
    with pytest.raises(TypeError):
        px._c_closure_320(1, None, 0, 0)


@pytest.mark.parametrize("nnz,block,rnelem", [(2, [7, 9], 3), (3, [2**31, -1, 2**62], 2), (2, [1, 2], 0),
                                              (0, [], 4), (1, [5], 1),
                                              (4, [2**32 + 5, -(2**40), ~(2**33), 2**31 - 1], 2)])
def test_block_repeat(px, nnz, block, rnelem):
    for fmt in ("q", "l"):
        w, r = Stack(size=64, fmt=fmt), Stack(size=64, step=2, fmt=fmt)
        wb, rb = area(w, "i64", nnz), area(r, "i64", nnz * rnelem)
        w.i64[wb:wb + nnz] = block
        px._c_closure_322(wb, nnz, r.i64, rnelem, rb, w.i64)
        assert list(r.i64[rb:rb + nnz * rnelem]) == block * rnelem
        assert r.untouched_outside({"i64": [(rb, nnz * rnelem)]})


def test_block_repeat_of_nothing_takes_none(px):
    px._c_closure_322(0, 0, None, 5, 0, None)
    px._c_closure_322(0, 3, None, 0, 0, None)


def test_block_repeat_against_numpy_tile(px, stack):
    rng = np.random.default_rng(2)
    block = rng.integers(-2**50, 2**50, 5)
    w = Stack(size=64)
    wb = area(w, "i64", 5)
    w.i64[wb:wb + 5] = block
    rb = area(stack, "i64", 35)
    px._c_closure_322(wb, 5, stack.i64, 7, rb, w.i64)
    assert np.array_equal(stack.i64[rb:rb + 35], np.tile(block, 7))


# Marker fills: (entry point, argument order, kind, value, entries written for a count).
MARKERS = {
    321: (lambda f, a, base, n: f(a, base, n), "i64", -999, lambda n: max(n, 0)),
    363: (lambda f, a, base, n: f(a, n, base), "i32", -9999, lambda n: n + 1 if n >= 0 else 0),
    590: (lambda f, a, base, n: f(a, n, base), "f64", 99997.0, lambda n: max(n, 0)),
    591: (lambda f, a, base, n: f(a, n, base), "i64", 99998, lambda n: max(n, 0)),
    592: (lambda f, a, base, n: f(a, n, base), "i32", 99999, lambda n: max(n, 0)),
}


@pytest.mark.parametrize("entry", sorted(MARKERS))
@pytest.mark.parametrize("n", [2, 1, 0, -3])
def test_markers(px, stack, entry, n):
    call, kind, value, written = MARKERS[entry]
    k = written(n)
    base = area(stack, kind, k)
    arr = getattr(stack, kind)
    call(getattr(px, f"_c_closure_{entry}"), arr, base, n)
    assert list(arr[base:base + k]) == [value] * k
    assert stack.untouched_outside({kind: [(base, k)]})


def test_marker_99999_leaves_neighbours(px, stack):
    px._c_closure_592(stack.i32, 2, 5)
    assert list(stack.i32[4:8]) == [stack.i32[4], 99999, 99999, stack.i32[7]]
    assert stack.untouched_outside({"i32": [(5, 2)]})


@pytest.mark.parametrize("entry,n", [(321, 0), (590, 0), (591, -1), (592, 0)])
def test_markers_of_nothing_take_none(px, entry, n):
    getattr(px, f"_c_closure_{entry}")(None, 0 if entry == 321 else n, n if entry == 321 else 0)


@pytest.mark.parametrize("n,expected", [(1, 0), (5, 4), (2**31 - 1, 2**31 - 2)])
def test_last_index_of_a_run(px, stack, n, expected):
    base = area(stack, "i64", 1)
    px._c_closure_589(stack.i64, n, base)
    assert stack.i64[base] == expected
    assert stack.untouched_outside({"i64": [(base, 1)]})


@pytest.mark.parametrize("n", [0, -2])
def test_last_index_of_empty_run(px, stack, n):
    px._c_closure_589(stack.i64, n, 3)
    px._c_closure_589(None, n, 3)
    assert stack.untouched_outside({})


def test_fills_complete_a_record(px):
    """Pointers, repeated indexes and zero coefficients make rnelem elements of nnz terms."""
    w, r = Stack(size=64), Stack(size=128, step=2)
    wb = area(w, "i64", 2)
    w.i64[wb:wb + 2] = [3, 8]
    pb, nb, cb = area(r, "i32", 4), area(r, "i64", 6), area(r, "f64", 6)
    px._c_closure_320(2, r.i32, 3, pb)
    px._c_closure_322(wb, 2, r.i64, 3, nb, w.i64)
    px._c_closure_319(cb, r.f64, 6)
    assert list(r.i32[pb:pb + 4]) == [0, 2, 4, 6]
    assert list(r.i64[nb:nb + 6]) == [3, 8] * 3
    assert list(r.f64[cb:cb + 6]) == [0.0] * 6
    assert r.untouched_outside({"i32": [(pb, 4)], "i64": [(nb, 6)], "f64": [(cb, 6)]})
