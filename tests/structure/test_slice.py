"""Slices of records: the elements inside a box, dense or sparse."""
import numpy as np
import pytest

from support.arrays import i32, i64, strided
from support.records import Record, Term
from support.structure import (LAYOUTS, Stacks, all_nidx, blank, call, keys_at, model_slice, operand_args,
                               rand_rec, reserve, result_args, segments, strictly_increasing, strides, values,
                               wide_record)


def run_slice(px, st, rec, first, last, rnelem=0, fmt="q"):
    p = st.put(rec)
    ops, arr = operand_args(p), st.arrays()
    box = dict(first=i32(first), last=i32(last), st=i64(strides(rec.shape), fmt))
    rnca, rnelem, rnnz = call(px, 400, ops, arr, box, rncodeatom=0, rnelem=rnelem, rnnz=0)
    shape = [b - a for a, b in zip(first, last)]
    q = reserve(st.r, shape, rnelem, rnnz, rnca, rec.hassp)
    pos = call(px, 403, ops, result_args(q), arr, box, rst=i64(strides(shape), fmt), code_pos=0, elem_pos=0,
               term_pos=0)
    return q, (rnca, rnelem, rnnz), pos


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("code", [False, True])
def test_slice_matches_numpy(px, layout, sparse, code):
    rng = np.random.default_rng(3 + 2 * sparse + code)
    rec = rand_rec(rng, (4, 3, 5), sparse=sparse, code=code)
    first, last = (1, 0, 2), (3, 3, 5)
    st = Stacks(layout)
    q, counts, pos = run_slice(px, st, rec, first, last, fmt="l" if layout == "l" else "q")
    assert pos == counts
    got = st.r.get(q)
    assert got == model_slice(rec, first, last)
    if sparse:
        assert strictly_increasing(got.sp)
    params = rng.normal(size=4)
    index = all_nidx(rec)
    want = values(rec, params, index)[1:3, 0:3, 2:5]
    np.testing.assert_allclose(values(got, params, index), want)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


def numbered(shape, sp=None):
    n = len(sp) if sp is not None else int(np.prod(shape))
    return Record(shape, [[Term(e, float(e))] for e in range(n)], sp)


def test_worked_example_dense(px):
    st = Stacks()
    q, (_, rnelem, _), _ = run_slice(px, st, numbered((3, 4)), (1, 1), (3, 3))
    assert rnelem == 4
    assert [e[0].nidx for e in st.r.get(q).elems] == [5, 6, 9, 10]


def test_worked_example_sparse(px):
    st = Stacks()
    q, (_, rnelem, _), _ = run_slice(px, st, numbered((3, 4), [0, 5, 7, 10]), (1, 1), (3, 3))
    got = st.r.get(q)
    assert rnelem == 2 and got.sp == [0, 3] and [e[0].nidx for e in got.elems] == [1, 3]


def test_box_edges_sparse(px):
    # lower edge kept at coordinate 0, upper edge dropped
    rec = numbered((5,), [1, 2, 3, 4])
    st = Stacks()
    q, _, _ = run_slice(px, st, rec, (2,), (4,))
    got = st.r.get(q)
    assert got.sp == [0, 1] and [e[0].nidx for e in got.elems] == [1, 2]


@pytest.mark.parametrize("sparse, incoming, expect", [(False, 50, 6), (True, 50, 53)])
def test_count_sets_dense_and_adds_sparse(px, sparse, incoming, expect):
    # the dense count replaces rnelem by the box size; the sparse one adds its kept count
    rec = numbered((4, 4), [1, 5, 6, 10] if sparse else None)
    st = Stacks()
    _, (_, rnelem, _), _ = run_slice(px, st, rec, (0, 1), (2, 4), rnelem=incoming)
    assert rnelem == expect


@pytest.mark.parametrize("sparse", [False, True])
def test_empty_box(px, sparse):
    rec = numbered((3, 3), [1, 4, 8] if sparse else None)
    st = Stacks()
    q, (rnca, rnelem, rnnz), pos = run_slice(px, st, rec, (1, 2), (1, 3), rnelem=7)
    assert (rnelem, rnnz) == ((7 if sparse else 0), 0) and pos == (0, 0, 0)


def test_whole_box_reproduces_sparse_operand(px):
    rng = np.random.default_rng(8)
    rec = rand_rec(rng, (3, 4), sparse=True, code=True)
    st = Stacks()
    q, _, _ = run_slice(px, st, rec, (0, 0), (3, 4))
    assert st.r.get(q) == rec


@pytest.mark.parametrize("sparse", [False, True])
def test_no_axes(px, sparse):
    rec = numbered((), [0] if sparse else None)
    st = Stacks()
    q, (_, rnelem, rnnz), _ = run_slice(px, st, rec, (), ())
    assert (rnelem, rnnz) == (1, 1)
    got = st.r.get(q)
    assert got.elems == rec.elems and got.sp == ([0] if sparse else None)


