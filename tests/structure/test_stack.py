"""Operand tables and stacking of records: check, count and the two fills."""
import numpy as np
import pytest

from support.arrays import i32, strided
from support.records import OP_CONST, Record, Term
from support.structure import (LAYOUTS, Stacks, all_nidx, assert_sparse_result, call, model_stack, operand_table,
                               rand_rec, run_stack, segments, stacked_shape, strictly_increasing, values, wide_record)


def check(px, st, shapes, hassp, axis, alldense=1, mismatch=0):
    base = [st.w.alloc("i32", len(s)) for s in shapes]
    for b, s in zip(base, shapes):
        st.w.i32[b:b + len(s)] = s
    return call(px, 414, alldense=alldense, axis=axis, hassp=i32(hassp), mismatch=mismatch, n=len(shapes),
                nd=len(shapes[0]), nds=i32([len(s) for s in shapes]), shape0_base=base[0],
                shape_base=i32(base), wi32=st.w.i32)


@pytest.mark.parametrize("shapes, axis, want", [
    ([(2, 3), (2, 5), (2, 1)], 1, False),
    ([(2, 3), (4, 3)], 0, False),
    ([(2, 3), (2, 4)], 0, True),        # differs on an axis that is not stacked
    ([(2, 3), (2, 3, 1)], 0, True),     # another rank
    ([(2, 3), (2, 3)], 2, False),       # a new last axis compares every extent
    ([(2, 3), (2, 4)], 2, True),
    ([(2, 3)], 0, False),
])
def test_check_mismatch(px, shapes, axis, want):
    alldense, mismatch = check(px, Stacks(), shapes, [0] * len(shapes), axis)
    assert mismatch is want and alldense is True


def test_check_flags_only_move_one_way(px):
    st = Stacks()
    # a mismatch that comes in stays, and alldense still follows hassp
    assert check(px, st, [(2,), (2,), (2,)], [0, 0, 1], 0, mismatch=1) == (False, True)
    assert check(px, st, [(2,), (2,)], [1, 0], 0, alldense=0) == (False, False)
    # n < 2: both come back as given
    assert check(px, st, [(2,)], [1], 0, alldense=1, mismatch=1) == (True, True)


def test_count_pass(px):
    t = dict(ncodeatom=i32([0, 5, 0]), nelem=i32([2, 3, 4]), nnz=i32([6, 2, 1]))
    assert call(px, 416, t, n=3, hascode=0, rncodeatom=1, rnelem=2, rnnz=3) == (True, 1 + 6 + 5 + 1, 11, 12)
    t["ncodeatom"] = i32([0, 0, 0])
    assert call(px, 416, t, n=3, hascode=0, rncodeatom=1, rnelem=0, rnnz=0) == (False, 1, 9, 9)
    assert call(px, 416, t, n=3, hascode=1, rncodeatom=0, rnelem=0, rnnz=0) == (True, 9, 9, 9)
    assert call(px, 416, n=0, ncodeatom=None, nelem=None, nnz=None, hascode=0, rncodeatom=4, rnelem=5,
                rnnz=6) == (False, 4, 5, 6)


CASES = [  # shapes, axis
    ([(2, 3), (2, 1), (2, 2)], 1),
    ([(2, 3), (4, 3)], 0),
    ([(2, 2, 3), (2, 1, 3), (2, 3, 3)], 1),
    ([(3, 2), (3, 2)], 2),
    ([(1, 2, 2), (1, 2, 4)], 2),
]


