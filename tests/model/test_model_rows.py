"""Normalised records to model rows: counts, linear entries with row constants or the
constant as column 0, semidefinite coefficient matrices, and the single term list."""
import numpy as np
import pytest

from support.arrays import f64, i32, low32, strided
from support.model import (SENT_F64, SENT_I32, SENT_I64, PsdTable, ReservedPsdTable, random_normalised_row,
                           random_symmetric, sentinel_like)
from support.records import STACK_IDS, STACK_LAYOUTS, Record, Stack, Term

ROW_CONSTANTS = dict(count=69, linear=70, psd=71, ptr="i32")
COLUMN_ZERO = dict(count=72, linear=73, psd=74, ptr="i64")
FAMILIES = [ROW_CONSTANTS, COLUMN_ZERO]
FAMILY_IDS = ["row-constants", "column-0"]


# ---------------------------------------------------------------------------
# Independent model of one family
# ---------------------------------------------------------------------------

def model_rows(rows, table, row_constants):
    """Per row: (bfix add, linear entries [(col, cof)], matrices [(var, dim, [(i, j, value)])]),
    written from the rules: leading negative run split by variable, halving off the diagonal."""
    out = []
    for terms in rows:
        g = 0
        mats = []
        while g < len(terms) and terms[g].nidx < 0:
            v = int(table.barj[~terms[g].nidx])
            entries = []
            while g < len(terms) and terms[g].nidx < 0 and table.barj[~terms[g].nidx] == v:
                p = ~terms[g].nidx
                i, j = int(table.i[p]), int(table.j[p])
                entries.append((i, j, terms[g].cof if i == j else terms[g].cof * 0.5))
                g += 1
            mats.append((v, table.dims[v], entries))
        rest = [t for t in terms if t.nidx >= 0]
        if row_constants:
            const = sum((t.cof for t in rest if t.nidx == 0), 0.0)
            lin = [(low32(t.nidx), t.cof) for t in rest if t.nidx > 0]
        else:
            const = 0.0
            lin = [(low32(t.nidx), t.cof) for t in rest]
        out.append((const, lin, mats))
    return out


def totals(model):
    return (sum(len(m) for _, _, m in model), sum(len(l) for _, l, _ in model),
            sum(len(e) for _, _, m in model for _, _, e in m))


# ---------------------------------------------------------------------------
# Calling the kernels
# ---------------------------------------------------------------------------

def place(rows, layout=None):
    st = Stack(**(layout or {}))
    p = st.put(Record((len(rows),), rows))
    return st, p


def count(px, fam, st, p, table, nrows=None, seeds=(0, 0, 0)):
    nmat, nlin, nbar = seeds
    return getattr(px, f"_c_closure_{fam['count']}")(nmat, table.barj, nlin, p.nelem if nrows is None else nrows,
                                                      p.nidxs_base, p.ptr_base, st.i32, st.i64, nbar)


def fill_linear(px, fam, st, p, nlin, ptrb0=0, bfix=None, fmt="q", extra=2):
    nrows = p.nelem
    subj, cof = sentinel_like(nlin + extra, "i32"), sentinel_like(nlin + extra, "f64")
    ptrb = sentinel_like(nrows + 1 + extra, fam["ptr"], fmt)
    ptrb[0] = ptrb0
    if fam is ROW_CONSTANTS:
        bfix = np.zeros(nrows + extra) if bfix is None else bfix
        px._c_closure_70(bfix, cof, p.cof_base, nrows, p.nidxs_base, p.ptr_base, ptrb, st.f64, st.i32, st.i64, subj)
    else:
        px._c_closure_73(cof, p.cof_base, nrows, p.nidxs_base, p.ptr_base, ptrb, st.f64, st.i32, st.i64, subj)
    return dict(subj=subj, cof=cof, ptrb=ptrb, bfix=bfix)


