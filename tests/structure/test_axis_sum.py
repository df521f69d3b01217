"""Summing a record along an axis, dense and sparse."""
import numpy as np
import pytest

from support.arrays import i32, i64
from support.records import Record, Term
from support.structure import (LAYOUTS, Stacks, all_nidx, assert_sparse_result, blank, call, keys_at, model_sum,
                               operand_args, rand_rec, reserve, result_args, segments, size, strictly_increasing,
                               values, wide_record)


def blocks(shape, axis):
    return size(shape[:axis]), shape[axis], size(shape[axis + 1:])


def run_dense_sum(px, st, rec, axis):
    p = st.put(rec)
    d0, d1, d2 = blocks(rec.shape, axis)
    q = reserve(st.r, rec.shape[:axis] + rec.shape[axis + 1:], d0 * d2, rec.nnz, rec.ncodeatom, False)
    pos = call(px, 524, operand_args(p), result_args(q), st.arrays(), code_pos=0, d0=d0, d1=d1, d2=d2,
               elem_pos=0, term_pos=0, rncodeatom=rec.ncodeatom, s0=d1 * d2, s1=d2)
    return q, pos


def sort_sparse(px, st, p, rec, axis):
    x = st.x
    a, b = x.alloc("i32", rec.nelem), x.alloc("i32", rec.nelem)
    xptr = x.alloc("i32", max(rec.shape) + 1)
    call(px, 512, xperm_base=a, nelem=rec.nelem, xi32=x.i32)
    got = call(px, 513, operand_args(p), st.arrays(), xperm_base=a, axis=axis, xptr_base=xptr, xperm2_base=b)
    return got, (a, b)


def run_sparse_sum(px, st, rec, axis):
    p = st.put(rec)
    (xperm, _), _ = sort_sparse(px, st, p, rec, axis)
    d0, d1, d2 = blocks(rec.shape, axis)
    ops, arr = operand_args(p), st.arrays()
    common = dict(xperm_base=xperm, d0=d0, d2=d2, s0=d1 * d2)
    prev_hi, prev_lo, rnelem = call(px, 516, ops, arr, common, prev_hi=-1, prev_lo=-1, rnelem=0)
    q = reserve(st.r, rec.shape[:axis] + rec.shape[axis + 1:], rnelem, rec.nnz, rec.ncodeatom, True)
    pos = call(px, 519, ops, result_args(q), arr, common, code_pos=0, done=0, elem_pos=0, term_pos=0,
               end=rec.nelem, rncodeatom=rec.ncodeatom)
    return q, rnelem, pos


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape", [(3, 4, 2), (2, 1, 3, 2)])
@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("code", [False, True])
def test_sum_matches_numpy(px, layout, shape, sparse, code):
    rng = np.random.default_rng(len(shape) * 4 + 2 * sparse + code)
    params = rng.normal(size=4)
    for axis in range(len(shape)):
        rec = rand_rec(rng, shape, sparse=sparse, code=code, density=0.4)
        st = Stacks(layout)
        if sparse:
            q, rnelem, pos = run_sparse_sum(px, st, rec, axis)
            assert pos == (rec.ncodeatom, rec.nelem, rnelem, rec.nnz)
        else:
            q, pos = run_dense_sum(px, st, rec, axis)
            assert pos == (rec.ncodeatom, q.nelem, rec.nnz)
        got = st.r.get(q)
        assert got == model_sum(rec, axis)
        if sparse:
            assert strictly_increasing(got.sp)
        index = all_nidx(rec)
        np.testing.assert_allclose(values(got, params, index), values(rec, params, index).sum(axis=axis))
        assert st.r.untouched_outside(segments(q))
        assert st.w_unchanged()


@pytest.mark.parametrize("entry", [512, 548])
def test_identity_permutation(px, entry):
    xi = i32([-1] * 6)
    call(px, entry, xperm_base=1, nelem=4, xi32=xi)
    assert xi.tolist() == [-1, 0, 1, 2, 3, -1]
    call(px, entry, xperm_base=0, nelem=0, xi32=None)


def test_summing_last_axis_needs_no_sort(px):
    rec = Record((2, 3), [[Term(1, 1.0)], [Term(2, 2.0)]], [1, 4])
    st = Stacks()
    p = st.put(rec)
    got, bases = sort_sparse(px, st, p, rec, 1)
    assert got == bases
    assert st.x.i32[bases[1]:bases[1] + 2].tolist() == [-123456789] * 2