def stack_numpy(vals, axis, nd):
    return np.stack(vals, axis=nd) if axis == nd else np.concatenate(vals, axis=axis)


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shapes, axis", CASES)
@pytest.mark.parametrize("sparse", [(False, False, False), (True, False, True), (False, True, False)])
@pytest.mark.parametrize("code", [(False, False, False), (False, True, False), (True, True, True)])
def test_stack_matches_numpy(px, layout, shapes, axis, sparse, code):
    rng = np.random.default_rng(len(shapes) * 31 + axis)
    recs = [rand_rec(rng, s, sparse=sp, code=c) for s, sp, c in zip(shapes, sparse, code)]
    st = Stacks(layout)
    q, info = run_stack(px, st, recs, axis)
    assert info["check"] == (not any(sparse[:len(shapes)]), False)
    got = st.r.get(q)
    assert got == model_stack(recs, axis, got.shape)
    if got.sp is not None:
        assert strictly_increasing(got.sp)
    params = rng.normal(size=4)
    index = all_nidx(*recs)
    want = stack_numpy([values(r, params, index) for r in recs], axis, len(shapes[0]))
    np.testing.assert_allclose(values(got, params, index), want)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


def test_filler_atoms_for_operands_without_code(px):
    a = Record((2,), [[Term(1, 1.0), Term(2, 2.0)], []])
    b = Record((1,), [[Term(3, 3.0, [(1, 0.0), (2, 4.0), (5, 0.0)])]])
    st = Stacks()
    q, info = run_stack(px, st, [a, b], 0)
    assert info["fill"] == 422 and info["count"] == (True, 5, 3, 3)
    got = st.r.get(q)
    assert got.elems == [[Term(1, 1.0, [(OP_CONST, 0.0)]), Term(2, 2.0, [(OP_CONST, 0.0)])], [],
                         b.elems[0]]


@pytest.mark.parametrize("sparse", [False, True])
def test_single_operand_is_copied(px, sparse):
    rng = np.random.default_rng(3)
    rec = rand_rec(rng, (3, 2), sparse=sparse, code=True)
    st = Stacks()
    q, info = run_stack(px, st, [rec], 0)
    got = st.r.get(q)
    assert got.elems == rec.elems
    assert got.sp == (rec.sp if sparse else None)


def test_axis0_fill_turns_dense_into_sparse(px):
    rec = Record((3,), [[Term(1, 1.0)], [], [Term(2, 2.0)]])
    empty = Record((4,), [], [])
    st = Stacks()
    q, info = run_stack(px, st, [empty, rec, empty, rec], 0)
    assert info["fill"] == 425
    got = st.r.get(q)
    # the empty sparse operands still shift the later ones by their size
    assert got.sp == [4, 5, 6, 11, 12, 13] and got.elems == rec.elems * 2


def test_dense_fill_with_empty_slices(px):
    # an operand with no extent on the stacking axis contributes nothing
    a, b = Record((2, 1), [[Term(1, 1.0)], [Term(2, 2.0)]]), Record((2, 0), [])
    st = Stacks()
    q, info = run_stack(px, st, [b, a, b], 1)
    assert info["fill"] == 422 and st.r.get(q).elems == a.elems


# Operands whose elements hold no terms: nothing reads a term segment, so the
# tables of term and code bases and the w-stack's doubles may be None (and
# the int64 array too where no operand is sparse).
TERMLESS = "nidxs_base cof_base codeptr code cconst ncodeatom wf64".split()


@pytest.mark.parametrize("recs, axis, fill, want_sp", [
    ([Record((2,), [[], []]), Record((1,), [[]])], 0, 422, None),
    ([Record((3,), [[]], [1]), Record((1,), [[]])], 0, 425, [1, 3]),
    ([Record((2, 1), [[]], [1]), Record((2, 2), [[], [], [], []])], 1, 429, [1, 2, 3, 4, 5]),
])
def test_fills_of_termless_operands_read_no_term_tables(px, recs, axis, fill, want_sp):
    st = Stacks()
    unread = TERMLESS + (["wi64"] if fill == 422 else [])
    q, info = run_stack(px, st, recs, axis, unread=unread)
    assert info["fill"] == fill
    got = st.r.get(q)
    assert got.elems == [[]] * sum(r.nelem for r in recs) and got.sp == want_sp