def fill_psd(px, fam, st, p, table, nmat, nbar, barelm_pos=0, mat_pos=0, ptr0=0, fmt="q", extra=2):
    nrows = p.nelem
    o = dict(barsubj=sentinel_like(mat_pos + nmat + extra, "i32"), matdim=sentinel_like(mat_pos + nmat + extra, "i32"),
             matnnz=sentinel_like(mat_pos + nmat + extra, "i64", fmt),
             matsubi=sentinel_like(barelm_pos + nbar + extra, "i32"),
             matsubj=sentinel_like(barelm_pos + nbar + extra, "i32"),
             matcof=sentinel_like(barelm_pos + nbar + extra, "f64"),
             ptr=sentinel_like(nrows + 1 + extra, fam["ptr"], fmt))
    o["ptr"][0] = ptr0
    res = getattr(px, f"_c_closure_{fam['psd']}")(
        barelm_pos, mat_pos, o["barsubj"], table.barj, table.i, table.j, table.dim, p.cof_base, o["matcof"],
        o["matdim"], o["matnnz"], o["matsubi"], o["matsubj"], p.nidxs_base, nrows, o["ptr"], p.ptr_base,
        st.f64, st.i32, st.i64)
    return res, o


def assert_matches_model(fam, rows, table, got_counts, lin, psd, ptrb0=0, ptr0=0):
    model = model_rows(rows, table, fam is ROW_CONSTANTS)
    assert got_counts == totals(model)
    nmat, nlin, nbar = got_counts
    pos = mpos = epos = 0
    for r, (const, entries, mats) in enumerate(model):
        lo, hi = int(lin["ptrb"][r]), int(lin["ptrb"][r + 1])
        assert hi - lo == len(entries)
        got = [(int(lin["subj"][k]), float(lin["cof"][k])) for k in range(pos, pos + len(entries))]
        assert got == entries
        pos += len(entries)
        if fam is ROW_CONSTANTS:
            assert lin["bfix"][r] == const
        for v, d, ents in mats:
            assert (psd["barsubj"][mpos], psd["matdim"][mpos], psd["matnnz"][mpos]) == (v, d, len(ents))
            got = [(int(psd["matsubi"][k]), int(psd["matsubj"][k]), float(psd["matcof"][k]))
                   for k in range(epos, epos + len(ents))]
            assert got == ents
            mpos += 1
            epos += len(ents)
        assert psd["ptr"][r + 1] == ptr0 + mpos
    assert lin["ptrb"][0] == ptrb0 and psd["ptr"][0] == ptr0
    # Nothing past what the count reserved.
    nrows = len(rows)
    assert np.all(lin["subj"][nlin:] == SENT_I32) and np.all(lin["cof"][nlin:] == SENT_F64)
    assert np.all(lin["ptrb"][nrows + 1:] == (SENT_I32 if fam["ptr"] == "i32" else SENT_I64))
    assert np.all(psd["barsubj"][nmat:] == SENT_I32) and np.all(psd["matnnz"][nmat:] == SENT_I64)
    assert np.all(psd["matsubi"][nbar:] == SENT_I32) and np.all(psd["matcof"][nbar:] == SENT_F64)
    assert np.all(psd["ptr"][nrows + 1:] == (SENT_I32 if fam["ptr"] == "i32" else SENT_I64))


# ---------------------------------------------------------------------------
# The worked examples
# ---------------------------------------------------------------------------

def example_table():
    # Records 11 and 12 belong to variable 0 (order 4 from record 10 on: 10 entries).
    return PsdTable([4], start=10)


EXAMPLE_ROW = [Term(-13, 1.0), Term(-12, 2.0), Term(0, 4.0), Term(3, 5.0), Term(7, 6.0)]