def test_equal_native_indexes_stay_separate(px):
    rec = Record((3, 1), [[Term(5, 1.0)], [Term(5, 2.0)], [Term(5, 3.0)]])
    st = Stacks()
    q, _ = run_dense_sum(px, st, rec, 0)
    assert st.r.get(q).elems == [[Term(5, 1.0), Term(5, 2.0), Term(5, 3.0)]]


def test_dense_axis_without_extent(px):
    rec = Record((2, 0, 3), [])
    st = Stacks()
    q, pos = run_dense_sum(px, st, rec, 1)
    assert pos == (0, 6, 0) and st.r.get(q).elems == [[]] * 6


def test_sparse_terms_in_increasing_coordinate(px):
    # shape (3, 2): line of column 1 holds elements at rows 0 and 2
    rec = Record((3, 2), [[Term(1, 1.0)], [Term(2, 2.0)], [Term(3, 3.0)]], [1, 2, 5])
    st = Stacks()
    q, rnelem, _ = run_sparse_sum(px, st, rec, 0)
    got = st.r.get(q)
    assert rnelem == 2 and got.sp == [0, 1]
    assert got.elems == [[Term(2, 2.0)], [Term(1, 1.0), Term(3, 3.0)]]


def test_count_pass_carries_the_last_group(px):
    rec = Record((2, 2), [[Term(1, 1.0)], [Term(2, 2.0)]], [0, 2])
    st = Stacks()
    p = st.put(rec)
    (xperm, _), _ = sort_sparse(px, st, p, rec, 0)
    args = dict(xperm_base=xperm, d0=1, d2=2, s0=4)
    # both elements lie on column 0's line; started from their own group nothing is counted
    assert call(px, 516, operand_args(p), st.arrays(), args, prev_hi=0, prev_lo=0, rnelem=5) == (0, 0, 5)
    assert call(px, 516, operand_args(p), st.arrays(), args, prev_hi=-1, prev_lo=-1, rnelem=5) == (0, 0, 6)
    assert call(px, 516, blank(516), prev_hi=3, prev_lo=4, rnelem=5) == (3, 4, 5)


