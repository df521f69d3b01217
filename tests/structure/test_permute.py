"""Axis permutation and transpose of records."""
import numpy as np
import pytest

from support.arrays import i32, i64
from support.records import Record, Term
from support.structure import (LAYOUTS, Stacks, all_nidx, assert_sparse_result, blank, call, coords, keys_at, linear,
                               model_permute, operand_args, rand_rec, reserve, result_args, segments,
                               strictly_increasing, strides, values, wide_record)


def inverse(axes):
    inv = [0] * len(axes)
    for j, a in enumerate(axes):
        inv[a] = j
    return inv


def run_sparse_permute(px, st, rec, axes, fmt="q"):
    """Result linear indexes, the caller's argsort, then the fill."""
    p = st.put(rec)
    ops, arr = operand_args(p), st.arrays()
    rshape = [rec.shape[a] for a in axes]
    sp = i64(np.full(rec.nelem, -1), fmt)
    call(px, 405, ops, arr, dperm=i32(inverse(axes)), dstride=i32(strides(rshape)), sp=sp,
         stride=i64(strides(rec.shape), fmt))
    perm = i64(np.argsort(sp, kind="stable"), fmt)
    q = reserve(st.r, rshape, rec.nelem, rec.nnz, rec.ncodeatom, True)
    pos = call(px, 406, ops, result_args(q), arr, perm=perm, sp=sp, code_pos=0, elem_pos=0, term_pos=0)
    return q, pos, sp


def run_dense_permute(px, st, rec, axes, fmt="q"):
    p = st.put(rec)
    rshape = [rec.shape[a] for a in axes]
    rst, ost = strides(rshape), strides(rec.shape)
    stride = [0] * len(axes)
    for k, a in enumerate(axes):
        stride[a] = rst[k]
    q = reserve(st.r, rshape, rec.nelem, rec.nnz, rec.ncodeatom, False, preset=False)
    call(px, 407, operand_args(p), result_args(q), st.arrays(), dperm=i32(axes),
         dstride=i32([ost[a] for a in axes]), stride=i64(stride, fmt))
    return q


def run_transpose(px, st, rec):
    p = st.put(rec)
    d0, d1 = rec.shape
    q = reserve(st.r, (d1, d0), rec.nelem, rec.nnz, rec.ncodeatom, rec.hassp, preset=False)
    if rec.ncodeatom:
        st.r.i32[q.codeptr_base] = 0  # the transposes leave codeptr[0] to the caller
    if rec.hassp:
        xptr, xperm = st.x.alloc("i32", d1 + 1), st.x.alloc("i32", rec.nelem)
        call(px, 408, operand_args(p), result_args(q), st.arrays(), d0=d0, d1=d1, xptr_base=xptr,
             xperm_base=xperm)
        return q, st.x.i32[xptr:xptr + d1 + 1].tolist(), st.x.i32[xperm:xperm + rec.nelem].tolist()
    call(px, 409, operand_args(p), result_args(q), st.arrays(), d0=d0, d1=d1)
    return q, None, None


PERMS = [((2, 3, 4), (2, 0, 1)), ((2, 3, 4), (1, 2, 0)), ((3, 1, 2, 2), (3, 0, 2, 1)), ((5,), (0,))]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape, axes", PERMS)
@pytest.mark.parametrize("code", [False, True])
def test_permutation_matches_numpy(px, layout, shape, axes, code):
    rng = np.random.default_rng(len(shape) + 7 * code)
    fmt = "l" if layout == "l" else "q"
    params = rng.normal(size=4)
    for sparse in (False, True):
        rec = rand_rec(rng, shape, sparse=sparse, code=code)
        st = Stacks(layout)
        if sparse:
            q, pos, _ = run_sparse_permute(px, st, rec, axes, fmt)
            assert pos == (rec.ncodeatom, rec.nelem, rec.nnz)
        else:
            q = run_dense_permute(px, st, rec, axes, fmt)
        got = st.r.get(q)
        assert got == model_permute(rec, axes)
        if sparse:
            assert strictly_increasing(got.sp)
        index = all_nidx(rec)
        want = np.transpose(values(rec, params, index), tuple(axes) + (len(shape),))
        np.testing.assert_allclose(values(got, params, index), want)
        assert st.r.untouched_outside(segments(q))
        assert st.w_unchanged()


