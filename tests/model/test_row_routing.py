"""Routing expression rows into linear and conic rows by their constraint-side index."""
import numpy as np
import pytest

from support.arrays import i32, i64, strided
from support.model import SENT_F64, SENT_I32, PsdTable, random_normalised_row, sentinel_like
from support.records import STACK_IDS, STACK_LAYOUTS, Record, Stack, Term

LINEAR_COUNTS = [26, 31]
TERM_SPLITS = [27, 34]
GROUPED_SPLITS = [28, 36]
RANGE_POINTERS_A = [29, 37]   # ptr_base, total, xptr_base, count, start, end, wi32, xi32
RANGE_POINTERS_B = [30, 38]   # total, xptr_base, count, ptr_base, start, end, wi32, xi32
DENSE_ROWS = [32, 41]


# ---------------------------------------------------------------------------
# Independent classifier: each row goes to its kind by the sign of its index
# ---------------------------------------------------------------------------

def classify(conidxs, term_counts):
    """{kind: [(row number, term count), ...]} in input order; conic rows numbered ~c."""
    out = {"conic": [], "linear": []}
    for c, d in zip(conidxs, term_counts):
        if c < 0:
            out["conic"].append((-c - 1, d))
        else:
            out["linear"].append((c, d))
    return out


def random_rows(rng, n, table=None):
    return [random_normalised_row(rng, table, nvars=12, maxlin=6) for _ in range(n)]


def random_conidxs(rng, n):
    return i32(rng.integers(-20, 20, size=n))


def place(rows, layout=None):
    st = Stack(**(layout or {}))
    return st, st.put(Record((len(rows),), rows))


def random_routed(rng, layout, maxrows):
    """Random rows on a w-stack of the given layout with a random constraint-side index each."""
    n = int(rng.integers(0, maxrows))
    rows = random_rows(rng, n)
    st, p = place(rows, layout)
    return rows, st, p, random_conidxs(rng, n)


# ---------------------------------------------------------------------------
# Counts and term splits
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("entry", LINEAR_COUNTS)
def test_linear_row_count(px, entry):
    f = getattr(px, f"_c_closure_{entry}")
    assert f(i32([3, -1, 0, -5]), 4, 0) == 2
    assert f(i32([3, -1, 0, -5]), 4, 10) == 12
    assert f(None, 0, 7) == 7
    rng = np.random.default_rng(entry)
    c = random_conidxs(rng, 50)
    assert f(strided(c, 3), 50, 1) == 1 + len(classify(c, [0] * 50)["linear"])


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("entry", TERM_SPLITS)
def test_term_split(px, entry, layout):
    rng = np.random.default_rng(entry + STACK_LAYOUTS.index(layout))
    rows = random_rows(rng, 30)
    st, p = place(rows, layout)
    c = random_conidxs(rng, 30)
    got = getattr(px, f"_c_closure_{entry}")(5, c, 6, 30, p.ptr_base, st.i32)
    k = classify(c, [len(r) for r in rows])
    assert got == (5 + sum(d for _, d in k["conic"]), 6 + sum(d for _, d in k["linear"]))
    assert getattr(px, f"_c_closure_{entry}")(5, None, 6, 0, 0, None) == (5, 6)


@pytest.mark.parametrize("entry", GROUPED_SPLITS)
def test_grouped_term_split(px, entry):
    rng = np.random.default_rng(entry)
    rows = random_rows(rng, 40)
    st, p = place(rows)
    cuts = np.sort(rng.choice(np.arange(1, 40), size=9, replace=False))
    q = [0] + [int(x) for x in cuts] + [40]
    qbase = st.alloc("i32", len(q))
    st.i32[qbase:qbase + len(q)] = q
    c = random_conidxs(rng, len(q) - 1)
    got = getattr(px, f"_c_closure_{entry}")(1, p.ptr_base, c, 2, len(q) - 1, qbase, st.i32)
    group_terms = [sum(len(r) for r in rows[q[k]:q[k + 1]]) for k in range(len(q) - 1)]
    k = classify(c, group_terms)
    assert got == (1 + sum(d for _, d in k["conic"]), 2 + sum(d for _, d in k["linear"]))


# ---------------------------------------------------------------------------
# Running pointers and row numbers
# ---------------------------------------------------------------------------

