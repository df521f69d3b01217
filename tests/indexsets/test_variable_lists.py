"""Variable lists to sorted distinct int32 lists."""
import numpy as np
import pytest

from support.index_structure import low32
from support.indexsets import INT64_FORMATS, LAYOUTS, i32v, i64v, int64_dtype, lazy_v


@pytest.mark.parametrize("vals, n, ok_in, want", [
    ([1, 2, 2], 3, 1, False), ([1, 2, 3], 3, 1, True), ([5], 1, 1, True), ([5], 1, 0, False),
    ([3, 1], 2, 1, False), ([3, 1], 1, 1, True), ([1, 2, 3], 3, 0, False), ([-2**40, 0, 2**40], 3, 1, True),
])
def test_strictly_increasing(px, vals, n, ok_in, want):
    assert px._c_closure_239(ok_in, n, i64v(vals, layout="strided")) is want


def test_strictly_increasing_reads_only_n(px):
    assert px._c_closure_239(1, 2, i64v([1, 2, 0])) is True
    assert px._c_closure_239(1, 1, None) is True
    assert px._c_closure_239(0, 0, None) is False


@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", LAYOUTS)
def test_narrowing_copy(px, fmt, layout):
    out = i32v([-3, -3, -3, -3], layout)
    px._c_closure_240(2, i64v([7, 9], fmt, layout), out)
    assert list(out) == [-3, 7, 9, -3]
    out = i32v([-3] * 5)
    px._c_closure_240(4, i64v([2**31 - 1, 2**31, 2**32 + 5, -1], fmt), out)
    assert list(out) == [-3, 2**31 - 1, -2**31, 5, -1]
    px._c_closure_240(0, None, None)


def test_distinct_worked_example(px):
    vals, perm = i64v([4, 2, 4, 3]), i64v([1, 3, 0, 2])
    assert px._c_closure_241(4, 1, perm, vals) == 3
    out = i32v([-3, -3, -3, -3])
    assert px._c_closure_242(1, 4, perm, vals, out) == 3
    assert list(out) == [-3, 3, 4, -3]


@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", LAYOUTS)
def test_distinct_matches_unique(px, fmt, layout):
    rng = np.random.default_rng(30)
    for _ in range(20):
        n = int(rng.integers(1, 20))
        vals = rng.integers(-5, 8, size=n) * (2**33 if rng.random() < 0.3 else 1)
        perm = np.argsort(vals, kind="stable")
        uniq = np.unique(vals)
        v, p = i64v(vals, fmt, layout), i64v(perm, fmt, layout)
        count = px._c_closure_241(n, 1, p, v)
        assert count == len(uniq)
        out = i32v(np.full(count + 1, -3), layout)
        out[0] = np.int64(uniq[0]).astype(np.int32)  # the caller stores the first value
        assert px._c_closure_242(1, n, p, v, out) == count
        assert list(out[:count]) == list(uniq.astype(np.int32))
        assert out[count] == -3


def test_all_equal_values(px):
    vals, perm = i64v([6, 6, 6]), i64v([2, 0, 1])
    assert px._c_closure_241(3, 5, perm, vals) == 5
    out = i32v([-3, -3])
    assert px._c_closure_242(0, 3, perm, vals, out) == 0
    assert list(out) == [-3, -3]


def test_short_lists_read_nothing(px):
    assert px._c_closure_241(1, 4, None, None) == 4
    assert px._c_closure_242(4, 1, None, None, None) == 4
    assert px._c_closure_241(0, 4, None, None) == 4


# --- values and positions past 2^31 -------------------------------------------

@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("vals", [
    [5, 2**32 + 4], [2**32 + 5, 6], [2**31 - 1, 2**31], [2**31, 2**31], [-2**40, 5, 2**40], [2**32, 1],
    [~(2**33), -(2**31) - 1, -(2**31)],
])
def test_strictly_increasing_beyond_int32(px, fmt, vals):
    assert px._c_closure_239(1, len(vals), i64v(vals, fmt, "strided")) is all(a < b for a, b in zip(vals, vals[1:]))


@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("vals", [
    [2**32 + 5, 5, 2**31, -2**31, 5, 2**31 - 1, -2**40, 2**40 + 5],
    [2**32, 0, 2**33, 2**32],  # equal low 32 bits, distinct values
])
def test_distinct_values_beyond_int32(px, fmt, layout, vals):
    perm = sorted(range(len(vals)), key=lambda k: vals[k])
    uniq = sorted(set(vals))
    v, p = i64v(vals, fmt, layout), i64v(perm, fmt, layout)
    assert px._c_closure_241(len(vals), 1, p, v) == len(uniq)
    out = i32v([-3] * (len(uniq) + 1), layout)
    assert px._c_closure_242(1, len(vals), p, v, out) == len(uniq)
    assert list(out) == [-3] + [low32(u) for u in uniq[1:]] + [-3]


@pytest.mark.parametrize("layout", LAYOUTS)
def test_distinct_positions_beyond_int32(px, layout):
    # perm selects values past 2^31 in a lazily committed list
    perm = [2**31 + 3, 5, 2**32 + 7, 2**32 + 9]
    vals = lazy_v(2**32 + 16, int64_dtype("q"), layout)
    for position, value in zip(perm, [-2**40, 5, 2**32 + 5, 2**32 + 5]):
        vals[position] = value
    vals[7] = vals[9] = -2**41  # what positions cut to their low 32 bits would read
    p = i64v(perm, "l", layout)
    assert px._c_closure_241(4, 1, p, vals) == 3
    out = i32v([-3] * 4, layout)
    assert px._c_closure_242(1, 4, p, vals, out) == 3
    assert list(out) == [-3, 5, 5, -3]