def test_result_linear_index_example(px):
    sp = i64([-1])
    wi64 = i64([1])
    px._c_closure_405(i32([1, 2, 0]), i32([6, 3, 1]), 0, 3, 1, 0, sp, i64([12, 4, 1]), i32([2, 3, 4]), wi64)
    assert sp.tolist() == [6]


def test_sparse_and_dense_paths_agree(px):
    rng = np.random.default_rng(4)
    dense = rand_rec(rng, (2, 3, 4), code=True)
    # the same record with every position stored
    sparse = Record(dense.shape, dense.elems, list(range(dense.nelem)))
    st1, st2 = Stacks(), Stacks()
    q1 = run_dense_permute(px, st1, dense, (2, 0, 1))
    q2, _, _ = run_sparse_permute(px, st2, sparse, (2, 0, 1))
    assert st1.r.get(q1).elems == st2.r.get(q2).elems


def test_sparse_fill_places_by_call_index(px):
    # elem_pos only counts: sp and ptr come from the call's own element numbers
    rec = Record((4,), [[Term(1, 1.0)], [Term(2, 2.0)]], [1, 3])
    st = Stacks()
    p = st.put(rec)
    q = reserve(st.r, (4,), 2, 2, 0, True)
    got = call(px, 406, operand_args(p), result_args(q), st.arrays(), perm=i64([1, 0]), sp=i64([1, 3]),
               code_pos=0, elem_pos=5, term_pos=0)
    assert got == (0, 7, 2)
    assert st.r.get(q).sp == [3, 1] and st.r.get(q).elems == [rec.elems[1], rec.elems[0]]


def numbered(shape, sp=None):
    n = len(sp) if sp is not None else int(np.prod(shape))
    return Record(shape, [[Term(e, float(e))] for e in range(n)], sp)


def test_sparse_transpose_example(px):
    st = Stacks()
    q, slots, order = run_transpose(px, st, numbered((2, 3), [0, 2, 4]))
    got = st.r.get(q)
    assert [e[0].nidx for e in got.elems] == [0, 2, 1] and got.sp == [0, 3, 4]
    assert slots == [1, 2, 3, 3] and order == [0, 2, 1]


def test_dense_transpose_example(px):
    st = Stacks()
    q, _, _ = run_transpose(px, st, numbered((2, 3)))
    assert [e[0].nidx for e in st.r.get(q).elems] == [0, 3, 1, 4, 2, 5]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape", [(3, 4), (1, 5), (4, 1), (6, 6)])
@pytest.mark.parametrize("sparse", [False, True])
def test_transpose_matches_numpy(px, layout, shape, sparse):
    rng = np.random.default_rng(shape[0] * 10 + shape[1])
    rec = rand_rec(rng, shape, sparse=sparse, code=True)
    st = Stacks(layout)
    q, _, _ = run_transpose(px, st, rec)
    got = st.r.get(q)
    assert got == model_permute(rec, (1, 0))
    params = rng.normal(size=4)
    index = all_nidx(rec)
    np.testing.assert_allclose(values(got, params, index), values(rec, params, index).transpose(1, 0, 2))
    assert st.r.untouched_outside(segments(q))


def test_sparse_transpose_one_column_keeps_order(px):
    st = Stacks()
    q, _, _ = run_transpose(px, st, numbered((4, 3), [1, 4, 10]))
    got = st.r.get(q)
    assert [e[0].nidx for e in got.elems] == [0, 1, 2] and got.sp == [4, 5, 7]


def test_empty_operand_still_writes_ptr0(px):
    ri = i32([-9, -9])
    call(px, 407, blank(407, "dperm", "dstride", "stride"), ri32=ri, ncodeatom=3, rcodeptr_base=1)
    assert ri.tolist() == [0, 0]
    ri = i32([-9, -9])
    call(px, 409, blank(409), ri32=ri, ncodeatom=3, rcodeptr_base=1, d0=4, d1=0)
    assert ri.tolist() == [0, -9]
    ri, xi = i32([-9, -9]), i32([7] * 6)
    call(px, 408, blank(408), ri32=ri, xi32=xi, d0=2, d1=3, xptr_base=1)
    assert ri.tolist() == [0, -9] and xi.tolist() == [7, 0, 0, 0, 0, 7]