def range_call(px, entry, *, ptr_base, total, xptr_base, count, start, end, wi32, xi32):
    f = getattr(px, f"_c_closure_{entry}")
    if entry in RANGE_POINTERS_A:
        return f(ptr_base, total, xptr_base, count, start, end, wi32, xi32)
    return f(total, xptr_base, count, ptr_base, start, end, wi32, xi32)


@pytest.mark.parametrize("entry", RANGE_POINTERS_A + RANGE_POINTERS_B)
def test_range_pointers(px, entry):
    rng = np.random.default_rng(entry)
    rows = random_rows(rng, 20)
    st, p = place(rows)
    x = Stack(size=64, step=2)
    xbase = x.alloc("i32", 20)
    x.i32[xbase] = 77  # slot 0 is the caller's
    got = range_call(px, entry, ptr_base=p.ptr_base, total=100, xptr_base=xbase, count=3, start=4, end=11,
                     wi32=st.i32, xi32=x.i32)
    d = [len(r) for r in rows[4:11]]
    assert got == (100 + sum(d), 3 + 7)
    assert list(x.i32[xbase + 4:xbase + 11]) == list(100 + np.cumsum(d))
    assert x.i32[xbase] == 77
    assert x.untouched_outside({"i32": [(xbase, 1), (xbase + 4, 7)]})


@pytest.mark.parametrize("entry", RANGE_POINTERS_A + RANGE_POINTERS_B)
def test_range_pointers_empty(px, entry):
    for start, end in [(3, 3), (5, 2)]:
        assert range_call(px, entry, ptr_base=0, total=9, xptr_base=0, count=4, start=start, end=end, wi32=None,
                          xi32=None) == (9, 4)


def routed_pointers(px, conidxs, st, p, ccount=0, cnz=0, lcount=0, lnz=0, nc=None, nl=None):
    n = len(conidxs)
    nc = n if nc is None else nc
    nl = n if nl is None else nl
    x = Stack(size=4 * n + 32)
    cbase, lbase = x.alloc("i32", ccount + nc + 1), x.alloc("i32", lcount + nl + 1)
    crow, lrow = sentinel_like(ccount + nc, "i32"), sentinel_like(lcount + nl, "i32")
    res = px._c_closure_35(ccount, cnz, conidxs, cbase, crow, lcount, lnz, lbase, lrow, n, p.ptr_base, st.i32, x.i32)
    return res, x, cbase, lbase, crow, lrow


def test_routed_pointers_worked_example(px):
    rows = [[Term(1, 1.0), Term(2, 1.0)], [Term(3, 1.0)], [], [Term(1, 1.0), Term(4, 1.0), Term(5, 1.0)]]
    st, p = place(rows)
    res, x, cb, lb, crow, lrow = routed_pointers(px, i32([3, -1, 0, -5]), st, p, nc=2, nl=2)
    assert res == (2, 4, 2, 2)
    assert list(x.i32[lb + 1:lb + 3]) == [2, 2] and list(x.i32[cb + 1:cb + 3]) == [1, 4]
    assert x.i32[lb] == x.i32[cb] == x.i32[0]  # slot 0 left alone (still the sentinel)
    assert list(crow) == [0, 4] and list(lrow) == [3, 0]
    crow, lrow = sentinel_like(2, "i32"), sentinel_like(2, "i32")
    assert px._c_closure_39(0, i32([3, -1, 0, -5]), crow, 0, lrow, 4) == (2, 2)
    assert list(crow) == [0, 4] and list(lrow) == [3, 0]


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
def test_routed_pointers_against_classifier(px, layout):
    rng = np.random.default_rng(35 + STACK_LAYOUTS.index(layout))
    for _ in range(5):
        rows, st, p, c = random_routed(rng, layout, 30)
        n = len(rows)
        k = classify(c, [len(r) for r in rows])
        nc, nl = len(k["conic"]), len(k["linear"])
        res, x, cb, lb, crow, lrow = routed_pointers(px, c, st, p, ccount=2, cnz=10, lcount=3, lnz=20, nc=nc, nl=nl)
        assert res == (2 + nc, 10 + sum(d for _, d in k["conic"]), 3 + nl, 20 + sum(d for _, d in k["linear"]))
        assert list(crow[2:]) == [r for r, _ in k["conic"]] and np.all(crow[:2] == SENT_I32)
        assert list(lrow[3:]) == [r for r, _ in k["linear"]] and np.all(lrow[:3] == SENT_I32)
        assert list(x.i32[cb + 3:cb + 3 + nc]) == list(10 + np.cumsum([d for _, d in k["conic"]], dtype=int))
        assert list(x.i32[lb + 4:lb + 4 + nl]) == list(20 + np.cumsum([d for _, d in k["linear"]], dtype=int))
        assert x.untouched_outside({"i32": [(cb + 3, nc), (lb + 4, nl)]})
        # The row numbers alone agree with the pointer pass.
        crow2, lrow2 = sentinel_like(2 + nc, "i32"), sentinel_like(3 + nl, "i32")
        assert px._c_closure_39(2, strided(c), crow2, 3, lrow2, n) == (2 + nc, 3 + nl)
        assert np.array_equal(crow2, crow) and np.array_equal(lrow2, lrow)
        # The split of the same rows gives the same term totals.
        assert px._c_closure_27(10, c, 20, n, p.ptr_base, st.i32) == (res[1], res[3])


