"""Coefficient lists: multi-index checks and keys, key checks, order tests, distinct
counts and merges (plain and through a permutation), and the normal-form check."""
import numpy as np
import pytest

from support.arrays import f64, i32, i64
from support.matrices import SENTINEL_F, view

PLAIN = [(599, 600), (606, 607)]      # distinct count, merge of sorted keys
PERMUTED = [(601, 602), (608, 609)]   # the same through a permutation


def entry(px, n):
    return getattr(px, "_c_closure_%d" % n)


def test_keys_of_multi_indexes_worked_example(px):
    inst = i64([-1])
    px._c_closure_597(i32([2, 3, 4]), inst, np.array([[1, 2, 3]], np.int32))
    assert inst[0] == 23
    assert px._c_closure_596(i32([2, 3, 4]), 0, np.array([[1, 2, 3]], np.int32)) is False
    assert px._c_closure_596(i32([2, 3, 4]), 0, np.array([[1, 3, 3]], np.int32)) is True


@pytest.mark.parametrize("dims,fmt,step", [((5,), "q", 1), ((3, 4, 5), "l", 1), ((7, 1, 6, 2), "q", 2),
                                           ((100000, 100000, 3), "q", 1)])
def test_keys_against_ravel_multi_index(px, dims, fmt, step):
    rng = np.random.default_rng(len(dims))
    sub = np.stack([rng.integers(0, d, 50) for d in dims], axis=1).astype(np.int32)
    dims_ = view(i32(dims), step)
    inst = view(i64(np.zeros(50), fmt), step)
    table = sub if step == 1 else np.asfortranarray(sub)  # a column-major table reads the same
    px._c_closure_597(dims_, inst, table)
    assert np.array_equal(inst, np.ravel_multi_index(sub.T, dims))
    assert px._c_closure_596(dims_, 0, table) is False


@pytest.mark.parametrize("row,col,value", [(0, 0, -1), (3, 1, 4), (2, 2, 5), (4, 0, 2**31 - 1)])
def test_multi_index_range_check_flags_any_cell(px, row, col, value):
    dims = i32([3, 4, 5])
    sub = np.zeros((5, 3), np.int32)
    sub[row, col] = value
    assert px._c_closure_596(dims, 0, sub) is bool(value < 0 or value >= dims[col])
    assert px._c_closure_596(dims, 1, np.zeros((5, 3), np.int32)) is True  # never cleared


def test_multi_index_steps_on_empty_tables(px):
    assert px._c_closure_596(None, 0, None) is False
    assert px._c_closure_596(None, 1, np.zeros((0, 3), np.int32)) is True
    inst = i64([5, 6])
    px._c_closure_597(None, inst, np.zeros((2, 0), np.int32))  # no columns: keys 0
    assert list(inst) == [0, 0]
    px._c_closure_597(None, None, None)


@pytest.mark.parametrize("keys,nnz,size,flag,expected", [
    ([0, 9, 3], 3, 10, 0, False),
    ([0, 10, 3], 3, 10, 0, True),     # a key equal to size
    ([0, 3, -1], 3, 10, 0, True),
    ([0, 3, -1], 2, 10, 0, False),    # only the first nnz keys
    ([5], 1, 10, 1, True),            # a set flag stays set
])
def test_key_range_check(px, keys, nnz, size, flag, expected):
    assert px._c_closure_604(flag, i64(keys), nnz, size) is expected


def test_key_range_check_stops_at_the_first_bad_key(px):
    # nnz reaches past the array: nothing after the bad key is read
    assert px._c_closure_604(0, i64([1, -5]), 1000, 10) is True
    assert px._c_closure_604(1, i64([1]), 1000, 10) is True


@pytest.mark.parametrize("n", [598, 605])
@pytest.mark.parametrize("keys,ok,expected", [([1, 1, 2, 5], 1, True), ([1, 3, 2], 1, False), ([], 1, True),
                                              ([4], 1, True), ([1, 2], 0, False), ([-5, -5, 0], 3, True)])
