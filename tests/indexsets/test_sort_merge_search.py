"""Grouping sort, key ranges, bisection steps, run merge and forward scan."""
import bisect

import numpy as np
import pytest

from support.indexsets import INT64_FORMATS, LAYOUTS, i32v, i64v, int64_dtype, lazy_v


# --- grouping sort (97) ----------------------------------------------------

def group_model(perm, val, outer, middle, inner):
    keys = [(v // (middle * inner)) * inner + v % inner for v in (val[p] for p in perm)]
    order = np.argsort(keys, kind="stable")
    ends = np.cumsum(np.bincount(keys, minlength=outer * inner)) if len(keys) else np.zeros(outer * inner, int)
    return [perm[k] for k in order], [int(e) for e in ends]


def test_group_sort_worked_example(px):
    perm, ptrb = i64v([0, 1, 2, 3]), i64v([9, 9, 9, 9])
    px._c_closure_97(2, 2, 1, perm, ptrb, i64v([3, 0, 2, 1]))
    assert list(perm) == [1, 3, 0, 2]
    assert list(ptrb) == [2, 4, 4, 9]


@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("block", [(3, 4, 5), (2, 1, 6), (4, 3, 1), (1, 5, 1)])
def test_group_sort_random(px, fmt, layout, block):
    outer, middle, inner = block
    rng = np.random.default_rng(sum(block))
    m = 30
    val = rng.integers(0, outer * middle * inner, size=m)
    start = rng.permutation(m)
    perm = i64v(np.concatenate([start, [-4, -4]]), fmt, layout)
    ptrb = i64v(np.full(outer * inner + 3, -5), fmt, layout)
    px._c_closure_97(outer, middle, inner, perm, ptrb, i64v(val, fmt, layout))
    want_perm, want_ends = group_model(list(start), list(val), outer, middle, inner)
    assert list(perm) == want_perm + [-4, -4]
    # after the scatter slot k holds the end of group k, and slot B holds m
    assert list(ptrb) == want_ends + [m, -5, -5]


def test_group_sort_plane_beyond_int32(px):
    # middle*inner = 2^32 + 4 is formed in 64 bits: every value lies in outer
    # block 0 and its key is v % 4; an int32 product (4) would key by v itself
    perm, ptrb = i64v([0, 1, 2, 3, 4]), i64v([-1] * 9)
    px._c_closure_97(2, 2 ** 30 + 1, 4, perm, ptrb, i64v([5, 2, 6, 0, 3]))
    assert list(perm) == [3, 0, 1, 2, 4]
    assert list(ptrb) == [1, 2, 4, 5, 5, 5, 5, 5, 5]


def test_group_sort_empty(px):
    # no values: the slots are cleared and prefixed, perm untouched (an empty perm is a valid call)
    ptrb = i64v([7, 7, 7, 7])
    px._c_closure_97(1, 3, 2, None, ptrb, None)
    assert list(ptrb) == [0, 0, 0, 7]
    px._c_closure_97(1, 3, 2, i64v([]), ptrb, i64v([]))
    assert list(ptrb) == [0, 0, 0, 7]
    with pytest.raises(TypeError):
        px._c_closure_97(1, 1, 1, None, None, None)


def test_group_sort_only_slot_zero(px):
    ptrb = i64v([7, 7])
    px._c_closure_97(0, 3, 2, None, ptrb, None)
    assert list(ptrb) == [0, 7]


def test_group_sort_uses_perm_order(px):
    # positions in perm follow the caller's current order, not position order
    perm, ptrb = i64v([3, 2, 1, 0]), i64v([0, 0, 0])
    px._c_closure_97(2, 1, 1, perm, ptrb, i64v([0, 1, 0, 1]))
    assert list(perm) == [2, 0, 3, 1]
    assert list(ptrb) == [2, 4, 4]


# --- key range of a segment (98, 99) --------------------------------------

@pytest.mark.parametrize("entry, vdt", [(98, np.int64), (99, np.int32)])
@pytest.mark.parametrize("layout", LAYOUTS)
def test_key_range(px, entry, vdt, layout):
    f = getattr(px, "_c_closure_%d" % entry)
    rng = np.random.default_rng(entry)
    vals1 = rng.integers(-50, 50, size=20)
    vals2 = rng.integers(-50, 50, size=20)
    idx = rng.permutation(20)
    for begin, end in ((0, 20), (3, 9), (5, 6)):
        res = np.full(5, 99, vdt)
        f(begin, i64v(idx, layout=layout), end, res, np.asarray(vals1, vdt), np.asarray(vals2, vdt))
        sel = idx[begin:end]
        assert list(res) == [vals1[sel].min(), vals1[sel].max(), vals2[sel].min(), vals2[sel].max(), 99]
        res = np.full(5, 99, vdt)
        f(begin, i64v(idx), end, res, np.asarray(vals1, vdt), None)
        assert list(res) == [vals1[sel].min(), vals1[sel].max(), 99, 99, 99]


@pytest.mark.parametrize("entry, vdt", [(98, np.int64), (99, np.int32)])
def test_key_range_reads_first_entry_always(px, entry, vdt):
    f = getattr(px, "_c_closure_%d" % entry)
    res = np.full(4, 99, vdt)
    f(1, i64v([0, 2, 1]), 1, res, np.asarray([5, 6, 7], vdt), np.asarray([1, 2, 3], vdt))
    assert list(res) == [7, 7, 3, 3]
    with pytest.raises(TypeError):
        f(0, None, 1, res, np.asarray([5], vdt), None)


def test_key_range_extremes(px):
    res = np.zeros(4, np.int64)
    px._c_closure_98(0, i64v([0, 1]), 2, res, i64v([-2**63, 2**63 - 1]), None)
    assert list(res[:2]) == [-2**63, 2**63 - 1]


# --- bisection steps (104, 105) --------------------------------------------

def test_bisection_worked_examples(px):
    values = i64v([1, 3, 3, 5])
    assert px._c_closure_104(-1, 4, 3, values) == (2, 3)
    assert px._c_closure_105(-1, 4, 3, values) == (0, 1)
    assert px._c_closure_104(1, 2, 3, None) == (1, 2)
    assert px._c_closure_105(5, 6, 3, None) == (5, 6)
    assert px._c_closure_104(3, 2, 3, None) == (3, 2)


@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", LAYOUTS)
def test_bisection_matches_searchsorted(px, fmt, layout):
    rng = np.random.default_rng(11)
    for _ in range(30):
        v = np.sort(rng.integers(-10, 10, size=rng.integers(0, 15)))
        arr = i64v(v, fmt, layout)
        for value in range(-12, 12):
            lo, hi = px._c_closure_104(-1, len(v), value, arr)
            assert hi == np.searchsorted(v, value, side="right") and lo == hi - 1
            lo, hi = px._c_closure_105(-1, len(v), value, arr)
            assert hi == np.searchsorted(v, value, side="left") and lo == hi - 1


def test_bisection_int64_values(px):
    v = i64v([-2**62, 2**40, 2**40 + 1, 2**62])
    assert px._c_closure_104(-1, 4, 2**40, v) == (1, 2)
    assert px._c_closure_105(-1, 4, 2**40 + 1, v) == (1, 2)


def test_bisection_inner_window(px):
    # a window that does not start at the virtual ends
    v = i64v([10, 20, 30, 40, 50])
    assert px._c_closure_104(0, 4, 35, v) == (2, 3)
    assert px._c_closure_105(0, 4, 20, v) == (0, 1)


# --- merge step (123) -------------------------------------------------------

def test_merge_worked_example(px):
    # left run entries 0, 1 with keys 1, 2; right run entries 2, 3 with keys 2, 3
    tgt = i32v([-1] * 4)
    px._c_closure_123(0, 2, 4, i32v([0, 1, 2, 3]), tgt, i32v([1, 2, 2, 3]))
    assert list(tgt) == [0, 2, 1, 3]


@pytest.mark.parametrize("layout", LAYOUTS)
def test_merge_random(px, layout):
    rng = np.random.default_rng(12)
    for _ in range(30):
        n = rng.integers(0, 16)
        keys = rng.integers(0, 6, size=n + 4)
        lo = 2
        mid = lo + rng.integers(0, n + 1)
        hi = lo + n
        src = rng.permutation(n + 4)
        left = sorted(src[lo:mid], key=lambda e: keys[e])
        right = sorted(src[mid:hi], key=lambda e: keys[e])
        src[lo:mid], src[mid:hi] = left, right
        tgt = i32v(np.full(n + 4, -1), layout)
        px._c_closure_123(lo, mid, hi, i32v(src, layout), tgt, i32v(keys, layout))
        # ties: right-run entries first, each run in its own order
        want = [e for k in sorted(set(keys[e] for e in right + left)) for e in
                [x for x in right if keys[x] == k] + [x for x in left if keys[x] == k]]
        assert list(tgt[lo:hi]) == want
        assert list(tgt[:lo]) == [-1, -1] and list(tgt[hi:]) == [-1] * (n + 4 - hi)


def test_merge_empty_runs(px):
    tgt = i32v([-1, -1, -1])
    px._c_closure_123(1, 1, 3, i32v([9, 0, 2]), tgt, i32v([5, 5, 5]))
    assert list(tgt) == [-1, 0, 2]
    px._c_closure_123(0, 2, 2, i32v([2, 1, 9]), tgt, i32v([5, 5, 5]))
    assert list(tgt) == [2, 1, 2]
    px._c_closure_123(1, 1, 1, None, None, None)


# --- forward scan (300, 301) -------------------------------------------------

@pytest.mark.parametrize("entry", [300, 301])
def test_scan_worked_examples(px, entry):
    f = getattr(px, "_c_closure_%d" % entry)
    sp = i64v([2, 4, 6])
    assert f(5, 0, sp) == 2
    assert f(7, 0, sp) == 3
    assert f(5, 3, sp) == 3
    assert f(1, 2, sp) == 2
    assert f(4, 1, sp) == 1
    assert f(9, 7, sp) == 7
    assert f(9, 0, None) == 0


@pytest.mark.parametrize("layout", LAYOUTS)
def test_scan_matches_searchsorted(px, layout):
    rng = np.random.default_rng(13)
    sp = np.unique(rng.integers(0, 100, size=30))
    arr = i64v(sp, "l", layout)
    for value in range(-1, 102, 7):
        for pos in (0, 5, 12):
            want = max(pos, int(np.searchsorted(sp, value, side="left")))
            assert px._c_closure_300(value, pos, arr) == want
            assert px._c_closure_301(value, pos, arr) == want


def test_scan_value_width(px):
    sp = i64v([2**31 - 1, 2**31, 2**40])
    assert px._c_closure_300(2**31, 0, sp) == 1
    assert px._c_closure_301(2**31 - 1, 0, sp) == 0
    assert px._c_closure_301(-2**31, 0, i64v([-2**32, -2**31, 0])) == 1


# --- keys and positions past 2^31 -------------------------------------------------

@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("block, val", [
    ((2, 2 ** 31 - 1, 2), [2 ** 32 + 5, 5, 2 ** 33 - 5, 2 ** 32 - 3, 0, 2 ** 31]),
    ((3, 2 ** 30, 4), [3 * 2 ** 32 - 1, 2 ** 32 + 5, 5, 2 ** 33 + 2, 2 ** 31 + 3]),
    ((2 ** 10, 2 ** 20, 2 ** 10), [2 ** 40 - 1, 5, 2 ** 35 + 5, 2 ** 35 + 2 ** 10 + 5]),
])
def test_group_sort_values_beyond_int32(px, fmt, layout, block, val):
    outer, middle, inner = block
    start = list(range(len(val)))[::-1]
    perm = i64v(start + [-4], fmt, layout)
    ptrb = i64v([-5] * (outer * inner + 2), fmt, layout)
    px._c_closure_97(outer, middle, inner, perm, ptrb, i64v(val, fmt, layout))
    want_perm, want_ends = group_model(start, val, outer, middle, inner)
    assert list(perm) == want_perm + [-4]
    assert list(ptrb) == want_ends + [len(val), -5]


KEYS = [2 ** 32 + 5, 5, -(2 ** 40), 2 ** 31, 2 ** 31 - 1, ~(2 ** 33), 2 ** 40, -(2 ** 31) - 1]


@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("begin, end", [(0, 8), (0, 2), (2, 5), (3, 4), (4, 8)])
def test_key_range_keys_beyond_int32(px, fmt, layout, begin, end):
    idx = [3, 0, 1, 7, 2, 4, 6, 5]
    vals2 = KEYS[::-1]
    res = i64v([99] * 5, fmt, layout)
    px._c_closure_98(begin, i64v(idx, fmt, layout), end, res, i64v(KEYS, fmt, layout), i64v(vals2, fmt, layout))
    sel = idx[begin:end]
    a, b = [KEYS[k] for k in sel], [vals2[k] for k in sel]
    assert list(res) == [min(a), max(a), min(b), max(b), 99]


@pytest.mark.parametrize("entry, vdt", [(98, np.int64), (99, np.int32)])
@pytest.mark.parametrize("layout", LAYOUTS)
def test_key_range_positions_beyond_int32(px, entry, vdt, layout):
    # the segment starts past 2^31 and selects keys past 2^32 in a lazily committed key array
    begin, targets = 2 ** 31 + 1, [2 ** 32 + 5, 5, 2 ** 31, 2 ** 32 + 7]
    idx = lazy_v(2 ** 31 + 8, int64_dtype("q"), layout)
    vals = lazy_v(2 ** 32 + 8, vdt, layout)
    keys = [-(2 ** 31), 7, 2 ** 31 - 1, -3]
    for q, (t, k) in enumerate(zip(targets, keys)):
        idx[begin + q] = t
        vals[t] = k
    res = np.full(5, 99, vdt)
    getattr(px, "_c_closure_%d" % entry)(begin, idx, begin + len(targets), res, vals, None)
    assert list(res) == [min(keys), max(keys), 99, 99, 99]


SORTED_KEYS = [-(2 ** 40), -(2 ** 31) - 1, 5, 2 ** 31 - 1, 2 ** 31, 2 ** 32 + 5, 2 ** 32 + 5, 2 ** 40]


@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", LAYOUTS)
def test_bisection_keys_beyond_int32(px, fmt, layout):
    arr = i64v(SORTED_KEYS, fmt, layout)
    n = len(SORTED_KEYS)
    for value in sorted({v + d for v in SORTED_KEYS for d in (-1, 0, 1)}):
        hi = bisect.bisect_right(SORTED_KEYS, value)
        assert px._c_closure_104(-1, n, value, arr) == (hi - 1, hi), value
        hi = bisect.bisect_left(SORTED_KEYS, value)
        assert px._c_closure_105(-1, n, value, arr) == (hi - 1, hi), value


@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("layout", LAYOUTS)
def test_scan_keys_beyond_int32(px, fmt, layout):
    sp = [5, 2 ** 31 - 1, 2 ** 31, 2 ** 32 + 5, 2 ** 40]
    arr = i64v(sp, fmt, layout)
    for pos in range(len(sp) + 1):
        for value in sorted({v + d for v in sp for d in (-1, 0, 1)}):
            want = next((p for p in range(pos, len(sp)) if sp[p] >= value), max(pos, len(sp)))
            assert px._c_closure_300(value, pos, arr) == want, (value, pos)
            if -2 ** 31 <= value < 2 ** 31:
                assert px._c_closure_301(value, pos, arr) == want, (value, pos)