def test_fill_carries_positions(px):
    rec = numbered((2, 3), [1, 2, 4])
    st = Stacks()
    p = st.put(rec)
    q = reserve(st.r, (2, 2), 10, 10, 0, True)
    got = call(px, 403, operand_args(p), result_args(q), st.arrays(), first=i32([0, 1]), last=i32([2, 3]),
               st=i64([3, 1]), rst=i64([2, 1]), code_pos=4, elem_pos=5, term_pos=6)
    assert got == (4, 8, 9)
    assert st.r.i32[q.ptr_base + 6:q.ptr_base + 9].tolist() == [7, 8, 9]
    assert st.r.i64[q.sp_base + 5:q.sp_base + 8].tolist() == [0, 1, 2]


def test_nothing_stored(px):
    # nelem = 0 with the sparsity pattern and the stacks absent
    got = call(px, 400, blank(400, "first", "last", "st"), hassp=1, nd=2, rnelem=3)
    assert got == (0, 3, 0)
    assert call(px, 403, blank(403, "first", "last", "st", "rst"), hassp=1, nd=2, elem_pos=2) == (0, 2, 0)


def test_sparse_slice_beyond_int32(px):
    # shape (3, 2^31 - 1): linear indexes and box positions need 64 bits
    n = 2 ** 31 - 1
    rec = Record((3, n), [[Term(1, 1.0)], [Term(2, 2.0)], [Term(3, 3.0)]], [7, n + 5, 2 * n + n - 3])
    st = Stacks()
    q, (_, rnelem, _), _ = run_slice(px, st, rec, (1, 0), (3, n))
    got = st.r.get(q)
    assert rnelem == 2 and got.sp == [5, n + n - 3]
    assert [e[0].nidx for e in got.elems] == [2, 3]


def test_sparse_slice_offset_times_stride_beyond_int32(px):
    # (4, 2^31-1) storing element (3, 5): the row offset times the box stride passes 2^31
    n = 2 ** 31 - 1
    rec = Record((4, n), [[Term(9, 1.5)]], [3 * n + 5])
    st = Stacks()
    q, (_, rnelem, _), _ = run_slice(px, st, rec, (0, 0), (4, n))
    assert rnelem == 1 and st.r.get(q).sp == [3 * n + 5]


# ---------------------------------------------------------------------------
# Keys past 2^31: large shapes, tiny arrays, wide native indexes
# ---------------------------------------------------------------------------

SLICE_KEYS = [  # operand shape, box first and last, stored coordinates
    ((2 ** 20, 2 ** 20, 4), (1, 2 ** 19, 1), (2 ** 20, 2 ** 20, 4),
     [(0, 2 ** 19, 1), (1, 2 ** 19, 0), (1, 2 ** 19, 1), (5, 2 ** 19 + 7, 3), (2 ** 20 - 1, 2 ** 20 - 1, 3)]),
    ((100000, 100000), (99990, 1), (100000, 100000), [(5, 5), (99990, 0), (99990, 1), (99999, 99999)]),
    ((3, 2 ** 31 - 1), (1, 2 ** 31 - 9), (3, 2 ** 31 - 1),
     [(1, 2 ** 31 - 10), (1, 2 ** 31 - 9), (2, 2 ** 31 - 2)]),
    ((2 ** 16, 2 ** 16, 2 ** 8), (2 ** 15, 0, 5), (2 ** 16, 2 ** 16, 6),
     [(2 ** 15, 0, 5), (2 ** 15 + 1, 3, 4), (2 ** 16 - 1, 2 ** 16 - 1, 5), (2 ** 16 - 1, 2 ** 16 - 1, 6)]),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape, first, last, stored", SLICE_KEYS)
def test_sparse_slice_keys_beyond_int32(px, layout, shape, first, last, stored):
    rec = wide_record(shape, keys_at(shape, stored), code=True)
    st = Stacks(layout)
    q, counts, pos = run_slice(px, st, rec, first, last, fmt=st.fmt)
    want = model_slice(rec, first, last)
    assert counts == pos == (want.ncodeatom, want.nelem, want.nnz)
    assert st.r.get(q) == want
    assert st.r.untouched_outside(segments(q))


@pytest.mark.parametrize("layout", LAYOUTS)
def test_dense_slice_keeps_wide_native_indexes(px, layout):
    rec = wide_record((4, 3, 5), None, code=True)
    st = Stacks(layout)
    q, counts, pos = run_slice(px, st, rec, (1, 0, 2), (3, 3, 5), fmt=st.fmt)
    assert counts == pos
    assert st.r.get(q) == model_slice(rec, (1, 0, 2), (3, 3, 5))