def test_non_decreasing_test(px, n, keys, ok, expected):
    assert entry(px, n)(i64(keys), ok) is expected
    assert entry(px, n)(view(i64(keys, "l"), 2), ok) is expected


@pytest.mark.parametrize("count,merge", PLAIN)
def test_plain_merge_worked_example(px, count, merge):
    keys, cofs = i64([3, 3, 7, 9, 9, 9]), f64([1.0, 2.0, 4.0, 8.0, 16.0, 32.0])
    assert entry(px, count)(keys, 1) == 3
    inst, cof = i64([3, -1, -1, -1]), f64([1.0, SENTINEL_F, SENTINEL_F, SENTINEL_F])
    assert entry(px, merge)(cof, cofs, inst, keys, 0) == 2
    assert list(inst) == [3, 7, 9, -1] and list(cof) == [3.0, 4.0, 56.0, SENTINEL_F]


@pytest.mark.parametrize("count,merge", PERMUTED)
def test_permuted_merge_worked_example(px, count, merge):
    keys, cofs, perm = i64([9, 3, 9]), f64([1.0, 2.0, 4.0]), i64([1, 0, 2])
    assert entry(px, count)(keys, 1, perm) == 2
    inst, cof = i64([3, -1, -1]), f64([2.0, SENTINEL_F, SENTINEL_F])
    assert entry(px, merge)(cof, cofs, inst, keys, 0, perm) == 1
    assert list(inst) == [3, 9, -1] and list(cof) == [2.0, 5.0, SENTINEL_F]


def merged_in_order(keys, cofs, order):
    out = {}
    for g in order:
        k = int(keys[g])
        out[k] = out[k] + cofs[g] if k in out else cofs[g]
    return out


@pytest.mark.parametrize("plain,permuted", zip(PLAIN, PERMUTED))
@pytest.mark.parametrize("n,fmt,step", [(1, "q", 1), (2, "q", 1), (200, "l", 1), (500, "q", 3)])
def test_merges_against_unique(px, plain, permuted, n, fmt, step):
    rng = np.random.default_rng(n)
    keys = rng.integers(-5, 40, n)
    cofs = rng.standard_normal(n)
    cofs[rng.random(n) < 0.1] = -0.0
    perm = np.argsort(keys, kind="stable")
    expect_keys = np.unique(keys)
    # through the permutation
    inst = view(i64(np.full(len(expect_keys) + 1, -1), fmt), step)
    cof = view(f64(np.full(len(expect_keys) + 1, SENTINEL_F)), step)
    k, c, p = view(i64(keys, fmt), step), view(f64(cofs), step), view(i64(perm, fmt), step)
    assert entry(px, permuted[0])(k, 1, p) == len(expect_keys)
    inst[0], cof[0] = keys[perm[0]], cofs[perm[0]]
    tail = entry(px, permuted[1])(cof, c, inst, k, 0, p)
    assert tail == len(expect_keys) - 1
    sums = merged_in_order(keys, cofs, perm)
    assert np.array_equal(inst[:tail + 1], expect_keys)
    assert np.array_equal(cof[:tail + 1], [sums[x] for x in expect_keys])
    assert inst[tail + 1] == -1 and cof[tail + 1] == SENTINEL_F
    # the same keys sorted, merged as they stand
    sk, sc = view(i64(keys[perm], fmt), step), view(f64(cofs[perm]), step)
    assert entry(px, plain[0])(sk, 1) == len(expect_keys)
    inst2 = view(i64(np.full(len(expect_keys) + 1, -1), fmt), step)
    cof2 = view(f64(np.full(len(expect_keys) + 1, SENTINEL_F)), step)
    inst2[0], cof2[0] = sk[0], sc[0]
    assert entry(px, plain[1])(cof2, sc, inst2, sk, 0) == tail
    assert np.array_equal(inst2, inst) and np.array_equal(cof2, cof)