def test_sparse_permutation_without_code(px):
    rng = np.random.default_rng(9)
    rec = rand_rec(rng, (3, 4), sparse=True)
    st = Stacks()
    p = st.put(rec)
    sp = i64(np.arange(rec.nelem)[::-1] * 2)
    q = reserve(st.r, (4, 3), rec.nelem, rec.nnz, 0, True)
    got = call(px, 406, operand_args(p), result_args(q), st.arrays(), perm=i64(np.argsort(sp)), sp=sp,
               code_pos=13, elem_pos=0, term_pos=0)
    assert got == (13, rec.nelem, rec.nnz)
    assert st.r.untouched_outside(segments(q))


def test_sparse_permutation_of_nothing(px):
    call(px, 405, blank(405, "dperm", "dstride", "sp", "stride"), nd=3)
    assert call(px, 406, blank(406, "perm", "sp"), code_pos=1, elem_pos=2, term_pos=3) == (1, 2, 3)


# ---------------------------------------------------------------------------
# Keys past 2^31: large shapes, tiny arrays, wide native indexes
# ---------------------------------------------------------------------------

TRANSPOSE_KEYS = [  # operand shape (d0, d1), stored linear indexes
    ((2 ** 30, 3), [2]),  # row 0, column 2: 2 * 2^30 = 2^31 in the (3, 2^30) result
    ((2 ** 30, 3), [1, 2, 3 * 7 + 2, 3 * (2 ** 30 - 1), 3 * (2 ** 30 - 1) + 2]),
    ((2 ** 31 - 1, 2), [0, 1, 2 * (2 ** 31 - 2), 2 * (2 ** 31 - 2) + 1]),
    ((2 ** 16, 2 ** 16), [5, 2 ** 16 + 5, 2 ** 32 - 2 ** 16 + 5, 2 ** 32 - 1]),
    ((100000, 100000), [99999, 100000 * 99999, 100000 * 99999 + 99998]),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape, sp", TRANSPOSE_KEYS)
def test_sparse_transpose_keys_beyond_int32(px, layout, shape, sp):
    rec = wide_record(shape, sp, code=True)
    st = Stacks(layout, size=max(4096, shape[1] + 64))
    q, _, _ = run_transpose(px, st, rec)
    assert_sparse_result(st, q, model_permute(rec, (1, 0)))


PERMUTE_KEYS = [  # operand shape, result axis j takes operand axis axes[j], stored coordinates
    ((3, 2 ** 30), (1, 0), [(1, 5), (2, 7), (2, 2 ** 30 - 1)]),
    ((2 ** 10, 2 ** 11, 2 ** 12), (2, 0, 1),
     [(0, 0, 5), (0, 1, 3), (2 ** 9, 5, 7), (2 ** 10 - 1, 2 ** 11 - 1, 2 ** 12 - 1)]),
    ((5, 2 ** 15, 2 ** 17), (1, 2, 0), [(0, 0, 1), (1, 0, 0), (4, 2 ** 15 - 1, 3), (4, 2 ** 15 - 1, 2 ** 17 - 1)]),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape, axes, stored", PERMUTE_KEYS)
def test_sparse_permutation_keys_beyond_int32(px, layout, shape, axes, stored):
    rec = wide_record(shape, keys_at(shape, stored), code=True)
    st = Stacks(layout)
    q, pos, sp = run_sparse_permute(px, st, rec, axes, st.fmt)
    rshape = [shape[a] for a in axes]
    assert sp.tolist() == [linear([coords(k, shape)[a] for a in axes], rshape) for k in rec.sp]
    assert pos == (rec.ncodeatom, rec.nelem, rec.nnz)
    assert_sparse_result(st, q, model_permute(rec, axes))


@pytest.mark.parametrize("layout", LAYOUTS)
def test_dense_permutation_and_transpose_keep_wide_native_indexes(px, layout):
    rec = wide_record((2, 3, 4), None, code=True)
    st = Stacks(layout)
    q = run_dense_permute(px, st, rec, (2, 0, 1), st.fmt)
    assert st.r.get(q) == model_permute(rec, (2, 0, 1))
    rec = wide_record((3, 4), None, code=True)
    q, _, _ = run_transpose(px, st, rec)
    assert st.r.get(q) == model_permute(rec, (1, 0))