def test_routed_pointers_fill_one_area_over_calls(px):
    rng = np.random.default_rng(3)
    rows = random_rows(rng, 12)
    st, p = place(rows)
    c = random_conidxs(rng, 12)
    whole, xw, cbw, lbw, _, _ = routed_pointers(px, c, st, p)
    x = Stack(size=96)
    cb, lb = x.alloc("i32", 13), x.alloc("i32", 13)
    crow, lrow = sentinel_like(12, "i32"), sentinel_like(12, "i32")
    st2, p1 = place(rows[:5])
    st3, p2 = place(rows[5:])
    r1 = px._c_closure_35(0, 0, c[:5], cb, crow, 0, 0, lb, lrow, 5, p1.ptr_base, st2.i32, x.i32)
    r2 = px._c_closure_35(r1[0], r1[1], c[5:], cb, crow, r1[2], r1[3], lb, lrow, 7, p2.ptr_base, st3.i32, x.i32)
    assert r2 == whole
    assert np.array_equal(x.i32[cb + 1:cb + 1 + whole[0]], xw.i32[cbw + 1:cbw + 1 + whole[0]])
    assert np.array_equal(x.i32[lb + 1:lb + 1 + whole[2]], xw.i32[lbw + 1:lbw + 1 + whole[2]])


# ---------------------------------------------------------------------------
# Dense coefficient rows
# ---------------------------------------------------------------------------

def expected_dense(rows, varidxs, out, pos):
    out = out.copy()
    m = len(varidxs)
    for i, terms in enumerate(rows):
        by_index = {t.nidx: t.cof for t in terms}
        for k, v in enumerate(varidxs):
            if v in by_index:
                out[pos + i * m + k] = by_index[v]
    return out


def dense_call(px, entry, cof, st, p, n, pos, varidxs):
    f = getattr(px, f"_c_closure_{entry}")
    if entry == 32:
        return f(cof, p.cof_base, n, p.nidxs_base, pos, p.ptr_base, varidxs, st.f64, st.i32, st.i64)
    return f(cof, p.cof_base, pos, n, p.nidxs_base, p.ptr_base, varidxs, st.f64, st.i32, st.i64)


@pytest.mark.parametrize("entry", DENSE_ROWS)
def test_dense_row_worked_example(px, entry):
    st, p = place([[Term(1, 1.5), Term(5, 2.5), Term(9, 3.5), Term(12, 4.5)]])
    cof = sentinel_like(6, "f64")
    assert dense_call(px, entry, cof, st, p, 1, 2, i32([2, 5, 9])) == 5
    assert list(cof) == [SENT_F64, SENT_F64, SENT_F64, 2.5, 3.5, SENT_F64]


@pytest.mark.parametrize("entry", DENSE_ROWS)
def test_dense_rows_empty(px, entry):
    st, p = place([[], [Term(3, 1.0)]])
    cof = sentinel_like(8, "f64")
    assert dense_call(px, entry, cof, st, p, 2, 1, i32([1, 2, 3])) == 7
    assert list(cof) == [SENT_F64] * 6 + [1.0, SENT_F64]
    assert dense_call(px, entry, None, st, p, 2, 4, i32([])) == 4
    assert dense_call(px, entry, None, st, p, 2, 4, None) == 4


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("entry", DENSE_ROWS)
def test_dense_rows_against_model(px, entry, layout):
    rng = np.random.default_rng(entry * 10 + STACK_LAYOUTS.index(layout))
    t = PsdTable([2, 2])
    for _ in range(5):
        n = int(rng.integers(0, 15))
        rows = random_rows(rng, n, t)
        st, p = place(rows, layout)
        varidxs = i32(np.sort(rng.choice(np.arange(-3, 14), size=int(rng.integers(1, 10)), replace=False)))
        m, pos = len(varidxs), int(rng.integers(0, 4))
        cof = np.full(pos + n * m + 2, SENT_F64)
        want = expected_dense(rows, list(varidxs), cof, pos)
        assert dense_call(px, entry, cof, st, p, n, pos, strided(varidxs, 2)) == pos + n * m
        assert np.array_equal(cof, want)


