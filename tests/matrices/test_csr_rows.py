"""Compressed rows by a stable counting sort on int64 pointers, and the pointer check."""
import numpy as np
import pytest
import scipy.sparse as sps

from support.arrays import i64, reserved
from support.matrices import view

SENT = -99


def build(px, ii, idxs, nrow, fmt="q", step=1, reset=True):
    nnz = len(ii)
    ii, idxs = view(i64(ii, fmt), step), view(i64(idxs, fmt), step)
    ptrb = view(i64(np.zeros(nrow + 1), fmt), step)
    subj = view(i64(np.full(nnz + 2, SENT), fmt), step)
    px._c_closure_577(ii, nnz, ptrb)
    counts = ptrb.copy()
    px._c_closure_578(ptrb, nrow)
    starts = ptrb.copy()
    px._c_closure_579(idxs, ii, nnz, ptrb, subj)
    ends = ptrb.copy()
    px._c_closure_580(ptrb, nrow)
    shifted0 = ptrb[0]
    if reset:
        ptrb[0] = 0
    return dict(counts=counts, starts=starts, ends=ends, ptrb=ptrb, subj=subj, slot0=shifted0)


def test_worked_example(px):
    b = build(px, [2, 0, 2, 1], [10, 11, 12, 13], 3)
    assert list(b["ptrb"]) == [0, 1, 2, 4]
    assert list(b["subj"]) == [11, 13, 10, 12, SENT, SENT]
    assert b["slot0"] == 1  # before the reset slot 0 holds the entries of row 0
    assert list(b["counts"]) == [0, 1, 1, 2] and list(b["starts"]) == [0, 1, 2, 4]
    assert list(b["ends"]) == [1, 2, 4, 4]


@pytest.mark.parametrize("nnz,nrow,fmt,step", [(0, 4, "q", 1), (1, 1, "q", 1), (300, 17, "l", 1),
                                               (300, 500, "q", 2), (2000, 3, "l", 3)])
def test_against_scipy_and_a_stable_sort(px, nnz, nrow, fmt, step):
    rng = np.random.default_rng(nnz + nrow)
    ii = rng.integers(0, nrow, nnz)
    idxs = rng.integers(-2**40, 2**40, nnz)
    b = build(px, ii, idxs, nrow, fmt, step)
    # entry numbers as columns: scipy orders each row by entry number, the input order
    csr = sps.csr_matrix((np.ones(nnz), (ii, np.arange(nnz))), shape=(nrow, max(nnz, 1)))
    assert np.array_equal(b["ptrb"], csr.indptr)
    assert np.array_equal(b["subj"][:nnz], idxs[csr.indices])
    assert np.array_equal(b["subj"][:nnz], idxs[np.argsort(ii, kind="stable")])
    assert list(b["subj"][nnz:]) == [SENT, SENT]


def test_empty_rows_and_untouched_subj(px):
    b = build(px, [3, 0, 3], [7, 8, 9], 5)
    assert list(b["ptrb"]) == [0, 1, 1, 1, 3, 3]
    b = build(px, [], [], 3)
    assert list(b["ptrb"]) == [0, 0, 0, 0] and list(b["subj"]) == [SENT, SENT]


def test_steps_take_none_when_their_loops_are_empty(px):
    px._c_closure_577(None, 0, None)
    px._c_closure_578(None, 0)
    px._c_closure_579(None, None, 0, None, None)
    px._c_closure_580(None, 0)
    assert px._c_closure_588(0, None, 1) is True
    assert px._c_closure_588(-2, None, 0) is False


