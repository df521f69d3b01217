"""Repeating a record along an axis."""
import numpy as np
import pytest

from support.arrays import i32
from support.records import Record, Term
from support.structure import (LAYOUTS, Stacks, all_nidx, assert_sparse_result, call, keys_at, model_repeat,
                               operand_args, rand_rec, reserve, result_args, segments, size, strictly_increasing,
                               values, wide_record)


def run_repeat(px, st, rec, axis, reps):
    p = st.put(rec)
    d0, d1, d2 = size(rec.shape[:axis]), rec.shape[axis], size(rec.shape[axis + 1:])
    rshape = rec.shape[:axis] + (d1 * reps,) + rec.shape[axis + 1:]
    rnca = rec.ncodeatom * reps
    q = reserve(st.r, rshape, rec.nelem * reps, rec.nnz * reps, rnca, rec.hassp, preset=False,
                write_shape=False)
    call(px, 412, operand_args(p), result_args(q), st.arrays(), d0=d0, d1=d1, d2=d2, axis=axis, reps=reps,
         rd1=d1 * reps, rncodeatom=rnca)
    return q


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape, axis, reps", [((2, 3, 2), 1, 3), ((2, 3), 0, 2), ((2, 3), 1, 2),
                                               ((4,), 0, 3), ((2, 1, 3), 2, 1)])
@pytest.mark.parametrize("sparse", [False, True])
def test_repeat_matches_numpy(px, layout, shape, axis, reps, sparse):
    rng = np.random.default_rng(sum(shape) + axis + reps)
    rec = rand_rec(rng, shape, sparse=sparse, code=True)
    st = Stacks(layout)
    q = run_repeat(px, st, rec, axis, reps)
    got = st.r.get(q)
    assert got == model_repeat(rec, axis, reps)
    if sparse:
        assert strictly_increasing(got.sp)
    params = rng.normal(size=4)
    index = all_nidx(rec)
    v = values(rec, params, index)
    np.testing.assert_allclose(values(got, params, index), np.concatenate([v] * reps, axis=axis))
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


def numbered(shape, sp=None):
    n = len(sp) if sp is not None else int(np.prod(shape))
    return Record(shape, [[Term(e, float(e))] for e in range(n)], sp)


def test_worked_examples(px):
    st = Stacks()
    q = run_repeat(px, st, numbered((2, 2)), 1, 2)
    assert [e[0].nidx for e in st.r.get(q).elems] == [0, 1, 0, 1, 2, 3, 2, 3]
    q = run_repeat(px, st, numbered((2, 2), [1, 2]), 1, 2)
    got = st.r.get(q)
    assert [e[0].nidx for e in got.elems] == [0, 0, 1, 1] and got.sp == [1, 3, 4, 6]
    assert got.shape == (2, 4)


@pytest.mark.parametrize("sparse", [False, True])
def test_zero_repetitions(px, sparse):
    rng = np.random.default_rng(1)
    rec = rand_rec(rng, (2, 3), sparse=sparse, code=True)
    st = Stacks()
    p = st.put(rec)
    q = reserve(st.r, (2, 0), 0, 0, 1, sparse, preset=False, write_shape=False)
    call(px, 412, operand_args(p), result_args(q), st.arrays(), d0=2, d1=3, d2=1, axis=1, reps=0, rd1=0,
         rncodeatom=1)
    assert st.r.i32[q.shape_base:q.shape_base + 2].tolist() == [2, 0]
    assert st.r.i32[q.ptr_base] == 0 and st.r.i32[q.codeptr_base] == 0
    assert st.r.untouched_outside({"i32": [(q.shape_base, 2), (q.ptr_base, 1), (q.codeptr_base, 1)]})


def test_without_code_codeptr0_follows_rncodeatom(px):
    rec = numbered((3,))
    st = Stacks()
    p = st.put(rec)
    q = reserve(st.r, (6,), 6, 6, 0, False, preset=False, write_shape=False)
    cp = st.r.alloc("i32", 1)
    call(px, 412, operand_args(p), result_args(q), st.arrays(), d0=1, d1=3, d2=1, axis=0, reps=2, rd1=6,
         rncodeatom=0, rcodeptr_base=cp)
    assert st.r.get(q).elems == rec.elems * 2
    assert st.r.untouched_outside(segments(q))