def test_example_with_row_constants(px):
    t = example_table()
    st, p = place([EXAMPLE_ROW])
    assert count(px, ROW_CONSTANTS, st, p, t) == (1, 2, 2)
    lin = fill_linear(px, ROW_CONSTANTS, st, p, 2, bfix=f64([0.5, SENT_F64]))
    assert list(lin["subj"][:2]) == [3, 7] and list(lin["cof"][:2]) == [5.0, 6.0]
    assert list(lin["ptrb"][:2]) == [0, 2]
    assert list(lin["bfix"]) == [4.5, SENT_F64]
    (be, mp), psd = fill_psd(px, ROW_CONSTANTS, st, p, t, 1, 2)
    assert (be, mp) == (2, 1)
    # Record 12 first: (2, 0) halved, then record 11: (1, 0) halved.
    assert [(t.i[12], t.j[12]), (t.i[11], t.j[11])] == [(2, 0), (1, 0)]
    assert list(psd["matsubi"][:2]) == [2, 1] and list(psd["matsubj"][:2]) == [0, 0]
    assert list(psd["matcof"][:2]) == [0.5, 1.0]
    assert (psd["barsubj"][0], psd["matdim"][0], psd["matnnz"][0]) == (0, 4, 2)
    assert list(psd["ptr"][:2]) == [0, 1]


def test_example_with_column_zero(px):
    t = example_table()
    st, p = place([EXAMPLE_ROW])
    assert count(px, COLUMN_ZERO, st, p, t) == (1, 3, 2)
    lin = fill_linear(px, COLUMN_ZERO, st, p, 3)
    assert list(lin["subj"][:3]) == [0, 3, 7] and list(lin["cof"][:3]) == [4.0, 5.0, 6.0]
    assert list(lin["ptrb"][:2]) == [0, 3]


@pytest.mark.parametrize("fam", FAMILIES, ids=FAMILY_IDS)
def test_halving_on_and_off_the_diagonal(px, fam):
    t = PsdTable([3])
    row = sorted([Term(~t.position(0, 2, 1), 2.0), Term(~t.position(0, 2, 2), 2.0)], key=lambda x: x.nidx)
    st, p = place([row])
    (be, mp), psd = fill_psd(px, fam, st, p, t, 1, 2)
    got = {(int(psd["matsubi"][k]), int(psd["matsubj"][k])): psd["matcof"][k] for k in range(2)}
    assert got == {(2, 1): 1.0, (2, 2): 2.0}


@pytest.mark.parametrize("fam", FAMILIES, ids=FAMILY_IDS)
def test_two_variables_in_one_row(px, fam):
    t = PsdTable([2, 3])
    row = sorted([Term(~t.position(0, 1, 0), 1.0), Term(~t.position(1, 0, 0), 2.0), Term(~t.position(1, 2, 1), 3.0),
                  Term(~t.position(1, 2, 2), 4.0), Term(5, 1.0)], key=lambda x: x.nidx)
    st, p = place([row])
    assert count(px, fam, st, p, t) == (2, 1, 4)
    (be, mp), psd = fill_psd(px, fam, st, p, t, 2, 4)
    # Ascending ~p puts the later variable's records first.
    assert list(psd["barsubj"][:2]) == [1, 0]
    assert list(psd["matdim"][:2]) == [3, 2]
    assert list(psd["matnnz"][:2]) == [3, 1]


@pytest.mark.parametrize("fam", FAMILIES, ids=FAMILY_IDS)
def test_empty_and_constant_only_rows(px, fam):
    t = PsdTable([2])
    rows = [[], [Term(0, 2.5)], [Term(4, 0.0)], [Term(~1, 1.0)], []]
    st, p = place(rows)
    counts = count(px, fam, st, p, t)
    nlin = 1 if fam is ROW_CONSTANTS else 2
    assert counts == (1, nlin, 1)
    bfix = f64([1.0, 1.0, 1.0, 1.0, 1.0])
    lin = fill_linear(px, fam, st, p, nlin, ptrb0=0, bfix=bfix if fam is ROW_CONSTANTS else None)
    if fam is ROW_CONSTANTS:
        assert list(lin["ptrb"][:6]) == [0, 0, 0, 1, 1, 1]
        assert list(bfix) == [1.0, 3.5, 1.0, 1.0, 1.0]
        assert (lin["subj"][0], lin["cof"][0]) == (4, 0.0)
    else:
        assert list(lin["ptrb"][:6]) == [0, 0, 1, 2, 2, 2]
        assert list(lin["subj"][:2]) == [0, 4] and list(lin["cof"][:2]) == [2.5, 0.0]
    _, psd = fill_psd(px, fam, st, p, t, 1, 1, mat_pos=5, ptr0=5)
    assert list(psd["ptr"][:6]) == [5, 5, 5, 5, 6, 6]