@pytest.mark.parametrize("n", [599, 601, 606, 608])
def test_distinct_counts_of_short_lists_return_the_seed(px, n):
    args = (None, 4) if n in (599, 606) else (None, 4, None)
    assert entry(px, n)(*args) == 4
    args = (i64([8]), 4) if n in (599, 606) else (i64([8]), 4, i64([0]))
    assert entry(px, n)(*args) == 4


@pytest.mark.parametrize("n", [600, 602, 607, 609])
def test_merges_of_short_lists_write_nothing(px, n):
    extra = (None,) if n in (602, 609) else ()
    assert entry(px, n)(None, None, None, None, 3, *extra) == 3
    cof, inst = f64([1.5]), i64([8])
    extra = (i64([0]),) if n in (602, 609) else ()
    assert entry(px, n)(cof, f64([9.0]), inst, i64([8]), 0, *extra) == 0
    assert cof[0] == 1.5 and inst[0] == 8


@pytest.mark.parametrize("keys,size,ok,expected", [
    ([0, 3, 9], 10, 1, True),
    ([0, 3, 3], 10, 1, False),       # equal neighbours
    ([0, 3, 10], 10, 1, False),      # a key equal to size
    ([0, -3, 4], 10, 1, False),
    ([-1, 3, 4], 10, 1, False),      # the first key is checked too
    ([10, 11], 10, 1, False),
    ([9], 10, 1, True),
    ([10], 10, 1, False),            # one entry outside the space
    ([-2], 10, 1, False),
    ([], 10, 1, True),
    ([0, 1], 10, 0, False),          # a cleared flag stays cleared
])
def test_normal_form_check(px, keys, size, ok, expected):
    assert px._c_closure_587(i64(keys) if keys else None, ok, size) is expected
    assert px._c_closure_587(view(i64(keys, "l"), 2), ok, size) is expected


# ---------------------------------------------------------------------------
# Keys beyond int32
# ---------------------------------------------------------------------------

LAYOUTS = [("q", 1), ("l", 1), ("q", 2), ("l", 3)]  # int64 format, element stride


def key_of(dims, cell):
    """The row-major key of a cell in Python ints."""
    k = 0
    for d, x in zip(dims, cell):
        k = k * d + x
    return k


@pytest.mark.parametrize("fmt,step", LAYOUTS)
@pytest.mark.parametrize("dims,cells", [
    ((2**20, 2**20, 4), [(0, 0, 0), (2**20 - 1, 2**20 - 1, 3), (512, 0, 1), (0, 2**19, 0)]),
    ((2**30, 3), [(0, 2), (2**30 - 1, 2), (715827882, 2)]),      # keys 2, 3 * 2^30 - 1, 2^31
    ((2**31 - 1, 2**31 - 1), [(2**31 - 2, 2**31 - 2), (1, 0), (0, 2**31 - 2)]),
    ((2, 2**31 - 1, 2**31 - 1), [(1, 2**31 - 2, 2**31 - 2), (1, 0, 0), (0, 1, 2)]),  # the last key below 2^63
])
def test_keys_of_multi_indexes_beyond_int32(px, dims, cells, fmt, step):
    sub = np.array(cells, np.int32)
    inst = view(i64(np.zeros(len(cells)), fmt), step)
    px._c_closure_597(view(i32(dims), step), inst, sub if step == 1 else np.asfortranarray(sub))
    assert [int(x) for x in inst] == [key_of(dims, c) for c in cells]
    assert px._c_closure_596(view(i32(dims), step), 0, sub) is False


@pytest.mark.parametrize("keys,size", [
    ([2**32 + 5], 10), ([5], 2**32 + 6), ([2**31], 2**31), ([2**31], 2**31 + 1), ([-2**40], 10),
    ([0, 2**40 - 1], 2**40), ([2**40, 3], 2**40), ([3, -2**32], 10), ([2**63 - 1], 2**63 - 1),
    ([~(2**33), 0], 2**40),
])
@pytest.mark.parametrize("fmt,step", LAYOUTS)
def test_key_range_check_beyond_int32(px, keys, size, fmt, step):
    want = any(k < 0 or k >= size for k in keys)
    assert px._c_closure_604(0, view(i64(keys, fmt), step), len(keys), size) is want


