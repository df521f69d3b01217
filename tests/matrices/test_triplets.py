"""Triplets sorted into (row, column) order with repeated pairs merged, and the
transposition of a list in row order, against numpy and scipy."""
import numpy as np
import pytest
import scipy.sparse as sps

from support.arrays import f64, i32, i64, reserved
from support.matrices import (SENTINEL_F, SENTINEL_I, merged_by_loop, random_triplets, sort_steps,
                              transpose_steps, view)

def pointers(keys, nkeys):
    """Compressed pointers of a list by key, repeats counted."""
    return np.concatenate([[0], np.cumsum(np.bincount(keys, minlength=nkeys))])


def test_pointers_and_order_match_scipy_without_repeats(px):
    rng = np.random.default_rng(5)
    cells = rng.choice(30 * 40, 400, replace=False)
    subi, subj = (cells // 40).astype(np.int32), (cells % 40).astype(np.int32)
    val = rng.standard_normal(400)
    s = sort_steps(px, subi, subj, val, 30, 40)
    csr = sps.coo_matrix((val, (subi, subj)), shape=(30, 40)).tocsr()
    csc = sps.coo_matrix((val, (subi, subj)), shape=(30, 40)).tocsc()
    assert np.array_equal(s["rptrb"][:31], csr.indptr) and np.array_equal(s["cptrb"][:41], csc.indptr)
    assert np.array_equal(s["tsubj"][:400], csr.indices) and np.array_equal(s["tval"][:400], csr.data)
    order = np.argsort(subi, kind="stable")
    t = transpose_steps(px, subi[order], subj[order], val[order], 30, 40)
    assert np.array_equal(t["cptrb"][:41], csc.indptr)
    assert np.array_equal(t["tsubi"][:400], csc.indices) and np.array_equal(t["tval"][:400], csc.data)


CASES = [  # nnz, nrow, ncol, pointer format, element stride
    (0, 3, 4, "q", 1), (1, 1, 1, "q", 1), (2, 2, 2, "l", 2), (60, 5, 7, "q", 1), (500, 40, 3, "l", 1),
    (500, 3, 40, "q", 3), (2000, 100, 100, "q", 1), (300, 1, 1, "q", 1),
]


@pytest.mark.parametrize("nnz,nrow,ncol,fmt,step", CASES)
def test_sort_and_merge_against_numpy_and_scipy(px, nnz, nrow, ncol, fmt, step):
    rng = np.random.default_rng(nnz * 7 + nrow)
    subi, subj, val = random_triplets(rng, nnz, nrow, ncol)
    s = sort_steps(px, subi, subj, val, nrow, ncol, fmt, step)
    order = np.arange(nnz)
    # the column counts sit two slots up, slots 0 and 1 stay 0
    assert list(s["col_counts"][:2]) == [0, 0]
    assert np.array_equal(s["col_counts"][2:], np.bincount(subj, minlength=ncol))
    assert np.array_equal(s["cols"], np.argsort(subj, kind="stable"))
    assert np.array_equal(s["cptrb"][:ncol + 1], pointers(subj, ncol))
    # a prefix through slot ncol leaves the last slot a count
    assert s["cptrb"][ncol + 1] == np.count_nonzero(subj == ncol - 1)
    assert np.array_equal(s["rows"], np.lexsort((order, subj, subi)))
    assert np.array_equal(s["rptrb"][:nrow + 1], pointers(subi, nrow))
    assert s["rptrb"][nrow + 1] == np.count_nonzero(subi == nrow - 1)
    ti, tj, tv = merged_by_loop(subi, subj, val)
    assert s["count"] == len(ti)
    n = s["merged"] if nnz else 0
    assert n == len(ti)
    assert np.array_equal(s["tsubi"][:n], ti) and np.array_equal(s["tsubj"][:n], tj)
    assert np.array_equal(s["tval"][:n], tv)  # same additions in the same order: exact
    assert list(s["tsubi"][n:]) == [SENTINEL_I] * (len(s["tsubi"]) - n)
    assert list(s["tval"][n:]) == [SENTINEL_F] * (len(s["tval"]) - n)
    if nnz:
        m = sps.coo_matrix((val, (subi, subj)), shape=(nrow, ncol)).tocsr()
        m.sum_duplicates()
        assert np.array_equal(np.repeat(np.arange(nrow), np.diff(m.indptr)), ti)
        assert np.array_equal(m.indices, tj)


def test_worked_example(px):
    subi, subj, val = i32([1, 0, 1, 0]), i32([0, 3, 0, 1]), f64([0.1, 0.2, 0.7, 0.4])
    s = sort_steps(px, subi, subj, val, 2, 4)
    assert list(s["rows"]) == [3, 1, 0, 2]
    assert s["count"] == 3 and s["merged"] == 3
    assert list(s["tsubi"][:3]) == [0, 0, 1] and list(s["tsubj"][:3]) == [1, 3, 0]
    assert list(s["tval"][:3]) == [0.4, 0.2, 0.1 + 0.7]


def test_sorted_list_without_repeats_passes_unchanged(px):
    subi, subj, val = i32([0, 0, 1, 3, 3]), i32([1, 4, 0, 2, 3]), f64([1, 2, 3, 4, 5])
    s = sort_steps(px, subi, subj, val, 4, 5)
    assert list(s["rows"]) == [0, 1, 2, 3, 4]
    assert list(s["tsubi"][:5]) == list(subi) and list(s["tsubj"][:5]) == list(subj)
    assert list(s["tval"][:5]) == list(val)
    assert list(s["rptrb"][:5]) == [0, 2, 3, 3, 5]  # row 2 empty


@pytest.mark.parametrize("values,expected", [
    ([1.0, -1.0], 0.0),            # cancelling repeats keep an explicit zero
    ([-0.0, -0.0], -0.0),          # the sign of a zero sum is kept
    ([1e16, 1.0, -1e16], 0.0),     # left to right: (1e16 + 1) - 1e16
    ([-1e16, 1e16, 1.0], 1.0),
    ([2.0, float("nan")], float("nan")),
])
def test_repeats_are_summed_left_to_right(px, values, expected):
    n = len(values)
    s = sort_steps(px, i32([2] * n), i32([5] * n), f64(values), 3, 6)
    assert s["merged"] == 1
    assert (s["tsubi"][0], s["tsubj"][0]) == (2, 5)
    got = s["tval"][0]
    assert (np.isnan(got) and np.isnan(expected)) or (got == expected and np.signbit(got) == np.signbit(expected))
    assert s["tval"][1] == SENTINEL_F


def test_distinct_count_and_merge_leave_short_lists_alone(px):
    # fewer than two entries: the count and the merge return their seed and take None
    assert px._c_closure_121(1, 5, None, None, None) == 5
    assert px._c_closure_121(0, 0, None, None, None) == 0
    assert px._c_closure_122(1, 1, None, None, None, None, None, None, None) == 1
    t = f64([SENTINEL_F])
    assert px._c_closure_122(1, 1, i32([0]), i32([0]), i32([0]), i32([7]), i32([8]), t, f64([3.0])) == 1
    assert t[0] == SENTINEL_F


def test_merge_continues_from_count(px):
    # the merge compares with output slot count-1 and writes from slot count
    rows, subi, subj, val = i32([0, 1, 2]), i32([0, 0, 1]), i32([4, 4, 0]), f64([1.0, 2.0, 3.0])
    ti, tj, tv = i32([9, 0, -1, -1]), i32([9, 4, -1, -1]), f64([9.0, 1.0, -1.0, -1.0])
    assert px._c_closure_122(2, 3, rows, subi, subj, ti, tj, tv, val) == 3
    assert list(ti) == [9, 0, 1, -1] and list(tj) == [9, 4, 0, -1] and list(tv) == [9.0, 3.0, 3.0, -1.0]
    assert px._c_closure_121(3, 10, rows, subi, subj) == 11


@pytest.mark.parametrize("last_slot", [-3, 0, 1])
def test_prefix_below_slot_two_changes_nothing(px, last_slot):
    for call in (lambda a: px._c_closure_108(last_slot, a), lambda a: px._c_closure_109(a, last_slot),
                 lambda a: px._c_closure_112(last_slot, a), lambda a: px._c_closure_113(a, last_slot),
                 lambda a: px._c_closure_116(a, last_slot), lambda a: px._c_closure_119(last_slot, a)):
        call(None)
        a = i64([5, 6, 7, 8])
        call(a)
        assert list(a) == [5, 6, 7, 8]


def test_prefix_stops_at_last_slot(px):
    for call in (lambda a, k: px._c_closure_108(k, a), lambda a, k: px._c_closure_109(a, k),
                 lambda a, k: px._c_closure_116(a, k), lambda a, k: px._c_closure_119(k, a)):
        a = i64([5, 6, 1, 2, 3, 4], "l")
        call(a, 3)
        assert list(a) == [5, 6, 7, 9, 3, 4]  # slot 1 is read, slots 0 and 1 never written


def test_counts_of_both_keys_in_one_pass(px):
    subi, subj = i32([2, 0, 2, 1]), i32([0, 0, 3, 3])
    for count in (px._c_closure_107, px._c_closure_111):
        c, r = i64(np.zeros(6)), i64(np.zeros(5))
        count(c, 4, r, subi, subj)
        assert list(c) == [0, 0, 2, 0, 0, 2] and list(r) == [0, 0, 1, 1, 2]
    c, r = i64(np.zeros(6)), i64(np.zeros(5))
    px._c_closure_107(c, 0, r, None, None)
    assert not c.any() and not r.any()


@pytest.mark.parametrize("wide", [True, False])
def test_transposition_worked_example(px, wide):
    subi, subj, val = i32([0, 0, 1]), i32([2, 0, 2]), f64([1.0, 2.0, 3.0])
    t = transpose_steps(px, subi, subj, val, 2, 3, wide)
    assert list(t["tsubi"][:3]) == [0, 0, 1] and list(t["tsubj"][:3]) == [0, 2, 2]
    assert list(t["tval"]) == [2.0, 1.0, 3.0, SENTINEL_F]
    assert list(t["cptrb"][:4]) == [0, 1, 1, 3]
    assert list(t["rptrb"][1:4]) == [0, 2, 3]
    assert t["tsubi"].dtype == (np.int64 if wide else np.int32)


@pytest.mark.parametrize("wide", [True, False])
@pytest.mark.parametrize("nnz,nrow,ncol,fmt,step", CASES)
def test_transposition_against_scipy(px, wide, nnz, nrow, ncol, fmt, step):
    rng = np.random.default_rng(nnz + 3 * ncol)
    subi, subj, val = random_triplets(rng, nnz, nrow, ncol)
    order = np.argsort(subi, kind="stable")  # row order, columns as given (repeats kept)
    subi, subj, val = subi[order], subj[order], val[order]
    t = transpose_steps(px, subi, subj, val, nrow, ncol, wide, fmt, step)
    byc = np.lexsort((np.arange(nnz), subi, subj))  # column, then row, then input
    assert np.array_equal(t["tsubi"][:nnz], subi[byc]) and np.array_equal(t["tsubj"][:nnz], subj[byc])
    assert np.array_equal(t["tval"][:nnz], val[byc])
    assert t["tval"][nnz] == SENTINEL_F and t["tsubi"][nnz] == SENTINEL_I
    assert np.array_equal(t["cptrb"][:ncol + 1], pointers(subj, ncol))
    assert np.array_equal(t["rptrb"][1:nrow + 2], pointers(subi, nrow))
    assert t["rptrb"][0] == 0


def test_scatter_by_row_walks_column_ranges_as_given(px):
    # Column pointers that go back (not what the column scatter leaves) are walked one
    # column range at a time: [1, 2), [2, 0) (empty), then [0, 1).
    cols, subi = i32([0, 1]), i32([1, 0])
    rptrb, rows = i64([0, 0, 0, 0]), i32([-1, -1, -1])
    px._c_closure_120(cols, i64([1, 2, 0, 1]), 3, rows, rptrb, subi)
    assert list(rows) == [0, -1, -1] and list(rptrb) == [0, 1, 1, 0]


def reversed_view(a):
    """The same values through a view of element stride -1."""
    return np.ascontiguousarray(a[::-1])[::-1]


def scatter_by_row_loop(cols, cptrb, ncol, rows, rptrb, subi):
    for c in range(ncol):
        for p in range(cptrb[c], cptrb[c + 1]):
            g = cols[p]
            q = rptrb[subi[g] + 1]
            rptrb[subi[g] + 1] = q + 1
            rows[q] = g


@pytest.mark.parametrize("layout", ["from_zero", "offset", "backwards"])
@pytest.mark.parametrize("n", [0, 1, 31, 32, 33, 63, 64, 65, 70])
@pytest.mark.parametrize("form", ["exact", "strided", "reversed"])
def test_scatter_by_row_matches_the_column_walk_for_any_column_ranges(px, layout, n, form):
    # Column ranges that never decrease are walked as one run; the run's ends (a first
    # pointer above 0, a last one short of the list) and the look-ahead near its end
    # must give what the walk column by column gives.
    rng = np.random.default_rng(n * 3 + len(layout))
    ncol, nrow = int(rng.integers(1, 6)), int(rng.integers(1, 5))
    subi = rng.integers(0, nrow, n + 3).astype(np.int32)
    cols = rng.integers(0, n + 3, n).astype(np.int32)
    if layout == "backwards":
        cptrb = rng.integers(0, n + 1, ncol + 1)
    else:
        cptrb = np.sort(rng.integers(0, n + 1, ncol + 1))
        if layout == "from_zero":
            cptrb[0], cptrb[-1] = 0, n
    rptrb = rng.integers(0, 3, nrow + 2)
    room = int(rptrb.max()) + sum(max(0, cptrb[c + 1] - cptrb[c]) for c in range(ncol))
    rows = np.full(room + 1, SENTINEL_I, np.int32)
    want_rows, want_rptrb = rows.copy(), rptrb.copy()
    scatter_by_row_loop(cols, cptrb, ncol, want_rows, want_rptrb, subi)
    shaped = {"exact": lambda a: a, "strided": lambda a: view(a, 2), "reversed": reversed_view}[form]
    got_rows, got_rptrb = shaped(rows.copy()), shaped(i64(rptrb, "l"))
    px._c_closure_120(shaped(cols), shaped(i64(cptrb)), ncol, got_rows, got_rptrb, shaped(subi))
    assert np.array_equal(got_rows, want_rows) and np.array_equal(got_rptrb, want_rptrb)


# ---------------------------------------------------------------------------
# Keys and positions beyond int32
# ---------------------------------------------------------------------------

TOP = 2**31 - 2  # the largest row or column index of a matrix with 2^31 - 1 rows or columns

COUNTS = {  # entry point: which pointer arrays it counts
    107: ("rptrb", "cptrb"), 111: ("rptrb", "cptrb"), 115: ("cptrb",), 118: ("rptrb",)}


def call_count(px, n, cptrb, nnz, rptrb, subi, subj):
    if n in (107, 111):
        return getattr(px, "_c_closure_%d" % n)(cptrb, nnz, rptrb, subi, subj)
    if n == 115:
        return px._c_closure_115(cptrb, nnz, subj)
    return px._c_closure_118(nnz, rptrb, subi)


@pytest.mark.parametrize("fmt,step", [("q", 1), ("l", 1), ("q", 2)])
@pytest.mark.parametrize("n", sorted(COUNTS))
def test_counts_of_keys_at_the_top_of_int32(px, n, fmt, step):
    # Rows and columns run up to 2^31 - 2, so key q's slot q + 2 reaches 2^31: the slot is
    # formed in int64 from the int32 key.
    subi, subj = i32([TOP, 5, TOP, 0]), i32([TOP, TOP - 1, 0, TOP])
    slots = {name: reserved("i64", TOP + 3, fmt, step) for name in ("rptrb", "cptrb")}
    call_count(px, n, slots["cptrb"], 4, slots["rptrb"], view(subi, step), view(subj, step))
    for name, keys in (("rptrb", subi), ("cptrb", subj)):
        want = {}
        for q in keys.tolist():
            want[q + 2] = want.get(q + 2, 0) + 1 if name in COUNTS[n] else 0
        assert {slot: int(slots[name][slot]) for slot in want} == want, name


@pytest.mark.parametrize("fmt,step", [("q", 1), ("l", 1), ("q", 3)])
@pytest.mark.parametrize("n", [108, 109, 112, 113, 116, 119])
def test_prefix_sums_beyond_int32(px, n, fmt, step):
    # Counts of 2^31 entries and more: the running sums are int64.
    counts = [0, 0, 2**31, 2**31 - 1, 2**32 + 5, 1, 2**40]
    slots = view(i64(counts, fmt), step)
    if n in (108, 112, 119):
        getattr(px, "_c_closure_%d" % n)(5, slots)
    else:
        getattr(px, "_c_closure_%d" % n)(slots, 5)
    want = counts[:2] + [sum(counts[:k + 1]) for k in range(2, 6)] + counts[6:]
    assert [int(x) for x in slots] == want


def transposing_scatter_model(cptrb, nrow, rptrb, subj, val):
    """The transposing scatter in Python ints over {position: value} maps, given the views from
    slot 1: the entries written {q: (row, column, value)} and the column cursors after it."""
    cursor, out = dict(enumerate(cptrb)), {}
    for t in range(nrow):
        for p in range(rptrb[t], rptrb[t + 1]):
            c = subj[p]
            q = cursor[c]
            cursor[c] = q + 1
            out[q] = (t, c, val[p])
    return out, [cursor[c] for c in range(len(cptrb))]


@pytest.mark.parametrize("fmt,step", [("q", 1), ("l", 1), ("q", 2)])
@pytest.mark.parametrize("wide", [True, False])
def test_transposing_scatter_positions_beyond_int32(px, wide, fmt, step):
    # The rows' entries sit at positions 2^31 - 2 onward and the column cursors at 2^31 - 1 and
    # past 2^32, while the pointer arrays hold three slots: positions in and out are int64.
    first = 2**31 - 2
    rptrb, cptrb = [first, first + 3, first + 5], [2**31 - 1, 2**32 + 3, 7]
    cols, vals = [1, 0, 2, 0, 1], [1.5, 2.5, 3.5, 4.5, 5.5]
    subj, val = reserved("i32", first + 5, step=step), reserved("f64", first + 5, step=step)
    subj[first:first + 5], val[first:first + 5] = cols, vals
    room = 2**32 + 6
    out = [reserved("i64" if wide else "i32", room, fmt, step) for _ in range(2)] + [reserved("f64", room)]
    c = view(i64(cptrb, fmt), step)
    scatter = px._c_closure_110 if wide else px._c_closure_114
    scatter(c, 2, view(i64(rptrb, fmt), step), subj, *out, val)
    want, cursors = transposing_scatter_model(cptrb, 2, rptrb, dict(zip(range(first, first + 5), cols)),
                                              dict(zip(range(first, first + 5), vals)))
    assert {q: (int(out[0][q]), int(out[1][q]), float(out[2][q])) for q in want} == want
    assert [int(x) for x in c] == cursors