def test_empty_sparse_operand_reads_nothing(px):
    # nelem = 0: no sp entry is read and no division by the block extent happens
    ri = i32([-1, -1, -1])
    call(px, 412, {n: 0 for n in ("cconst_base", "code_base", "codeptr_base", "cof_base", "ncodeatom",
                                  "nidxs_base", "ptr_base", "rcconst_base", "rcode_base", "rcodeptr_base",
                                  "rcof_base", "rncodeatom", "rnidxs_base", "rptr_base", "rsp_base",
                                  "shape_base", "sp_base", "nelem")},
         d0=0, d1=0, d2=0, axis=1, hassp=1, reps=4, nd=2, rd1=0, rshape_base=1, rf64=None, ri32=ri, ri64=None,
         wf64=None, wi32=i32([5, 0]), wi64=None)
    assert ri.tolist() == [0, 5, 0]


def test_sparse_repeat_beyond_int32(px):
    # result linear indexes above 2^31 with int32 extents and l*d1
    d1 = 2 ** 30 - 1
    rec = Record((3, d1), [[Term(1, 1.0)], [Term(2, 2.0)]], [d1 + 1, 2 * d1 + 7])
    st = Stacks()
    q = run_repeat(px, st, rec, 1, 2)
    rd1 = 2 * d1
    assert st.r.get(q).sp == [rd1 + 1, rd1 + d1 + 1, 2 * rd1 + 7, 2 * rd1 + d1 + 7]


def test_sparse_repeat_block_extent_beyond_int32(px):
    # shape (2, 70000, 70000): the block d1*d2 alone is above 2^31
    n = 70000
    rec = Record((2, n, n), [[Term(1, 1.0)], [Term(2, 2.0)]], [6, 4900350006])
    st = Stacks()
    q = run_repeat(px, st, rec, 1, 2)
    assert st.r.get(q).sp == [6, 4900000006, 9800350006, 14700350006]


# ---------------------------------------------------------------------------
# Keys past 2^31: large shapes, tiny arrays, wide native indexes
# ---------------------------------------------------------------------------

# The extents d0, d1, d2, d1*d2, rd1 and l*d1 stay int32; the keys do not.
REPEAT_KEYS = [  # operand shape, axis, reps, stored coordinates
    ((2 ** 20, 2 ** 10, 4), 1, 3, [(0, 0, 1), (0, 2 ** 10 - 1, 3), (7, 5, 0), (2 ** 20 - 1, 2 ** 10 - 1, 3)]),
    ((100000, 100000), 1, 2, [(0, 99999), (1, 0), (99999, 5), (99999, 99999)]),
    ((2 ** 16, 3, 2 ** 12), 1, 5,
     [(2 ** 15, 0, 0), (2 ** 15, 2, 7), (2 ** 15 + 1, 1, 0), (2 ** 16 - 1, 2, 2 ** 12 - 1)]),
    ((2 ** 31 - 1, 1), 1, 2, [(0, 0), (2 ** 30, 0), (2 ** 31 - 2, 0)]),
    ((2 ** 10, 2 ** 20), 0, 3, [(0, 5), (2 ** 10 - 1, 2 ** 20 - 1)]),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape, axis, reps, stored", REPEAT_KEYS)
def test_sparse_repeat_keys_beyond_int32(px, layout, shape, axis, reps, stored):
    rec = wide_record(shape, keys_at(shape, stored), code=True)
    st = Stacks(layout)
    q = run_repeat(px, st, rec, axis, reps)
    assert_sparse_result(st, q, model_repeat(rec, axis, reps))


@pytest.mark.parametrize("layout", LAYOUTS)
def test_dense_repeat_keeps_wide_native_indexes(px, layout):
    rec = wide_record((2, 3, 2), None, code=True)
    st = Stacks(layout)
    q = run_repeat(px, st, rec, 1, 3)
    assert st.r.get(q) == model_repeat(rec, 1, 3)