KEY_LISTS = [  # non-decreasing lists whose keys share their low 32 bits or straddle 2^31
    [5, 2**32 + 5, 2**32 + 5, 2**33 + 5],
    [-2**40, -2**40, 0, 2**31 - 1, 2**31, 2**31],
    [-2**32, 0, 0, 2**32],
    [2**31 - 1, 2**31, 2**32 - 1, 2**32, 2**40 + 2**31],
]


@pytest.mark.parametrize("n", [598, 605])
@pytest.mark.parametrize("fmt,step", LAYOUTS)
@pytest.mark.parametrize("keys", KEY_LISTS + [k[::-1] for k in KEY_LISTS] + [[2**32 + 5, 5], [2**31, 2**31 - 1]])
def test_non_decreasing_test_beyond_int32(px, n, keys, fmt, step):
    want = all(a <= b for a, b in zip(keys, keys[1:]))
    assert entry(px, n)(view(i64(keys, fmt), step), 1) is want


@pytest.mark.parametrize("plain,permuted", zip(PLAIN, PERMUTED))
@pytest.mark.parametrize("fmt,step", LAYOUTS)
@pytest.mark.parametrize("keys", KEY_LISTS)
def test_merges_keep_keys_beyond_int32_apart(px, plain, permuted, keys, fmt, step):
    # Keys that differ only above bit 31 stay distinct entries, in both walks.
    cofs = [0.5 * (k + 1) for k in range(len(keys))]
    sums = merged_in_order(keys, cofs, range(len(keys)))
    want = sorted(sums)
    # as they stand
    k, c = view(i64(keys, fmt), step), view(f64(cofs), step)
    assert entry(px, plain[0])(k, 1) == len(want)
    inst, cof = view(i64([-1] * (len(want) + 1), fmt), step), view(f64([SENTINEL_F] * (len(want) + 1)), step)
    inst[0], cof[0] = keys[0], cofs[0]
    assert entry(px, plain[1])(cof, c, inst, k, 0) == len(want) - 1
    assert [int(x) for x in inst] == want + [-1] and list(cof) == [sums[x] for x in want] + [SENTINEL_F]
    # shuffled, walked through the sorting permutation
    order = np.random.default_rng(len(keys)).permutation(len(keys))
    shuffled = [keys[g] for g in order]
    perm = sorted(range(len(keys)), key=lambda t: (shuffled[t], t))
    k, c = view(i64(shuffled, fmt), step), view(f64([cofs[g] for g in order]), step)
    p = view(i64(perm, fmt), step)
    assert entry(px, permuted[0])(k, 1, p) == len(want)
    inst, cof = view(i64([-1] * (len(want) + 1), fmt), step), view(f64([SENTINEL_F] * (len(want) + 1)), step)
    inst[0], cof[0] = shuffled[perm[0]], cofs[order[perm[0]]]
    assert entry(px, permuted[1])(cof, c, inst, k, 0, p) == len(want) - 1
    sums = merged_in_order(shuffled, [cofs[g] for g in order], perm)
    assert [int(x) for x in inst] == want + [-1] and list(cof) == [sums[x] for x in want] + [SENTINEL_F]


@pytest.mark.parametrize("keys,size", [
    ([5, 2**32 + 5], 2**33), ([5, 2**32 + 5], 10), ([2**32 + 5, 2**32 + 5], 2**33), ([0, 2**32], 2**32),
    ([2**31 - 1, 2**31], 2**31 + 1), ([2**31 - 1, 2**31], 2**31), ([0, 2**40, 2**40 + 1], 2**41),
    ([1, -2**32 + 2], 10), ([-2**40, 3], 10),
])
@pytest.mark.parametrize("fmt,step", LAYOUTS)
def test_normal_form_check_beyond_int32(px, keys, size, fmt, step):
    want = all(0 <= k < size for k in keys) and all(a < b for a, b in zip(keys, keys[1:]))
    assert px._c_closure_587(view(i64(keys, fmt), step), 1, size) is want
