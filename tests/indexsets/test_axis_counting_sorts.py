"""The axis radix sort of patterns and tables, driven step by step."""
import numpy as np
import pytest

from support.indexsets import (INT64_FORMATS, LAYOUTS, TABLE_LAYOUTS, coords, i32v, i64v, radix_order,
                               random_pattern, strides, table)

IDENTITY = (60, 213, 231, 293)
# (clear, count, prefix, scatter) of pattern family 1
FAMILY1 = ((214, 215, 216, 217), (235, 236, 237, 238))


def entry(px, n):
    return getattr(px, "_c_closure_%d" % n)


def pass_family1(px, steps, axis, ptr, rshape, sp, s, cur, tgt):
    clear, count, prefix, scatter = (entry(px, n) for n in steps)
    n = len(sp)
    clear(axis, ptr, rshape)
    count(axis, ptr, n, rshape, sp, s)
    prefix(axis, ptr, rshape)
    scatter(cur, axis, ptr, n, rshape, sp, s, tgt)


def pass_family2(px, axis, nbucket, ptr, rshape, sp, s, cur, tgt):
    n = len(sp)
    px._c_closure_294(nbucket, ptr)
    px._c_closure_295(axis, ptr, n, rshape, s, sp)
    px._c_closure_296(nbucket, ptr)
    px._c_closure_297(axis, cur, tgt, ptr, n, rshape, s, sp)


def sort_pattern(px, sp, shape, family, layout="contiguous", fmt="q", axes=None, slack=0):
    m = len(sp)
    rshape = i32v(shape, layout)
    s = i64v(strides(shape), fmt, layout)
    spv = i64v(sp, fmt, layout)
    a, b = i32v(np.full(m, -1), layout), i32v(np.full(m, -1), layout)
    axes = range(len(shape) - 1, -1, -1) if axes is None else axes
    ptr = i32v(np.full(max(shape[axis] for axis in axes) + 1 + slack + 2, -3), layout)
    px._c_closure_60(a, m)
    for axis in axes:
        if family == 2:
            pass_family2(px, axis, shape[axis] + slack, ptr, rshape, spv, s, a, b)
        else:
            pass_family1(px, FAMILY1[family], axis, ptr, rshape, spv, s, a, b)
        a, b = b, a
    return np.asarray(a)


@pytest.mark.parametrize("n", IDENTITY)
def test_identity(px, n):
    area = i32v(np.full(6, -1), "strided")
    entry(px, n)(area, 4)
    assert list(area) == [0, 1, 2, 3, -1, -1]
    entry(px, n)(None, 0)
    entry(px, n)(None, -2)


@pytest.mark.parametrize("family", [0, 1, 2])
@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("fmt", INT64_FORMATS)
def test_pattern_sort_matches_stable_argsort(px, family, layout, fmt):
    rng = np.random.default_rng(10 + family)
    for shape in ([4, 5, 6], [1, 7, 1], [3], [2, 1, 3, 2]):
        sp = random_pattern(rng, shape, min(20, int(np.prod(shape))))
        got = sort_pattern(px, sp, shape, family, layout, fmt)
        assert list(got) == list(np.argsort(sp, kind="stable"))
        assert list(got) == list(np.lexsort(coords(sp, shape).T[::-1]))


@pytest.mark.parametrize("family", [0, 2])
def test_ties_keep_input_order(px, family):
    # repeated linear indexes: equal on every axis, kept in input order
    rng = np.random.default_rng(5)
    shape = [3, 4, 2]
    sp = rng.integers(0, 24, size=60).astype(np.int64)
    got = sort_pattern(px, sp, shape, family)
    assert list(got) == list(np.argsort(sp, kind="stable"))


@pytest.mark.parametrize("family", [1, 2])
def test_subset_of_axes(px, family):
    rng = np.random.default_rng(6)
    shape = [3, 4, 5]
    sp = rng.integers(0, 60, size=40).astype(np.int64)
    for axes in ([2], [0], [2, 0], [0, 1]):
        assert list(sort_pattern(px, sp, shape, family, axes=axes)) == list(radix_order(sp, shape, axes))


def test_family2_with_spare_buckets(px):
    rng = np.random.default_rng(7)
    shape = [5, 3]
    sp = random_pattern(rng, shape, 12)
    assert list(sort_pattern(px, sp, shape, 2, slack=3)) == list(np.argsort(sp, kind="stable"))