@pytest.mark.parametrize("fam", FAMILIES, ids=FAMILY_IDS)
def test_no_rows(px, fam):
    assert getattr(px, f"_c_closure_{fam['count']}")(3, None, 4, 0, 0, 0, None, None, 5) == (3, 4, 5)
    if fam is ROW_CONSTANTS:
        px._c_closure_70(None, None, 0, 0, 0, 0, None, None, None, None, None)
    else:
        px._c_closure_73(None, 0, 0, 0, 0, None, None, None, None, None)
    res = getattr(px, f"_c_closure_{fam['psd']}")(7, 8, *([None] * 5), 0, *([None] * 5), 0, 0, None, 0,
                                                  None, None, None)
    assert res == (7, 8)


# ---------------------------------------------------------------------------
# Random normalised records
# ---------------------------------------------------------------------------

def check_random_records(px, fam, layout, rng, t, first_var=1):
    """Random normalised records over the table t, counted and filled, against the model."""
    for _ in range(20):
        rows = [random_normalised_row(rng, t, first_var=first_var) for _ in range(int(rng.integers(0, 12)))]
        st, p = place(rows, layout)
        before = [a.copy() for a in st.arrays()]
        counts = count(px, fam, st, p, t)
        lin = fill_linear(px, fam, st, p, counts[1], fmt=layout["fmt"])
        (be, mp), psd = fill_psd(px, fam, st, p, t, counts[0], counts[2], fmt=layout["fmt"])
        assert (be, mp) == (counts[2], counts[0])
        assert_matches_model(fam, rows, t, counts, lin, psd)
        assert all(np.array_equal(a, b) for a, b in zip(before, st.arrays()))


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("fam", FAMILIES, ids=FAMILY_IDS)
def test_random_records_against_model(px, fam, layout):
    rng = np.random.default_rng(103 + STACK_LAYOUTS.index(layout))
    check_random_records(px, fam, layout, rng, PsdTable([1, 3, 2, 4], start=2))


@pytest.mark.parametrize("fam", FAMILIES, ids=FAMILY_IDS)
def test_inner_products_with_symmetric_matrices(px, fam):
    """<C, X> of each row's coefficient matrix with a random symmetric X equals the sum of the
    row's terms cof * X[i, j] for the entries (i, j) their records stand for."""
    rng = np.random.default_rng(7)
    t = PsdTable([3, 1, 4, 2])
    xs = [random_symmetric(rng, d) for d in t.dims]
    owner = {t.position(v, i, j): (v, i, j) for v, d in enumerate(t.dims) for j in range(d) for i in range(j, d)}
    rows = [random_normalised_row(rng, t, psd_prob=1.0, integer=False) for _ in range(30)]
    st, p = place(rows)
    nmat, nlin, nbar = count(px, fam, st, p, t)
    _, psd = fill_psd(px, fam, st, p, t, nmat, nbar)
    m = e = 0
    for r, terms in enumerate(rows):
        want = {}
        for term in terms:
            if term.nidx < 0:
                v, i, j = owner[~term.nidx]
                want[v] = want.get(v, 0.0) + term.cof * xs[v][i, j]
        got = {}
        while m < psd["ptr"][r + 1]:
            v, d, k = int(psd["barsubj"][m]), int(psd["matdim"][m]), int(psd["matnnz"][m])
            c = np.zeros((d, d))
            for q in range(e, e + k):
                i, j = int(psd["matsubi"][q]), int(psd["matsubj"][q])
                assert i >= j
                c[i, j] += psd["matcof"][q]
                if i != j:
                    c[j, i] += psd["matcof"][q]
            got[v] = got.get(v, 0.0) + float(np.sum(c * xs[v]))
            e += k
            m += 1
        assert got.keys() == want.keys()
        for v in want:
            assert got[v] == pytest.approx(want[v], rel=1e-12, abs=1e-12)
    assert (m, e) == (nmat, nbar)