def test_dense_rows_against_tensor(px):
    # With every variable of the rows listed, the dense rows are the rows' coefficient matrix.
    rng = np.random.default_rng(12)
    rows = random_rows(rng, 25)
    st, p = place(rows)
    varidxs = i32(np.arange(0, 13))
    cof = np.zeros(25 * 13)
    assert px._c_closure_32(cof, p.cof_base, 25, p.nidxs_base, 0, p.ptr_base, varidxs, st.f64, st.i32, st.i64) == 325
    want = np.zeros((25, 13))
    for i, terms in enumerate(rows):
        for term in terms:
            want[i, term.nidx] = term.cof
    assert np.array_equal(cof.reshape(25, 13), want)


def routed_dense(px, st, p, conidxs, varidxs, cpos=0, lpos=0):
    n, m = len(conidxs), len(varidxs)
    ccof, lcof = sentinel_like(cpos + n * m + 1, "f64"), sentinel_like(lpos + n * m + 1, "f64")
    csubi, lsubi = sentinel_like(cpos + n * m + 1, "i32"), sentinel_like(lpos + n * m + 1, "i32")
    res = px._c_closure_33(ccof, cpos, p.cof_base, conidxs, csubi, lcof, lpos, lsubi, n, p.nidxs_base, p.ptr_base,
                           varidxs, st.f64, st.i32, st.i64)
    return res, ccof, csubi, lcof, lsubi


def test_routed_dense_conic_row_without_matches(px):
    st, p = place([[Term(7, 1.0)]])
    res, ccof, csubi, lcof, lsubi = routed_dense(px, st, p, i32([-3]), i32([1, 2, 4]))
    assert res == (3, 0)
    assert list(csubi[:3]) == [2, 2, 2] and np.all(ccof == SENT_F64)
    assert np.all(lsubi == SENT_I32) and np.all(lcof == SENT_F64)


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
def test_routed_dense_against_classifier(px, layout):
    rng = np.random.default_rng(33 + STACK_LAYOUTS.index(layout))
    for _ in range(5):
        rows, st, p, c = random_routed(rng, layout, 12)
        n = len(rows)
        varidxs = i32(np.sort(rng.choice(np.arange(0, 14), size=int(rng.integers(1, 8)), replace=False)))
        m = len(varidxs)
        res, ccof, csubi, lcof, lsubi = routed_dense(px, st, p, c, varidxs, cpos=2, lpos=1)
        kinds = classify(c, range(n))  # carries the row position as its "count"
        assert res == (2 + m * len(kinds["conic"]), 1 + m * len(kinds["linear"]))
        for kind, cof, subi, pos in (("conic", ccof, csubi, 2), ("linear", lcof, lsubi, 1)):
            picked = [rows[i] for _, i in kinds[kind]]
            want = expected_dense(picked, list(varidxs), np.full(len(cof), SENT_F64), pos)
            assert np.array_equal(cof, want)
            want_subi = np.full(len(subi), SENT_I32)
            for j, (row, _) in enumerate(kinds[kind]):
                want_subi[pos + j * m:pos + (j + 1) * m] = row
            assert np.array_equal(subi, want_subi)


# ---------------------------------------------------------------------------
# Order test of a variable index list
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("values,ok,want", [
    ([1, 3, 7], 1, True), ([1, 2, 2], 1, False), ([3, 1], 1, False), ([1, 3, 7], 0, False),
    ([5], 1, True), ([], 1, True), ([], 0, False), ([2, 1], 5, False), ([-2**40, 0, 2**40], 3, True),
])
@pytest.mark.parametrize("fmt", ["q", "l"])
def test_order_test(px, values, ok, want, fmt):
    assert px._c_closure_40(len(values), i64(values, fmt), ok) is want


