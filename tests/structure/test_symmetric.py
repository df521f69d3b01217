"""Symmetric part (E + E^T)/2 of an axis pair, dense and sparse."""
import numpy as np
import pytest

from support.arrays import i32
from support.records import OP_CONST, OP_MUL, SENT_F64, Record, Term
from support.structure import (LAYOUTS, Stacks, all_nidx, assert_sparse_result, blank, call, keys_at, model_symmetric,
                               operand_args, rand_rec, result_args, run_dense_symmetric, run_sparse_symmetric,
                               segments, strictly_increasing, values, wide_record)


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape, a, b", [((3, 3), 0, 1), ((2, 3, 2, 3), 1, 3), ((4, 1, 4, 2), 0, 2),
                                         ((2, 2), 0, 1), ((1, 1), 0, 1)])
@pytest.mark.parametrize("code", [False, True])
def test_dense_matches_numpy(px, layout, shape, a, b, code):
    rng = np.random.default_rng(sum(shape) + 3 * a + b + code)
    rec = rand_rec(rng, shape, code=code)
    st = Stacks(layout)
    q, (rnca, rnnz), pos = run_dense_symmetric(px, st, rec, a, b, "l" if layout == "l" else "q")
    assert pos == (rnca, rec.nelem, rnnz, rec.nelem)
    got = st.r.get(q)
    assert got == model_symmetric(rec, a, b)
    params = rng.normal(size=4)
    index = all_nidx(rec)
    v = values(rec, params, index)
    np.testing.assert_allclose(values(got, params, index), (v + np.swapaxes(v, a, b)) / 2)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape, a, b", [((3, 3), 0, 1), ((2, 3, 2, 3), 1, 3), ((4, 1, 4, 2), 0, 2),
                                         ((5, 5), 0, 1)])
@pytest.mark.parametrize("code", [False, True])
def test_sparse_matches_numpy(px, layout, shape, a, b, code):
    rng = np.random.default_rng(sum(shape) + 5 * a + b + code)
    rec = rand_rec(rng, shape, sparse=True, code=code, density=0.35)
    st = Stacks(layout)
    q, (rnca, rnelem, rnnz), pos = run_sparse_symmetric(px, st, rec, a, b, "l" if layout == "l" else "q")
    assert pos == (rnca, rnelem, rec.nelem, rec.nelem, rnnz)
    got = st.r.get(q)
    assert got == model_symmetric(rec, a, b)
    assert strictly_increasing(got.sp)
    params = rng.normal(size=4)
    index = all_nidx(rec)
    v = values(rec, params, index)
    np.testing.assert_allclose(values(got, params, index), (v + np.swapaxes(v, a, b)) / 2)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


def T(v, code=False):
    return Term(v, float(v), [(OP_CONST, float(v))] if code else None)


def H(v, code=False):
    return Term(v, v * 0.5, [(OP_CONST, float(v)), (OP_CONST, 0.5), (OP_MUL, SENT_F64)] if code else None)


def test_dense_2x2(px):
    rec = Record((2, 2), [[T(1)], [T(2)], [T(3)], [T(4)]])
    st = Stacks()
    q, (_, rnnz), _ = run_dense_symmetric(px, st, rec, 0, 1)
    assert rnnz == 6
    assert st.r.get(q).elems == [[T(1)], [H(2), H(3)], [H(3), H(2)], [T(4)]]


@pytest.mark.parametrize("sp, elems, want_sp, want", [
    ([1], [[T(2, True)]], [1, 2], [[H(2, True)], [H(2, True)]]),
    ([1, 2], [[T(2, True)], [T(3, True)]], [1, 2], [[H(2, True), H(3, True)], [H(3, True), H(2, True)]]),
    ([0, 3], [[T(1, True)], [T(4, True)]], [0, 3], [[T(1, True)], [T(4, True)]]),
])
def test_sparse_2x2(px, sp, elems, want_sp, want):
    st = Stacks()
    q, counts, pos = run_sparse_symmetric(px, st, Record((2, 2), elems, sp), 0, 1)
    got = st.r.get(q)
    assert got.sp == want_sp and got.elems == want
    assert counts[0] == pos[0] == sum(len(t.code) for e in want for t in e)


def test_one_by_one_pair_is_unchanged(px):
    rng = np.random.default_rng(6)
    rec = rand_rec(rng, (3, 1, 1), code=True)
    st = Stacks()
    q, (rnca, rnnz), _ = run_dense_symmetric(px, st, rec, 1, 2)
    assert (rnca, rnnz) == (rec.ncodeatom, rec.nnz)
    assert st.r.get(q) == rec