@pytest.mark.parametrize("fam", FAMILIES, ids=FAMILY_IDS)
def test_running_totals_and_positions(px, fam):
    """Counts add to their seeds; ptrb extends a non-zero slot 0; the matrix fill writes from
    the running positions and ptr holds absolute matrix positions."""
    rng = np.random.default_rng(11)
    t = PsdTable([2, 3])
    rows = [random_normalised_row(rng, t, psd_prob=0.8) for _ in range(8)]
    st, p = place(rows)
    nmat, nlin, nbar = count(px, fam, st, p, t)
    assert count(px, fam, st, p, t, seeds=(10, 20, 30)) == (nmat + 10, nlin + 20, nbar + 30)
    lin = fill_linear(px, fam, st, p, nlin, ptrb0=100)
    assert lin["ptrb"][0] == 100 and lin["ptrb"][len(rows)] == 100 + nlin
    assert np.all(lin["subj"][nlin:] == SENT_I32)
    (be, mp), psd = fill_psd(px, fam, st, p, t, nmat, nbar, barelm_pos=4, mat_pos=3, ptr0=3)
    assert (be, mp) == (4 + nbar, 3 + nmat)
    assert np.all(psd["matsubi"][:4] == SENT_I32) and np.all(psd["barsubj"][:3] == SENT_I32)
    assert np.all(psd["matsubi"][4 + nbar:] == SENT_I32) and np.all(psd["barsubj"][3 + nmat:] == SENT_I32)
    assert psd["ptr"][len(rows)] == 3 + nmat
    _, fresh = fill_psd(px, fam, st, p, t, nmat, nbar)
    for k in ("matsubi", "matsubj", "matcof"):
        assert np.array_equal(psd[k][4:4 + nbar], fresh[k][:nbar])
    assert np.array_equal(psd["ptr"][1:len(rows) + 1] - 3, fresh["ptr"][1:len(rows) + 1])


def test_row_constants_add_in_term_order(px):
    # Several constant-slot terms (not normalised) are all added to bfix, left to right.
    row = [Term(0, 1e16), Term(0, 1.0), Term(0, -1e16), Term(2, 1.0)]
    st, p = place([row])
    bfix = f64([0.0])
    px._c_closure_70(bfix, sentinel_like(3, "f64"), p.cof_base, 1, p.nidxs_base, p.ptr_base, sentinel_like(2, "i32"),
                     st.f64, st.i32, st.i64, sentinel_like(3, "i32"))
    assert bfix[0] == ((0.0 + 1e16) + 1.0) - 1e16


@pytest.mark.parametrize("fam", FAMILIES, ids=FAMILY_IDS)
def test_unnormalised_rows_reserve_enough(px, fam):
    # A constant after a variable and a semidefinite term after the linear part are counted
    # as linear entries but not written; the pointers describe what was written.
    t = PsdTable([2])
    row = [Term(~0, 1.0), Term(3, 1.0), Term(0, 2.0), Term(~1, 3.0), Term(5, 4.0)]
    st, p = place([row])
    nmat, nlin, nbar = count(px, fam, st, p, t)
    assert (nmat, nlin, nbar) == (1, 4, 1)
    lin = fill_linear(px, fam, st, p, nlin)
    written = 2 if fam is ROW_CONSTANTS else 3
    assert lin["ptrb"][1] == written
    assert np.all(lin["subj"][written:] == SENT_I32)
    (be, mp), psd = fill_psd(px, fam, st, p, t, nmat, nbar)
    assert (be, mp) == (1, 1)


def test_int32_pointers_wrap(px):
    # The family with row constants keeps int32 row pointers: ptrb[r+1] = ptrb[r] + entries
    # wraps at 2^31, where the int64 family keeps counting.
    st, p = place([[Term(1, 1.0), Term(2, 1.0)], [Term(3, 1.0)]])
    lin = fill_linear(px, ROW_CONSTANTS, st, p, 3, ptrb0=2**31 - 2)
    assert list(lin["ptrb"][:3]) == [2**31 - 2, -2**31, -2**31 + 1]
    lin = fill_linear(px, COLUMN_ZERO, st, p, 3, ptrb0=2**31 - 2)
    assert list(lin["ptrb"][:3]) == [2**31 - 2, 2**31, 2**31 + 1]