def test_sparse_fill_in_pieces(px):
    rng = np.random.default_rng(21)
    rec = rand_rec(rng, (4, 3, 2), sparse=True, code=True, density=0.6)
    st = Stacks()
    p = st.put(rec)
    (xperm, _), _ = sort_sparse(px, st, p, rec, 1)
    common = dict(xperm_base=xperm, d0=4, d2=2, s0=6)
    ops, arr = operand_args(p), st.arrays()
    rnelem = call(px, 516, ops, arr, common, prev_hi=-1, prev_lo=-1, rnelem=0)[2]
    q = reserve(st.r, (4, 2), rnelem, rec.nnz, rec.ncodeatom, True)
    # stop at a group boundary: the positions of the first half of the groups
    groups = [((l // 6) % 4, l % 2) for l in (rec.sp[int(st.x.i32[xperm + k])] for k in range(rec.nelem))]
    cut = next(k for k in range(rec.nelem // 2, rec.nelem) if k == 0 or groups[k] != groups[k - 1])
    pos = dict(code_pos=0, done=0, elem_pos=0, term_pos=0)
    for end in (cut, rec.nelem):
        c, d, e, t = call(px, 519, ops, result_args(q), arr, common, pos, end=end, rncodeatom=rec.ncodeatom)
        assert d == end
        pos = dict(code_pos=c, done=d, elem_pos=e, term_pos=t)
    assert st.r.get(q) == model_sum(rec, 1)
    # done >= end: nothing written, the arguments come back
    assert call(px, 519, ops, result_args(q), arr, common, pos, end=3, rncodeatom=rec.ncodeatom) == \
        (pos["code_pos"], pos["done"], pos["elem_pos"], pos["term_pos"])


def test_sort_of_empty_operand_clears_and_swaps(px):
    st = Stacks()
    sb = st.w.alloc("i32", 3)
    st.w.i32[sb:sb + 3] = [2, 5, 3]
    xptr = st.x.alloc("i32", 6)
    got = call(px, 513, st.arrays(), xperm_base=40, axis=1, nd=3, nelem=0, xptr_base=xptr, shape_base=sb,
               sp_base=0, xperm2_base=50)
    assert got == (40, 50)  # two passes, axes 2 and 0
    assert st.x.i32[xptr:xptr + 4].tolist() == [0, 0, 0, 0] and st.x.i32[xptr + 4] != 0


def test_sparse_sum_beyond_int32(px):
    # shape (2^31 - 1, 2) summed along its last axis: groups and positions in 64 bits
    n = 2 ** 31 - 1
    rec = Record((n, 2), [[Term(1, 1.0)], [Term(2, 2.0)], [Term(3, 3.0)]], [1, 2 * n - 4, 2 * n - 3])
    st = Stacks()
    q, rnelem, _ = run_sparse_sum(px, st, rec, 1)
    got = st.r.get(q)
    assert rnelem == 2 and got.sp == [0, n - 2]
    assert got.elems == [[Term(1, 1.0)], [Term(2, 2.0), Term(3, 3.0)]]


def test_sort_runs_a_pass_on_every_other_axis(px):
    # shape (1, 3, 2, 2) summed along axis 1: passes on axes 3, 2 and 0; the
    # pass on the extent-1 axis 0 runs too, so the order ends in the other area
    rec = Record((1, 3, 2, 2), [[Term(k, 1.0)] for k in range(4)], [1, 2, 4, 11])
    st = Stacks()
    p = st.put(rec)
    got, (a, b) = sort_sparse(px, st, p, rec, 1)
    assert got == (b, a)
    # groups (i2, i3): 1 -> (0, 1), 2 -> (1, 0), 4 -> (0, 0), 11 -> (1, 1)
    assert st.x.i32[b:b + 4].tolist() == [2, 0, 1, 3]


# ---------------------------------------------------------------------------
# Keys past 2^31: large shapes, tiny arrays, wide native indexes
# ---------------------------------------------------------------------------

# d0, d2 and s0 = d1*d2 stay int32; the operand's and the result's keys do not.
SUM_KEYS = [  # operand shape, summed axis, stored coordinates (some on one line along the axis)
    ((256,) * 5, 3, [(0, 0, 0, 0, 5), (0, 0, 0, 7, 5), (1, 0, 0, 0, 0), (1, 2, 3, 4, 5), (255, 255, 255, 0, 255),
                     (255, 255, 255, 255, 255)]),
    ((2 ** 16, 2 ** 8, 2 ** 16), 1, [(0, 0, 1), (0, 5, 1), (2 ** 15, 3, 0), (2 ** 16 - 1, 0, 2 ** 16 - 1),
                                     (2 ** 16 - 1, 2 ** 8 - 1, 2 ** 16 - 1)]),
    ((2 ** 20, 2 ** 12), 1, [(0, 5), (2 ** 19, 0), (2 ** 19, 2 ** 12 - 1), (2 ** 20 - 1, 7)]),
    ((2 ** 15, 4, 2 ** 15), 1, [(0, 3, 0), (2 ** 14, 0, 9), (2 ** 14, 2, 9), (2 ** 15 - 1, 3, 2 ** 15 - 1)]),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape, axis, stored", SUM_KEYS)
def test_sparse_sum_keys_beyond_int32(px, layout, shape, axis, stored):
    rec = wide_record(shape, keys_at(shape, stored), code=True)
    st = Stacks(layout, size=max(4096, max(shape) + 64))
    q, rnelem, pos = run_sparse_sum(px, st, rec, axis)
    want = model_sum(rec, axis)
    assert rnelem == want.nelem
    assert pos == (rec.ncodeatom, rec.nelem, rnelem, rec.nnz)
    assert_sparse_result(st, q, want)


@pytest.mark.parametrize("prev, counted", [
    ((0, 1), False),             # the element's own group (0, 1)
    ((2 ** 32, 1), True),        # agrees with it in the low 32 bits
    ((0, 2 ** 32 + 1), True),
    ((-2 ** 32, 1 - 2 ** 32), True),
])
def test_count_pass_compares_whole_groups(px, prev, counted):
    rec = Record((4, 3), [[Term(1, 1.0)]], [1])
    st = Stacks()
    p = st.put(rec)
    (xperm, _), _ = sort_sparse(px, st, p, rec, 0)
    got = call(px, 516, operand_args(p), st.arrays(), xperm_base=xperm, d0=1, d2=3, s0=12, prev_hi=prev[0],
               prev_lo=prev[1], rnelem=7)
    assert got == (0, 1, 8 if counted else 7)


def test_count_pass_returns_wide_groups_it_is_given(px):
    assert call(px, 516, blank(516), prev_hi=2 ** 40, prev_lo=-2 ** 40, rnelem=5) == (2 ** 40, -2 ** 40, 5)


@pytest.mark.parametrize("layout", LAYOUTS)
def test_dense_sum_keeps_wide_native_indexes(px, layout):
    rec = wide_record((3, 4, 2), None, code=True)
    st = Stacks(layout)
    q, _ = run_dense_sum(px, st, rec, 1)
    assert st.r.get(q) == model_sum(rec, 1)