@pytest.mark.parametrize("dim", [(0, 0, 0, 0, 0), (0, 2, 1, 2, 1), (1, 0, 1, 0, 1), (1, 2, 0, 2, 1), (1, 2, 1, 2, 0)])
def test_dense_correction_without_positions_reads_nothing(px, dim):
    # no diagonal position: stride and the operand may be None
    assert call(px, 554, blank(554, "stride"), dim=i32(dim), ncodeatom=3, rncodeatom=7, rnnz=9) == (7, 9)


def test_sparse_without_elements(px):
    assert call(px, 551, blank(551), rncodeatom=1, rnelem=2, rnnz=3) == (1, 2, 3)
    assert call(px, 553, blank(553), code_pos=4, elem_pos=5, term_pos=6) == (4, 5, 0, 0, 6)


def test_sparse_fill_continues_from_cursors(px):
    rec = Record((2, 2), [[T(2)], [T(3)]], [1, 2])
    st = Stacks()
    q, counts, pos = run_sparse_symmetric(px, st, rec, 0, 1)
    # called again at the end of both sequences it does nothing
    p = operand_args(st.w.put(rec))
    again = call(px, 553, p, result_args(q), st.arrays(), xperm_base=0, xsp_base=0, code_pos=pos[0],
                 elem_pos=pos[1], i=2, j=2, term_pos=pos[4], rncodeatom=0)
    assert again == pos


def test_sparse_pair_beyond_int32(px):
    # a 65536 x 65536 pair: transposed keys above 2^31; (1, n-1) and (n-1, 1)
    # are each other's transposes, (0, 1) has none stored
    n = 2 ** 16
    rec = Record((n, n), [[T(1)], [T(2)], [T(3)]], [1, 2 * n - 1, (n - 1) * n + 1])
    st = Stacks(size=3 * n)
    q, _, _ = run_sparse_symmetric(px, st, rec, 0, 1)
    got = st.r.get(q)
    assert got.sp == [1, n, 2 * n - 1, (n - 1) * n + 1]
    assert got.elems == [[H(1)], [H(1)], [H(2), H(3)], [H(3), H(2)]]


# ---------------------------------------------------------------------------
# Keys past 2^31: large shapes, tiny arrays, wide native indexes
# ---------------------------------------------------------------------------

SYMMETRIC_KEYS = [  # shape, pair axes, stored coordinates
    # (0, 0, 5) at key 5 and (1, 0, 5) at 2^32 + 5 agree in their low 32 bits,
    # and so do their transposes; (1, 5, 0) is the transpose of (1, 0, 5)
    ((2, 2 ** 16, 2 ** 16), 1, 2, [(0, 0, 5), (0, 2 ** 16 - 1, 3), (1, 0, 5), (1, 5, 0), (1, 7, 7)]),
    ((2 ** 16, 3, 2 ** 16), 0, 2, [(1, 0, 5), (5, 0, 1), (9, 1, 9), (2 ** 16 - 1, 2, 0)]),
    ((2 ** 16, 2 ** 16, 3), 0, 1, [(0, 1, 2), (1, 0, 2), (3, 3, 1), (2 ** 16 - 1, 2 ** 16 - 2, 0)]),
    # keys and transposed keys on both sides of 2^31
    ((46341, 46341), 0, 1, [(0, 46340), (46339, 46340), (46340, 0), (46340, 46340)]),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape, a, b, stored", SYMMETRIC_KEYS)
def test_sparse_keys_beyond_int32(px, layout, shape, a, b, stored):
    rec = wide_record(shape, keys_at(shape, stored), code=True)
    st = Stacks(layout, size=max(4096, max(shape) + 64))
    q, (rnca, rnelem, rnnz), pos = run_sparse_symmetric(px, st, rec, a, b, st.fmt)
    assert pos == (rnca, rnelem, rec.nelem, rec.nelem, rnnz)
    assert_sparse_result(st, q, model_symmetric(rec, a, b))


@pytest.mark.parametrize("layout", LAYOUTS)
def test_dense_keeps_wide_native_indexes(px, layout):
    rec = wide_record((2, 3, 2, 3), None, code=True)
    st = Stacks(layout)
    q, _, _ = run_dense_symmetric(px, st, rec, 1, 3, st.fmt)
    assert st.r.get(q) == model_symmetric(rec, 1, 3)