def test_int64_pointers_of_format_l(px):
    rng = np.random.default_rng(5)
    t = PsdTable([2])
    rows = [random_normalised_row(rng, t) for _ in range(6)]
    st, p = place(rows)
    counts = count(px, COLUMN_ZERO, st, p, t)
    lin = fill_linear(px, COLUMN_ZERO, st, p, counts[1], ptrb0=2**40, fmt="l")
    assert lin["ptrb"].dtype.char == "l"
    assert lin["ptrb"][len(rows)] == 2**40 + counts[1]
    model = model_rows(rows, t, False)
    assert list(np.diff(lin["ptrb"][:len(rows) + 1])) == [len(entries) for _, entries, _ in model]
    _, psd = fill_psd(px, COLUMN_ZERO, st, p, t, counts[0], counts[2], fmt="l", ptr0=2**33)
    assert psd["matnnz"].dtype.char == "l" and psd["ptr"].dtype.char == "l"
    # ptr holds absolute matrix positions: slot 0 is the caller's and does not seed them.
    assert psd["ptr"][0] == 2**33
    assert list(psd["ptr"][1:len(rows) + 1]) == list(np.cumsum([len(m) for _, _, m in model]))


def test_strided_outputs(px):
    rng = np.random.default_rng(9)
    t = PsdTable([3, 2])
    rows = [random_normalised_row(rng, t) for _ in range(10)]
    st, p = place(rows)
    nmat, nlin, nbar = count(px, ROW_CONSTANTS, st, p, t)
    plain = fill_linear(px, ROW_CONSTANTS, st, p, nlin)
    subj, cof = strided(sentinel_like(nlin, "i32"), 3), strided(sentinel_like(nlin, "f64"), 2)
    ptrb, bfix = strided(i32([0] * (len(rows) + 1)), 2), strided(np.zeros(len(rows)), 3, fill=9.0)
    px._c_closure_70(bfix, cof, p.cof_base, len(rows), p.nidxs_base, p.ptr_base, ptrb, st.f64, st.i32, st.i64, subj)
    assert np.array_equal(subj, plain["subj"][:nlin]) and np.array_equal(cof, plain["cof"][:nlin])
    assert np.array_equal(ptrb, plain["ptrb"][:len(rows) + 1])
    assert np.array_equal(bfix, plain["bfix"][:len(rows)])
    assert np.all(bfix.base[1::3] == 9.0)
    _, ref = fill_psd(px, ROW_CONSTANTS, st, p, t, nmat, nbar)
    o = {k: strided(sentinel_like(n, kind), 2) for k, n, kind in
         [("barsubj", nmat, "i32"), ("matdim", nmat, "i32"), ("matnnz", nmat, "i64"), ("matsubi", nbar, "i32"),
          ("matsubj", nbar, "i32"), ("matcof", nbar, "f64"), ("ptr", len(rows) + 1, "i32")]}
    o["ptr"][0] = 0
    px._c_closure_71(0, 0, o["barsubj"], strided(t.barj), strided(t.i, 3), strided(t.j), strided(t.dim), p.cof_base,
                     o["matcof"], o["matdim"], o["matnnz"], o["matsubi"], o["matsubj"], p.nidxs_base, len(rows),
                     o["ptr"], p.ptr_base, st.f64, st.i32, st.i64)
    for k, v in o.items():
        assert np.array_equal(v, ref[k][:len(v)]), k


# ---------------------------------------------------------------------------
# A single term list
# ---------------------------------------------------------------------------

def place_list(terms, layout=None):
    st, p = place([terms], layout)
    return st, p, len(terms)