@pytest.mark.parametrize("steps", FAMILY1)
def test_bucket_slots_after_each_step(px, steps):
    # digits [1, 0, 1] on an axis of extent 2
    clear, count, prefix, scatter = (entry(px, n) for n in steps)
    rshape, s = i32v([2]), i64v([1])
    sp = i64v([1, 0, 1])
    ptr = i32v([9, 9, 9, 9])
    clear(0, ptr, rshape)
    assert list(ptr) == [0, 0, 0, 9]
    count(0, ptr, 3, rshape, sp, s)
    assert list(ptr) == [0, 1, 2, 9]
    prefix(0, ptr, rshape)
    assert list(ptr) == [0, 1, 3, 9]
    cur, tgt = i32v([0, 1, 2]), i32v([-1, -1, -1, -1])
    scatter(cur, 0, ptr, 3, rshape, sp, s, tgt)
    assert list(ptr) == [1, 3, 3, 9]
    assert list(tgt) == [1, 0, 2, -1]


def test_family2_bucket_slots(px):
    ptr = i32v([9, 9, 9, 9])
    px._c_closure_294(2, ptr)
    assert list(ptr) == [0, 0, 0, 9]
    px._c_closure_295(0, ptr, 3, i32v([2]), i64v([1]), i64v([1, 0, 1]))
    assert list(ptr) == [0, 1, 2, 9]
    px._c_closure_296(2, ptr)
    assert list(ptr) == [0, 1, 3, 9]
    tgt = i32v([-1] * 4)
    px._c_closure_297(0, i32v([0, 1, 2]), tgt, ptr, 3, i32v([2]), i64v([1]), i64v([1, 0, 1]))
    assert list(ptr) == [1, 3, 3, 9]
    assert list(tgt) == [1, 0, 2, -1]


@pytest.mark.parametrize("steps", FAMILY1)
def test_no_entries(px, steps):
    clear, count, prefix, scatter = (entry(px, n) for n in steps)
    ptr = i32v([9, 9, 9, 9, 9])
    clear(1, ptr, i32v([5, 3]))
    assert list(ptr) == [0, 0, 0, 0, 9]
    ptr[:] = [4, 1, 2, 3, 9]
    count(1, ptr, 0, None, None, None)
    scatter(None, 1, ptr, 0, None, None, None, None)
    assert list(ptr) == [4, 1, 2, 3, 9]
    px._c_closure_295(1, ptr, 0, None, None, None)
    px._c_closure_297(1, None, None, ptr, 0, None, None, None)
    assert list(ptr) == [4, 1, 2, 3, 9]


def test_clear_and_prefix_with_negative_extent(px):
    ptr = i32v([9, 9])
    px._c_closure_214(0, ptr, i32v([-1]))
    px._c_closure_216(0, ptr, i32v([-1]))
    assert list(ptr) == [9, 9]
    px._c_closure_294(-1, None)
    px._c_closure_296(-1, None)
    px._c_closure_294(0, ptr)
    assert list(ptr) == [0, 9]
    with pytest.raises(TypeError):
        px._c_closure_294(0, None)
    with pytest.raises(TypeError):
        px._c_closure_214(0, ptr, None)


def test_extent_one_axis_keeps_order(px):
    sp = i64v([5, 1, 3, 0])
    ptr = i32v([7, 7, 7])
    cur, tgt = i32v([2, 0, 3, 1]), i32v([-1] * 4)
    pass_family1(px, FAMILY1[0], 1, ptr, i32v([6, 1]), sp, i64v([1, 1]), cur, tgt)
    assert list(tgt) == [2, 0, 3, 1]


def test_large_digits(px):
    # linear indexes past 2^31 and 2^62, strides past int32
    shape = [3, 2**20, 2**20]
    st = strides(shape)
    rng = np.random.default_rng(8)
    c = np.stack([rng.integers(0, e, size=30) for e in shape], axis=1)
    sp = (c * np.array(st)).sum(axis=1).astype(np.int64)
    assert list(sort_pattern(px, sp, shape, 0)) == list(np.argsort(sp, kind="stable"))
    shape = [7, 2**20, 2**20, 2**20]  # entries up to 7 * 2^60
    st = strides(shape)
    c = np.stack([rng.integers(0, e, size=30) for e in shape], axis=1)
    sp = np.array([sum(int(a) * b for a, b in zip(row, st)) for row in c], dtype=np.int64)
    assert list(sort_pattern(px, sp, shape, 2)) == list(np.argsort(sp, kind="stable"))


def test_digit_of_negative_entries_truncates(px):
    # outside the contract for a sort, but the count step's digit is plainly (sp / s) % extent
    ptr = i32v([0] * 6)
    px._c_closure_215(0, ptr, 1, i32v([4]), i64v([-1]), i64v([3]))  # -1/3 = 0 -> digit 0
    assert list(ptr) == [0, 1, 0, 0, 0, 0]