def test_dense_fill_without_inner_positions_reads_no_table(px):
    # d2 = 0: no element is copied, so no table entry is read
    ri = i32([-1, -1])
    call(px, 422, dict.fromkeys(("cconst", "code", "codeptr", "cof_base", "ncodeatom", "nidxs_base", "ptr_base",
                                 "rf64", "ri64", "wf64", "wi32", "wi64")),
         d0=2, d1s=i32([1, 3]), d2=0, n=2, hascode=1, rcconst_base=0, rcode_base=0, rcodeptr_base=1, rcof_base=0,
         ri32=ri, rnidxs_base=0, rptr_base=0)
    assert ri.tolist() == [0, 0]


def test_table_arrays_may_be_strided(px):
    rng = np.random.default_rng(12)
    recs = [rand_rec(rng, (2, 2), sparse=True, code=True), rand_rec(rng, (3, 2))]
    st = Stacks()
    placed = [st.w.put(r) for r in recs]
    t = {k: strided(v) for k, v in operand_table(placed).items()}
    rnelem, rnnz, rnca = sum(r.nelem for r in recs), sum(r.nnz for r in recs), recs[0].ncodeatom + recs[1].nnz
    from support.structure import reserve, result_args
    q = reserve(st.r, (5, 2), rnelem, rnnz, rnca, True, preset=False)
    call(px, 425, t, result_args(q), st.arrays(), n=2, nd=2, rncodeatom=rnca)
    got = st.r.get(q)
    assert got == model_stack(recs, 0, (5, 2))


def test_axis0_offsets_beyond_int32(px):
    # operand sizes n and 2n: the offsets pass 2^31
    n = 2 ** 31 - 1
    a = Record((1, n), [[Term(1, 1.0)]], [n - 1])
    b = Record((2, n), [[Term(2, 2.0)], [Term(3, 3.0)]], [0, 2 * n - 2])
    st = Stacks()
    q, info = run_stack(px, st, [a, b, a], 0)
    assert info["fill"] == 425
    assert st.r.get(q).sp == [n - 1, n, 3 * n - 2, 4 * n - 1]


# ---------------------------------------------------------------------------
# Keys past 2^31: large shapes, tiny arrays, wide native indexes
# ---------------------------------------------------------------------------

AXIS0_KEYS = [  # operands along axis 0: (shape, stored linear indexes or None for dense, code)
    [((2 ** 30, 3), [2, 3 * 2 ** 30 - 1], True), ((2, 3), None, False), ((2 ** 29, 3), [0, 3 * 2 ** 29 - 1], False)],
    [((2, 2 ** 30), [2 ** 30 + 5, 2 ** 31 - 1], False), ((1, 2 ** 30), [], False),
     ((3, 2 ** 30), [0, 2 ** 31 + 5, 3 * 2 ** 30 - 1], True)],
    [((2 ** 16, 2 ** 16), [5, 2 ** 32 - 1], True), ((2 ** 15, 2 ** 16), [5, 2 ** 31 - 1], True)],
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("operands", AXIS0_KEYS)
def test_axis0_keys_beyond_int32(px, layout, operands):
    recs = [wide_record(shape, sp, code) for shape, sp, code in operands]
    st = Stacks(layout)
    q, info = run_stack(px, st, recs, 0)
    assert info["fill"] == 425
    assert_sparse_result(st, q, model_stack(recs, 0, stacked_shape([r.shape for r in recs], 0)))


@pytest.mark.parametrize("layout", LAYOUTS)
def test_dense_stack_keeps_wide_native_indexes(px, layout):
    recs = [wide_record((2, 3), None, code=True), wide_record((2, 1), None)]
    st = Stacks(layout)
    q, info = run_stack(px, st, recs, 1)
    assert info["fill"] == 422
    got = st.r.get(q)
    assert got == model_stack(recs, 1, got.shape)
