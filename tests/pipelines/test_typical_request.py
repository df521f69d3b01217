"""The typical request end to end: M x + b from triplets, a variable and a
constant vector, to compressed rows, row constants, bounds and, after a
made-up solve, the values of the constraint's elements."""
import numpy as np
import pytest
import scipy.sparse as sps

from support.pipeline import (Stack, add_dense_sparse, call, check_matrix, gather_rows, matrix_times_record,
                              model_rows, new_psd_block, normalise, param_rows, push_constant, push_variable,
                              times_parameter, typical_request)
from support.records import eval_code


def random_case(rng, mrows, mcols, density):
    dense = rng.random((mrows, mcols)) < density
    msubi, msubj = np.nonzero(dense)                      # row-major, strictly increasing
    mval = rng.choice([-2.5, -1.0, 0.5, 1.0, 3.0], size=len(msubi)) * rng.integers(1, 4, size=len(msubi))
    xidx = rng.permutation(mcols) + 1                     # variables 1..n in a shuffled order
    b = rng.choice([0.0, 0.0, 1.5, -4.0], size=mrows)     # some rows without a constant term
    return msubi, msubj, mval, xidx, b


def expected_rows(mrows, msubi, msubj, mval, xidx):
    """scipy's compressed rows of M with column j renamed to variable xidx[j]."""
    a = sps.csr_matrix((mval, (msubi, np.asarray(xidx)[msubj])), shape=(mrows, max(xidx) + 1))
    a.sort_indices()
    return a


@pytest.mark.parametrize("mrows, mcols, density, seed", [(6, 5, 0.5, 1), (40, 30, 0.1, 2), (1, 1, 1.0, 3),
                                                         (25, 60, 0.05, 4)])
def test_rows_constants_bounds_and_values(px, mrows, mcols, density, seed):
    rng = np.random.default_rng(seed)
    msubi, msubj, mval, xidx, b = random_case(rng, mrows, mcols, density)
    req = typical_request(px, mrows, mcols, msubi, msubj, mval, xidx, b, ("scalar", -1.0, 2.0))

    want = expected_rows(mrows, msubi, msubj, mval, xidx)
    assert req.rows.ptrb.tolist() == want.indptr.tolist()
    assert req.rows.subj.tolist() == want.indices.tolist()
    assert req.rows.cof.tolist() == want.data.tolist()
    assert req.rows.bfix.tolist() == b.tolist()
    assert req.bl.tolist() == [-1.0] * mrows and req.bu.tolist() == [2.0] * mrows

    # after a solve: the solver's row activities, gathered by the constraint's rows
    xx = np.concatenate([[np.nan], rng.normal(size=mcols)])  # slot 0 is never read
    a = sps.csr_matrix((req.rows.cof, req.rows.subj, req.rows.ptrb), shape=(mrows, mcols + 1))
    xc = a @ np.nan_to_num(xx)
    res = np.full(mrows + 2, 99.0)
    gather_rows(px, np.arange(mrows), xc, off=2, res=res)
    assert res[:2].tolist() == [99.0, 99.0]
    x_solution = xx[xidx]
    M = sps.csr_matrix((mval, (msubi, msubj)), shape=(mrows, mcols))
    np.testing.assert_allclose(res[2:] + req.rows.bfix, M @ x_solution + b, rtol=1e-12, atol=1e-12)


def test_terms_arrive_unsorted_and_leave_in_normal_form(px):
    # x's native indexes are shuffled, so M x holds its terms out of order
    rng = np.random.default_rng(5)
    msubi, msubj, mval, xidx, b = random_case(rng, 8, 12, 0.6)
    req = typical_request(px, 8, 12, msubi, msubj, mval, xidx, b, ("scalar", 0.0, 0.0))
    assert not req.was_sorted
    for r in range(8):
        cols = req.rows.subj[req.rows.ptrb[r]:req.rows.ptrb[r + 1]]
        assert (np.diff(cols) > 0).all()


@pytest.mark.parametrize("domain", ["dense", "sparse"])
def test_bounds_from_a_dense_or_a_sparse_domain(px, domain):
    rng = np.random.default_rng(6)
    m = 7
    msubi, msubj, mval, xidx, b = random_case(rng, m, 4, 0.5)
    lo, hi = rng.normal(size=m), rng.normal(size=m) + 5
    if domain == "dense":
        req = typical_request(px, m, 4, msubi, msubj, mval, xidx, b, ("dense", lo, hi))
        assert req.bl.tolist() == lo.tolist() and req.bu.tolist() == hi.tolist()
        return
    rows = np.array([5, 1, 5, 0])                          # row 5 twice: the later entry wins
    req = typical_request(px, m, 4, msubi, msubj, mval, xidx, b, ("sparse", rows, lo[:4], hi[:4]))
    want_lo, want_hi = np.full(m, -np.inf), np.full(m, np.inf)
    want_lo[rows], want_hi[rows] = lo[:4], hi[:4]          # numpy's assignment keeps the last duplicate
    assert req.bl.tolist() == want_lo.tolist() and req.bu.tolist() == want_hi.tolist()