def test_order_test_reads_only_n_entries(px):
    assert px._c_closure_40(3, i64([1, 2, 3, 0]), 1) is True
    assert px._c_closure_40(1, None, 1) is True and px._c_closure_40(0, None, 0) is False
    assert px._c_closure_40(4, strided(i64([1, 2, 3, 4]), 3, fill=0), 1) is True


@pytest.mark.parametrize("entry", DENSE_ROWS)
@pytest.mark.parametrize("terms, varidxs, want", [
    # a repeated row index: the first of the equal terms fills the slot, the second is passed
    ([Term(2, 1.0), Term(2, 7.0), Term(4, 3.0)], [2, 4], [1.0, 3.0]),
    # a repeated entry of varidxs takes the next equal term, if any
    ([Term(2, 1.0), Term(2, 7.0)], [2, 2, 2], [1.0, 7.0, SENT_F64]),
    ([Term(3, 5.0)], [3, 3], [5.0, SENT_F64]),
])
def test_dense_rows_merge_order_outside_normal_form(px, entry, terms, varidxs, want):
    st, p = place([terms])
    cof = sentinel_like(len(varidxs) + 2, "f64")
    assert dense_call(px, entry, cof, st, p, 1, 1, i32(varidxs)) == 1 + len(varidxs)
    assert list(cof) == [SENT_F64] + want + [SENT_F64]


# ---------------------------------------------------------------------------
# Native indexes beyond int32
# ---------------------------------------------------------------------------

# Normalised rows whose native indexes share their low 32 bits with the entries of VARIDXS but
# differ above them, beside exact matches (a variable past 2^31 never matches an int32 entry).
VARIDXS = [-2**31, 3, 5, 2**31 - 1]
FAR_ROWS = [
    [Term(-2**32 + 3, 1.0), Term(3, 2.0), Term(2**32 + 5, 3.0)],
    [Term(-2**32 - 2**31, 4.0), Term(-2**31, 5.0), Term(5, 6.0), Term(2**31, 7.0), Term(2**32 + 2**31 - 1, 8.0)],
    [Term(2**31 - 1, 9.0), Term(2**32 + 3, 10.0), Term(2**40 + 5, 11.0)],
    [Term(-2**40 + 3, 12.0), Term(~(2**33), 13.0), Term(2**33 + 2**31 - 1, 14.0)],
]


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("entry", DENSE_ROWS)
def test_dense_rows_beyond_int32(px, entry, layout):
    st, p = place(FAR_ROWS, layout)
    m, pos = len(VARIDXS), 2
    cof = np.full(pos + len(FAR_ROWS) * m + 1, SENT_F64)
    want = expected_dense(FAR_ROWS, VARIDXS, cof, pos)
    assert dense_call(px, entry, cof, st, p, len(FAR_ROWS), pos, strided(i32(VARIDXS), 2)) == pos + 4 * m
    assert np.array_equal(cof, want)


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
def test_routed_dense_rows_beyond_int32(px, layout):
    st, p = place(FAR_ROWS, layout)
    c = i32([-1, 4, -2**31, 2**31 - 1])
    m = len(VARIDXS)
    res, ccof, csubi, lcof, lsubi = routed_dense(px, st, p, c, i32(VARIDXS), cpos=1, lpos=0)
    assert res == (1 + 2 * m, 2 * m)
    kinds = classify(c.tolist(), range(len(FAR_ROWS)))
    for kind, cof, subi, pos in (("conic", ccof, csubi, 1), ("linear", lcof, lsubi, 0)):
        picked = [FAR_ROWS[i] for _, i in kinds[kind]]
        assert np.array_equal(cof, expected_dense(picked, VARIDXS, np.full(len(cof), SENT_F64), pos))
        assert list(subi[pos:pos + 2 * m]) == [row for row, _ in kinds[kind] for _ in range(m)]


@pytest.mark.parametrize("values", [
    [5, 2**32 + 5], [2**32 + 5, 5], [2**31 - 1, 2**31], [2**31, 2**31 - 1], [-2**32, 0], [0, -2**32],
    [-2**31 - 1, -2**31], [2**32, 2**32], [3, 2**32 + 1, 2**33 + 2], [-2**40, -2**32, 2**31, 2**40],
])
@pytest.mark.parametrize("fmt", ["q", "l"])
def test_order_test_beyond_int32(px, values, fmt):
    want = all(a < b for a, b in zip(values, values[1:]))
    assert px._c_closure_40(len(values), i64(values, fmt), 1) is want
    assert px._c_closure_40(len(values), strided(i64(values, fmt), 2), 1) is want