def check_term_lists(px, layout, rng, t, first_var=1):
    """Random normalised term lists over the table t: the count, the linear and the semidefinite part."""
    owner = {t.position(v, i, j): (v, i, j) for v, d in enumerate(t.dims) for j in range(d) for i in range(j, d)}
    for _ in range(10):
        terms = random_normalised_row(rng, t, psd_prob=0.7, first_var=first_var)
        st, p, n = place_list(terms, layout)
        nlin, nbar = px._c_closure_46(3, p.nidxs_base, n, 4, st.i64)
        neg = [x for x in terms if x.nidx < 0]
        rest = [x for x in terms if x.nidx >= 0]
        assert (nlin, nbar) == (3 + len(rest), 4 + len(neg))
        subj, cof = sentinel_like(len(rest) + 1, "i32"), sentinel_like(len(rest) + 1, "f64")
        px._c_closure_47(cof, p.cof_base, p.nidxs_base, n, st.f64, st.i64, subj)
        assert [(int(a), float(b)) for a, b in zip(subj, cof)][:len(rest)] == [(low32(x.nidx), x.cof) for x in rest]
        assert subj[len(rest)] == SENT_I32 and cof[len(rest)] == SENT_F64
        k = len(neg)
        out = [sentinel_like(k + 1, kind) for kind in ("i32", "i32", "i32", "f64")]
        px._c_closure_48(t.barj, t.i, t.j, p.cof_base, p.nidxs_base, k, st.f64, st.i64, *out)
        want = []
        for x in neg:
            v, i, j = owner[~x.nidx]
            want.append((v, i, j, x.cof if i == j else x.cof * 0.5))
        assert [(int(a), int(b), int(c), float(d)) for a, b, c, d in zip(*out)][:k] == want
        assert all(o[k] == s for o, s in zip(out, (SENT_I32, SENT_I32, SENT_I32, SENT_F64)))


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
def test_term_list(px, layout):
    check_term_lists(px, layout, np.random.default_rng(46), PsdTable([2, 3]))


def test_term_list_empty(px):
    assert px._c_closure_46(1, 0, 0, 2, None) == (1, 2)
    px._c_closure_47(None, 0, 0, 0, None, None, None)
    px._c_closure_48(None, None, None, 0, 0, 0, None, None, None, None, None, None)


def test_term_list_constant_counts_as_linear(px):
    st, p, n = place_list([Term(~0, 3.0), Term(0, 1.5), Term(2, 2.0)])
    assert px._c_closure_46(0, p.nidxs_base, n, 0, st.i64) == (2, 1)
    subj, cof = sentinel_like(2, "i32"), sentinel_like(2, "f64")
    px._c_closure_47(cof, p.cof_base, p.nidxs_base, n, st.f64, st.i64, subj)
    assert list(subj) == [0, 2] and list(cof) == [1.5, 2.0]


def test_subj_takes_low_32_bits(px):
    st, p, n = place_list([Term(2**32 + 5, 1.0)])
    subj = sentinel_like(1, "i32")
    px._c_closure_47(sentinel_like(1, "f64"), p.cof_base, p.nidxs_base, n, st.f64, st.i64, subj)
    assert subj[0] == 5