def test_rows_of_m_without_entries_give_empty_rows(px):
    # rows 0 and 2 of M are empty: their rows hold only b's constant
    msubi, msubj, mval = np.array([1, 1, 3]), np.array([0, 2, 1]), np.array([2.0, -1.0, 4.0])
    req = typical_request(px, 4, 3, msubi, msubj, mval, [3, 1, 2], [1.0, 0.0, -2.0, 0.0], ("scalar", 0.0, 1.0))
    assert req.rows.ptrb.tolist() == [0, 0, 2, 2, 3]
    assert req.rows.subj.tolist() == [2, 3, 1] and req.rows.cof.tolist() == [-1.0, 2.0, 4.0]
    assert req.rows.bfix.tolist() == [1.0, 0.0, -2.0, 0.0]


@pytest.mark.parametrize("msubi, msubj, flags", [([0, 0], [1, 1], (False, True)), ([1, 0], [0, 5], (False, True)),
                                                 ([0, 3], [0, 0], (True, False))])
def test_a_bad_matrix_is_caught_before_the_product(px, msubi, msubj, flags):
    assert check_matrix(px, 3, 6, np.array(msubi, dtype=np.int32), np.array(msubj, dtype=np.int32)) == flags
    with pytest.raises(ValueError):
        typical_request(px, 3, 6, msubi, msubj, [1.0, 2.0], [1, 2, 3, 4, 5, 6], [0.0] * 3, ("scalar", 0.0, 0.0))


def test_a_semidefinite_term_becomes_a_coefficient_matrix(px):
    # M x + b + S y, y listing the elements ~p of one semidefinite variable of order 3
    rng = np.random.default_rng(7)
    m, n, d = 6, 4, 3
    table, positions = new_psd_block(px, 1, d)
    ne = len(positions)
    msubi, msubj, mval, xidx, b = random_case(rng, m, n, 0.5)
    ssubi, ssubj, sval, _, _ = random_case(rng, m, ne, 0.5)
    s1, s2, s3, xs = Stack(4096), Stack(4096), Stack(4096), Stack(4096)
    x = push_variable(px, s1, xidx)
    y = push_variable(px, s1, ~positions)                  # semidefinite terms carry ~p
    mx = matrix_times_record(px, x, s2, m, msubi.astype(np.int32), msubj.astype(np.int32), mval)
    sy = matrix_times_record(px, y, s2, m, ssubi.astype(np.int32), ssubj.astype(np.int32), sval)
    bc = push_constant(px, s2, b)
    partial = add_dense_sparse(px, bc, mx, s2)             # one stack may serve as w-stack and r-stack
    total = add_dense_sparse(px, partial, sy, s1)
    norm, _ = normalise(px, total, xs, s3)
    rows, mats = model_rows(px, norm, table)

    want = expected_rows(m, msubi, msubj, mval, xidx)
    assert rows.ptrb.tolist() == want.indptr.tolist() and rows.subj.tolist() == want.indices.tolist()
    assert rows.cof.tolist() == want.data.tolist() and rows.bfix.tolist() == b.tolist()

    S = np.zeros((m, ne))
    S[ssubi, ssubj] = sval
    has_terms = (S != 0).any(axis=1)
    assert np.diff(mats.ptr).tolist() == has_terms.astype(int).tolist()   # one matrix per row with such terms
    assert set(mats.barsubj.tolist()) <= {0} and set(mats.matdim.tolist()) <= {d}
    assert mats.matnnz.tolist() == [int(c) for c in (S != 0).sum(axis=1) if c]
    # <C_r, X> for a random symmetric X equals the row's terms on X's elements
    A = rng.normal(size=(d, d))
    X = A + A.T
    start = np.concatenate([[0], np.cumsum(mats.matnnz)])
    for r, k in enumerate(np.flatnonzero(has_terms)):
        C = np.zeros((d, d))
        lo, hi = start[r], start[r + 1]
        C[mats.subi[lo:hi], mats.subj[lo:hi]] = mats.cof[lo:hi]
        assert (mats.subi[lo:hi] >= mats.subj[lo:hi]).all()          # lower triangle only
        C = C + np.tril(C, -1).T
        terms = sum(S[k, p] * X[table.i[p], table.j[p]] for p in range(ne))
        assert np.isclose(np.sum(C * X), terms, rtol=1e-12, atol=1e-12)