@pytest.mark.parametrize("ptrb,nrow,ok,expected", [
    ([0, 2, 2, 5], 3, 1, True),
    ([0, 2, 1, 5], 3, 1, False),
    ([5, 5], 1, 1, True),
    ([0, 1, 2], 2, 0, False),            # a cleared flag stays cleared
    ([0, 1, 2], 0, 7, True),             # no rows: the flag as passed
    ([0, 1, 0], 1, 1, True),             # only nrow + 1 slots are read
    ([-2**63, 2**63 - 1], 1, 1, True),   # signed comparison
    ([2**63 - 1, -2**63], 1, 1, False),
])
def test_pointer_check(px, ptrb, nrow, ok, expected):
    assert px._c_closure_588(nrow, i64(ptrb), ok) is expected
    assert px._c_closure_588(nrow, view(i64(ptrb, "l"), 2), ok) is expected


# ---------------------------------------------------------------------------
# Keys and positions beyond int32
# ---------------------------------------------------------------------------

BEYOND = [2**31, 2**31 - 1, 2**32 + 5, 5, -2**40, 2**40, ~(2**33), -2**31 - 1, 2**63 - 1, -2**63]


@pytest.mark.parametrize("fmt,step", [("q", 1), ("l", 1), ("q", 2), ("l", 3)])
def test_native_indexes_beyond_int32_keep_all_64_bits(px, fmt, step):
    # subj receives the int64 values as they are, 2^32 + 5 beside 5 included.
    ii = [2, 0, 2, 1, 0, 3, 3, 1, 2, 0]
    b = build(px, ii, BEYOND, 4, fmt, step)
    order = sorted(range(len(ii)), key=lambda t: (ii[t], t))
    assert [int(x) for x in b["subj"][:len(ii)]] == [BEYOND[t] for t in order]
    assert [int(x) for x in b["ptrb"]] == [0, 3, 5, 8, 10]


@pytest.mark.parametrize("fmt,step", [("q", 1), ("l", 2)])
def test_rows_at_the_top_of_int32(px, fmt, step):
    # Rows run below nrow, at most 2^31 - 1: row 2^31 - 2 counts in slot 2^31 - 1 and scatters
    # through slot 2^31 - 2.
    top = 2**31 - 2
    ptrb = reserved("i64", top + 2, fmt, step)
    px._c_closure_577(view(i64([top, 3, top], fmt), step), 3, ptrb)
    assert (ptrb[top + 1], ptrb[4], ptrb[top]) == (2, 1, 0)
    ptrb[top], ptrb[3] = 1, 0  # the starts of rows top and 3 in a list of three entries
    subj = view(i64([SENT] * 4, fmt), step)
    px._c_closure_579(view(i64([2**40, 7, -2**40], fmt), step), view(i64([top, 3, top], fmt), step), 3, ptrb, subj)
    assert [int(x) for x in subj] == [7, 2**40, -2**40, SENT]
    assert (ptrb[top], ptrb[3]) == (3, 1)


@pytest.mark.parametrize("fmt,step", [("q", 1), ("l", 2)])
def test_sums_and_shift_of_pointers_beyond_int32(px, fmt, step):
    counts = [7, 2**31, 2**31 - 1, 2**32 + 5, 2**40]
    ptrb = view(i64(counts, fmt), step)
    px._c_closure_578(ptrb, 3)
    sums = [sum(counts[:k + 1]) for k in range(4)] + counts[4:]
    assert [int(x) for x in ptrb] == sums
    px._c_closure_580(ptrb, 4)
    assert [int(x) for x in ptrb] == sums[:1] + sums[:4]


@pytest.mark.parametrize("ptrb,ok", [
    ([0, 2**32 + 5, 5], False),          # equal low 32 bits, the second one smaller
    ([5, 2**32 + 5, 2**32 + 5], True),
    ([2**31 - 1, 2**31, 2**32], True),
    ([-2**40, 0, 2**40], True),
    ([0, -2**32], False),
    ([2**40, 2**40 - 1], False),
])
@pytest.mark.parametrize("fmt,step", [("q", 1), ("l", 2)])
def test_pointer_check_beyond_int32(px, ptrb, ok, fmt, step):
    want = all(a <= b for a, b in zip(ptrb, ptrb[1:]))
    assert want is ok
    assert px._c_closure_588(len(ptrb) - 1, view(i64(ptrb, fmt), step), 1) is ok