@pytest.mark.parametrize("fam", FAMILIES, ids=FAMILY_IDS)
def test_unnormalised_rows_write_what_the_loops_reach(px, fam):
    # Outside normal form the fills still follow their loops: the semidefinite part is the
    # leading negative run only (a variable met again after another one opens a new matrix),
    # later negative terms are skipped, and with row constants every constant-slot term goes
    # to bfix wherever it stands.
    t = PsdTable([2, 1])  # variable 0: records 0..2, variable 1: record 3
    rows = [[Term(~0, 1.0), Term(3, 1.0), Term(0, 2.0), Term(~1, 3.0), Term(5, 4.0)],
            [Term(0, 2.0), Term(~2, 5.0)],
            [Term(~0, 2.0), Term(~3, 6.0), Term(~1, 8.0), Term(4, 1.5)]]
    st, p = place(rows)
    nmat, nlin, nbar = count(px, fam, st, p, t)
    assert (nmat, nbar) == (4, 4)
    assert nlin == (4 + 1 + 1 if fam is ROW_CONSTANTS else 4 + 2 + 1)
    lin = fill_linear(px, fam, st, p, nlin)
    if fam is ROW_CONSTANTS:
        entries = [(3, 1.0), (5, 4.0), (4, 1.5)]
        assert list(lin["ptrb"][:4]) == [0, 2, 2, 3]
        assert list(lin["bfix"][:3]) == [2.0, 2.0, 0.0]
    else:
        entries = [(3, 1.0), (0, 2.0), (5, 4.0), (0, 2.0), (4, 1.5)]
        assert list(lin["ptrb"][:4]) == [0, 3, 4, 5]
    assert [(int(s), float(c)) for s, c in zip(lin["subj"], lin["cof"])][:len(entries)] == entries
    assert np.all(lin["subj"][len(entries):] == SENT_I32)
    (be, mp), psd = fill_psd(px, fam, st, p, t, nmat, nbar)
    assert (be, mp) == (4, 4)
    assert list(psd["ptr"][:4]) == [0, 1, 1, 4]
    assert list(psd["barsubj"][:4]) == [0, 0, 1, 0] and list(psd["matdim"][:4]) == [2, 2, 1, 2]
    assert list(psd["matnnz"][:4]) == [1, 1, 1, 1]
    assert list(psd["matsubi"][:4]) == [0, 0, 0, 1] and list(psd["matsubj"][:4]) == [0, 0, 0, 0]
    assert list(psd["matcof"][:4]) == [1.0, 2.0, 6.0, 4.0]


# ---------------------------------------------------------------------------
# Native indexes beyond int32
# ---------------------------------------------------------------------------

FAR = [  # first record position of the semidefinite table, first scalar variable
    (2**31 - 4, 2**31 - 10),      # records and variables straddle 2^31
    (2**32 + 1, 2**32 - 8),       # variable 2^32 has the low bits of the constant slot
    (2**35 + 7, 2**35 + 2**31 - 5),
]
FAR_IDS = ["2^31", "2^32", "2^35"]


@pytest.mark.parametrize("start,first_var", FAR, ids=FAR_IDS)
@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("fam", FAMILIES, ids=FAMILY_IDS)
def test_random_records_beyond_int32(px, fam, layout, start, first_var):
    # Semidefinite terms ~p with p past 2^31 and scalar variables past 2^31: the sign tests and
    # the record lookups are int64, the columns the low 32 bits.
    rng = np.random.default_rng(start % 1000 + STACK_LAYOUTS.index(layout))
    check_random_records(px, fam, layout, rng, ReservedPsdTable([1, 3, 2, 4], start), first_var)


@pytest.mark.parametrize("start,first_var", FAR, ids=FAR_IDS)
@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
def test_term_list_beyond_int32(px, layout, start, first_var):
    rng = np.random.default_rng(start % 1000 + 7 * STACK_LAYOUTS.index(layout))
    check_term_lists(px, layout, rng, ReservedPsdTable([2, 3], start), first_var)


@pytest.mark.parametrize("fam", FAMILIES, ids=FAMILY_IDS)
def test_linear_entries_beyond_int32(px, fam):
    # 2^32 and 2^32 + 5 share their low bits with the constant slot and with 5: each stays its
    # own entry; 2^31 and a semidefinite term ~(2^31) keep their signs.
    t = ReservedPsdTable([2], 2**31)
    rows = [[Term(~(2**31 + 1), 1.0), Term(~(2**31), 2.0), Term(0, 0.5), Term(5, 3.0), Term(2**31, 4.0),
             Term(2**32, 5.0), Term(2**32 + 5, 6.0)],
            [Term(2**31 - 1, 7.0), Term(2**32 - 1, 8.0), Term(2**40, 9.0)]]
    st, p = place(rows)
    counts = count(px, fam, st, p, t)
    lin = fill_linear(px, fam, st, p, counts[1])
    _, psd = fill_psd(px, fam, st, p, t, counts[0], counts[2])
    assert_matches_model(fam, rows, t, counts, lin, psd)
    assert counts == (1, 7 if fam is ROW_CONSTANTS else 8, 2)