def test_conic_rows_are_routed_apart_from_linear_rows(px):
    # the constraint's rows go to linear rows 0, 1, ... or to conic rows (~c)
    rng = np.random.default_rng(8)
    m = 9
    msubi, msubj, mval, xidx, b = random_case(rng, m, 6, 0.4)
    req = typical_request(px, m, 6, msubi, msubj, mval, xidx, b, ("scalar", 0.0, 0.0))
    rec, st = req.record, req.record.stack
    conidxs = np.array([3, ~0, 4, ~1, ~2, 5, 6, ~3, 7], dtype=np.int32)
    w = dict(wi32=st.i32, ptr_base=rec.ptr_base)
    assert call(px, 26, conidxs=conidxs, n=m, count=0) == 5
    terms = np.diff(st.i32[rec.ptr_base:rec.ptr_base + m + 1])
    linear, conic = conidxs >= 0, conidxs < 0
    assert call(px, 27, cnz=0, conidxs=conidxs, lnz=0, n=m, **w) == (terms[conic].sum(), terms[linear].sum())
    xs = Stack(64)
    xs.i32[:] = -1
    crow, lrow = np.full(m, -9, np.int32), np.full(m, -9, np.int32)
    got = call(px, 35, ccount=0, cnz=0, conidxs=conidxs, cptr_base=0, crowidx=crow, lcount=0, lnz=0,
               lptr_base=20, lrowidx=lrow, n=m, xi32=xs.i32, **w)
    assert got == (4, terms[conic].sum(), 5, terms[linear].sum())
    assert crow[:4].tolist() == [0, 1, 2, 3] and lrow[:5].tolist() == [3, 4, 5, 6, 7]
    assert xs.i32[1:5].tolist() == np.cumsum(terms[conic]).tolist() and xs.i32[0] == -1
    assert xs.i32[21:26].tolist() == np.cumsum(terms[linear]).tolist() and xs.i32[20] == -1


@pytest.mark.parametrize("shared", [True, False])
def test_a_parametric_coefficient_is_stored_as_a_parametric_row(px, shared):
    # M x + b + p*(E x): E holds one entry (i0, j0) of 1.0, p is parameter 2;
    # with `shared` M also holds (i0, j0), so normalisation merges the two terms
    rng = np.random.default_rng(9)
    m, n, i0, j0 = 5, 4, 3, 1
    M = np.where(rng.random((m, n)) < 0.5, rng.choice([1.0, -2.0, 3.5], size=(m, n)), 0.0)
    M[i0, j0] = 2.0 if shared else 0.0
    msubi, msubj = (a.astype(np.int32) for a in np.nonzero(M))
    xidx = rng.permutation(n) + 1
    b = rng.choice([0.0, 1.5], size=m)
    s1, s2, s3, s4, xs = (Stack(2048) for _ in range(5))
    x = push_variable(px, s1, xidx)
    mx = matrix_times_record(px, x, s2, m, msubi, msubj, M[msubi, msubj])
    ex = matrix_times_record(px, x, s3, m, np.array([i0], np.int32), np.array([j0], np.int32), np.array([1.0]))
    pex = times_parameter(px, ex, s2, 2)                   # beside M x
    bc = push_constant(px, s2, b)
    partial = add_dense_sparse(px, bc, mx, s2)
    total = add_dense_sparse(px, partial, pex, s4)         # carries code: fillers for the fixed terms
    norm, _ = normalise(px, total, xs, s1)
    rows = model_rows(px, norm)
    store = param_rows(px, norm, np.arange(m))

    # fixed parts: M itself, the parametric term with cof 0.0 where M has no entry
    stored = M != 0
    stored[i0, j0] = True
    ii, jj = np.nonzero(stored)
    want = expected_rows(m, ii, jj, M[ii, jj], xidx)
    assert rows.ptrb.tolist() == want.indptr.tolist() and rows.subj.tolist() == want.indices.tolist()
    assert rows.cof.tolist() == want.data.tolist() and rows.bfix.tolist() == b.tolist()
    # parametric parts: exactly one stored term, in row i0 on x[j0], whose value is p
    assert [store.programs(r) for r in range(m) if r != i0] == [[]] * (m - 1)
    [(varidx, program)] = store.programs(i0)
    assert varidx == xidx[j0]
    params = [0.0, 0.0, 0.75]
    assert eval_code(program, params) == 0.75
    k = rows.ptrb[i0] + list(rows.subj[rows.ptrb[i0]:rows.ptrb[i0 + 1]]).index(xidx[j0])
    assert rows.cof[k] + eval_code(program, params) == M[i0, j0] + 0.75