# Keys past 2^31 beside keys with equal low 32 bits, on every layout; the passes
# run over the axes of small extent only (the bucket array holds extent + 1 slots).
SORT_KEYS = [
    ([100000, 100000], [10 ** 10 - 1, 5, 50000 * 100000 + 5, 7 * 100000 + 3, 2 ** 32 + 5], None),
    ([2 ** 20, 2 ** 20, 4], [2 ** 32 + 5, 5, 2 ** 42 - 1, 2 ** 31, 2 ** 31 + 1, 4, 2 ** 32 + 5], None),
    ([2 ** 30, 3], [2 ** 31 + 1, 2, 3 * 2 ** 30 - 1, 5, 2 ** 31], [1]),
    ([3, 2 ** 31 - 1], [2 * (2 ** 31 - 1) + 5, 5, 2 ** 31 - 1 + 5, 2 ** 31 - 2], [0]),
    ([3, 2 ** 20, 2 ** 20], [2 ** 41 + 5, 5, 2 ** 40 + 2 ** 32 + 5, 2 ** 40 - 1], [0]),
]


@pytest.mark.parametrize("family", [0, 1, 2])
@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("fmt", INT64_FORMATS)
@pytest.mark.parametrize("shape,sp,axes", SORT_KEYS)
def test_pattern_sort_keys_beyond_int32(px, family, layout, fmt, shape, sp, axes):
    got = list(sort_pattern(px, sp, shape, family, layout, fmt, axes=axes))
    if axes is None:
        assert got == sorted(range(len(sp)), key=lambda e: sp[e])
    else:
        st = strides(shape)
        key = [[(v // st[a]) % shape[a] for a in axes[::-1]] for v in sp]
        assert got == sorted(range(len(sp)), key=lambda e: key[e])


# --- tables (61, 62) -------------------------------------------------------

def sort_table(px, rows, shape, layout):
    m, nd = len(rows), len(shape)
    t = table(rows, nd, layout)
    a, b = i32v(np.full(m, -1)), i32v(np.full(m, -1))
    ptr = i32v(np.full(max(shape) + 2, -3), "strided")
    px._c_closure_60(a, m)
    for p in range(nd):
        px._c_closure_61(a, p, t, m, nd, ptr, i32v(shape), b)
        a, b = b, a
    sp = i64v(np.full(m + 1, -5), "l", "strided")
    px._c_closure_62(a, t, m, nd, sp, i32v(strides(shape), "strided"))
    return np.asarray(a), np.asarray(sp)


@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
def test_table_sort_worked_example(px, layout):
    order, sp = sort_table(px, [[1, 0], [0, 2], [1, 0]], [2, 3], layout)
    assert list(order) == [1, 0, 2]
    assert list(sp) == [2, 3, 3, -5]


@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
def test_table_sort_random(px, layout):
    rng = np.random.default_rng(9)
    for shape in ([4, 3, 5], [1, 6], [7], [2, 1, 2]):
        rows = np.stack([rng.integers(0, e, size=25) for e in shape], axis=1)
        order, sp = sort_table(px, rows, shape, layout)
        lin = np.ravel_multi_index(rows.T, shape)
        assert list(order) == list(np.argsort(lin, kind="stable"))
        assert list(sp[:25]) == list(np.sort(lin))


def test_table_pass_slots(px):
    t = table([[1], [0], [1]])
    ptr = i32v([9, 9, 9, 9])
    tgt = i32v([-1] * 4)
    px._c_closure_61(i32v([0, 1, 2]), 0, t, 3, 1, ptr, i32v([2]), tgt)
    assert list(ptr) == [1, 3, 3, 9]
    assert list(tgt) == [1, 0, 2, -1]
    # pass 1 of a two-column table sorts by column 0
    t = table([[1, 0], [0, 5], [1, 2]])
    px._c_closure_61(i32v([2, 1, 0]), 1, t, 3, 2, ptr, i32v([2, 9]), tgt)
    assert list(tgt) == [1, 2, 0, -1]


def test_table_pattern_without_axes(px):
    sp = i64v([-5, -5, -5])
    px._c_closure_62(i32v([1, 0]), None, 2, 0, sp, None)
    assert list(sp) == [0, 0, -5]


@pytest.mark.parametrize("scatter", [217, 238])
def test_scatter_reads_the_entries_the_area_names(px, scatter):
    # the scatter takes each entry's digit from rsp[curperm[i]], also for an entry number at or past n
    rshape, s = i32v([4]), i64v([1])
    rsp = i64v([3, 1, 2, 0, 2])
    ptr = i32v([0, 1, 2, 3, 3])  # bucket starts for digits 0..3 of entries 4, 1, 2|4, 0
    tgt = i32v([-1] * 4)
    entry(px, scatter)(i32v([4, 1, 3]), 0, ptr, 3, rshape, rsp, s, tgt)
    assert list(tgt) == [3, 1, 4, -1]
    assert list(ptr) == [1, 2, 3, 3, 3]


def test_family2_scatter_past_n(px):
    ptr = i32v([0, 1, 2, 3, 3])
    tgt = i32v([-1] * 4)
    px._c_closure_297(0, i32v([4, 1, 3]), tgt, ptr, 3, i32v([4]), i64v([1]), i64v([3, 1, 2, 0, 2]))
    assert list(tgt) == [3, 1, 4, -1]


def test_table_pass_past_n(px):
    t = table([[1], [0], [1], [0]])
    ptr = i32v([9, 9, 9])
    tgt = i32v([-1] * 3)
    # two rows counted (0 and 1), the area names rows 3 and 0
    px._c_closure_61(i32v([3, 0]), 0, t, 2, 1, ptr, i32v([2]), tgt)
    assert list(tgt) == [3, 0, -1]


# --- the digit at extreme divisors and keys --------------------------------

EDGE_KEYS = (0, 1, 2, 2**31 - 1, 2**31, 2**32, 2**32 + 1, 2**62 - 1, 2**62, 2**62 + 1, 2**63 - 2, 2**63 - 1)
EDGE_STRIDES = (1, 2, 3, 2**31 - 1, 2**32 + 1, 2**62, 3 * 2**61, 2**63 - 2, 2**63 - 1)


def digit_by_count(px, key, stride, extent):
    ptr = i32v([0] * (extent + 1))
    px._c_closure_215(0, ptr, 1, i32v([extent]), i64v([key]), i64v([stride]))
    (slot,) = np.nonzero(np.asarray(ptr))[0]
    return int(slot) - 1


@pytest.mark.parametrize("stride", EDGE_STRIDES)
@pytest.mark.parametrize("extent", (1, 2, 3, 1000))
def test_digit_matches_truncating_division_at_edge_divisors(px, stride, extent):
    # the digit's precomputed divisions against plain (key / stride) % extent, at the divisors and keys
    # where a multiply-and-shift division goes wrong first: powers of two, 2^k +- 1, keys next to multiples
    rng = np.random.default_rng(stride % 1009 + extent)
    keys = set(EDGE_KEYS)
    q_max = (2**63 - 1) // stride
    for q in (1, q_max, *rng.integers(0, q_max + 1, 4, dtype=np.uint64)):
        keys.update(k for k in (int(q) * stride - 1, int(q) * stride, int(q) * stride + 1) if 0 <= k < 2**63)
    for key in sorted(keys):
        assert digit_by_count(px, key, stride, extent) == (key // stride) % extent, key


@pytest.mark.parametrize("extent", (1, 2, 3, 7, 2**16 + 1, 2**30, 2**31 - 3, 2**31 - 1))
def test_digit_at_large_extents(px, extent):
    # the remainder by a large extent, read back through the scatter step's cursor (digits kept small
    # by taking keys next to multiples of the extent, so a few slots suffice)
    keys = [extent * q + r for q in (0, 1, 2**31, (2**63 - 1 - 3) // extent) for r in (0, 1, 2)]
    keys = [k for k in keys if k < 2**63]
    for key in keys:
        ptr = i32v([0, 1, 2, 3])
        tgt = i32v([-1] * 4)
        px._c_closure_217(i32v([0]), 0, ptr, 1, i32v([extent]), i64v([key]), i64v([1]), tgt)
        c = key % extent
        assert list(tgt) == [-1 if j != c else 0 for j in range(4)], key
        assert list(ptr) == [j + (j == c) for j in range(4)], key


@pytest.mark.parametrize("layout", TABLE_LAYOUTS)
def test_table_pattern_sum_beyond_int32(px, layout):
    # each coordinate-times-stride product at the top of the int32 range, the sum past it
    rows = [[1, 1], [0, 1], [1, 0], [0, 0]]
    st = [2 ** 31 - 1, 2 ** 31 - 1]
    sp = i64v(np.full(5, -5), "l", "strided")
    px._c_closure_62(i32v([3, 0, 1, 2]), table(rows, layout=layout), 4, 2, sp, i32v(st, "strided"))
    want = [sum(r * s for r, s in zip(rows[e], st)) for e in (3, 0, 1, 2)]
    assert list(sp) == want + [-5]
