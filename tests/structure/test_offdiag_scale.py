"""Scaling the off-diagonal elements of an axis pair."""
import numpy as np
import pytest

from support.records import OP_CONST, OP_MUL, SENT_F64, Record, Term
from support.structure import (LAYOUTS, Stacks, all_nidx, blank, call, keys_at, model_offdiag, operand_args,
                               pair_block, rand_rec, reserve, result_args, segments, values, wide_record)


def run_scale(px, st, rec, a, b, scale):
    """The caller's plain copy of ptr, nidxs, cof (and sp) to the result, then both steps."""
    p = st.put(rec)
    code = rec.ncodeatom > 0
    q = reserve(st.r, rec.shape, rec.nelem, rec.nnz, rec.ncodeatom + 2 * rec.nnz if code else 0, rec.hassp)
    w, r = st.w, st.r
    r.i32[q.ptr_base:q.ptr_base + rec.nelem + 1] = w.i32[p.ptr_base:p.ptr_base + rec.nelem + 1]
    r.i64[q.nidxs_base:q.nidxs_base + rec.nnz] = w.i64[p.nidxs_base:p.nidxs_base + rec.nnz]
    r.f64[q.cof_base:q.cof_base + rec.nnz] = w.f64[p.cof_base:p.cof_base + rec.nnz]
    if rec.hassp:
        r.i64[q.sp_base:q.sp_base + rec.nelem] = w.i64[p.sp_base:p.sp_base + rec.nelem]
    d = dict(zip(("d0", "d1", "d2", "d3", "d4"), pair_block(rec.shape, a, b)))
    ops, res, arr = operand_args(p), result_args(q), st.arrays()
    call(px, 530, ops, res, arr, d, scale=scale)
    if code:
        r.i32[q.codeptr_base] = -1  # the code step writes codeptr[0] itself
    call(px, 531, ops, res, arr, d, scale=scale)
    return q


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape, a, b", [((3, 3), 0, 1), ((2, 3, 2, 3), 1, 3), ((3, 2, 3), 0, 2),
                                         ((1, 1), 0, 1)])
@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("code", [False, True])
def test_scaling_matches_numpy(px, layout, shape, a, b, sparse, code):
    rng = np.random.default_rng(sum(shape) + a + b + 2 * sparse + code)
    rec = rand_rec(rng, shape, sparse=sparse, code=code)
    st = Stacks(layout)
    q = run_scale(px, st, rec, a, b, 2.5)
    got = st.r.get(q)
    assert got == model_offdiag(rec, a, b, 2.5)
    params = rng.normal(size=4)
    index = all_nidx(rec)
    n = shape[a]
    mask_shape = [1] * len(shape)
    mask_shape[a] = mask_shape[b] = n
    factor = np.where(np.eye(n, dtype=bool), 1.0, 2.5).reshape(mask_shape)
    np.testing.assert_allclose(values(got, params, index), values(rec, params, index) * factor[..., None])
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


def test_dense_2x2_doubles_the_off_diagonal(px):
    rec = Record((2, 2), [[Term(k, 1.0 + k)] for k in range(4)])
    st = Stacks()
    q = run_scale(px, st, rec, 0, 1, 2.0)
    assert [e[0].cof for e in st.r.get(q).elems] == [1.0, 4.0, 6.0, 4.0]


def test_scale_one_still_appends_suffix(px):
    rec = Record((2, 2), [[Term(k, 1.0, [(OP_CONST, 3.0)])] for k in range(4)])
    st = Stacks()
    q = run_scale(px, st, rec, 0, 1, 1.0)
    assert all(e[0].code == [(OP_CONST, 3.0), (OP_CONST, 1.0), (OP_MUL, SENT_F64)] and e[0].cof == 1.0
               for e in st.r.get(q).elems)


def test_sparse_positions_decide_the_diagonal(px):
    # element 0 sits at (1, 1), element 1 at (1, 2)
    rec = Record((3, 3), [[Term(1, 1.0)], [Term(2, 1.0)]], [4, 5])
    st = Stacks()
    q = run_scale(px, st, rec, 0, 1, -3.0)
    assert [e[0].cof for e in st.r.get(q).elems] == [1.0, -3.0]


def test_without_code_nothing_is_written(px):
    # ncodeatom = 0: not even codeptr[0]
    call(px, 531, blank(531), d0=1, d1=2, d2=1, d3=2, d4=1, ncodeatom=0, nelem=4, scale=2.0)


def test_code_step_needs_ri32_whenever_there_is_code(px):
    # codeptr[0] is written whenever ncodeatom != 0, so ri32 None is refused then
    with pytest.raises(TypeError):
        call(px, 531, blank(531), d0=1, d1=2, d2=1, d3=2, d4=1, ncodeatom=1, nelem=0, scale=2.0)


def test_elements_without_terms(px):
    rec = Record((2, 2), [[], [Term(1, 1.0, [(2, 1.0)])], [], []])
    st = Stacks()
    q = run_scale(px, st, rec, 0, 1, 5.0)
    assert st.r.get(q).elems == [[], [Term(1, 5.0, [(2, 1.0), (OP_CONST, 5.0), (OP_MUL, SENT_F64)])], [], []]


def test_sparse_keys_beyond_int32(px):
    # positions (n-2, n-2), (n-1, 3) and (n-1, n-1) of a 65536 x 65536 pair
    n = 2 ** 16
    rec = Record((n, n), [[Term(1, 1.0)], [Term(2, 1.0)], [Term(3, 1.0)]],
                 [n * (n - 2) + n - 2, n * (n - 1) + 3, n * (n - 1) + n - 1])
    st = Stacks()
    q = run_scale(px, st, rec, 0, 1, 4.0)
    assert [e[0].cof for e in st.r.get(q).elems] == [1.0, 4.0, 1.0]


def test_scale_reaches_the_kernel_at_double_precision(px):
    # 0.1 is not a float32 value: a narrowed scale would show in every product
    rng = np.random.default_rng(41)
    cofs = rng.normal(size=4)
    rec = Record((2, 2), [[Term(k, float(cofs[k]), [(OP_CONST, 1.0)])] for k in range(4)])
    st = Stacks()
    q = run_scale(px, st, rec, 0, 1, 0.1)
    got = st.r.get(q).elems
    want = cofs * np.where([False, True, True, False], np.float64(0.1), 1.0)
    assert [e[0].cof for e in got] == want.tolist()
    assert [e[0].code[1] for e in got] == [(OP_CONST, 1.0), (OP_CONST, 0.1), (OP_CONST, 0.1), (OP_CONST, 1.0)]


# ---------------------------------------------------------------------------
# Keys past 2^31: large shapes, tiny arrays, wide native indexes
# ---------------------------------------------------------------------------

OFFDIAG_KEYS = [  # shape, pair axes, stored coordinates
    ((3, 2 ** 16, 2 ** 16, 3), 0, 3, [(0, 0, 0, 1), (1, 5, 7, 1), (2, 0, 0, 2), (2, 2 ** 16 - 1, 2 ** 16 - 1, 0)]),
    ((2 ** 16, 2 ** 16), 0, 1, [(0, 2 ** 16 - 1), (5, 5), (2 ** 15, 2 ** 15 + 1), (2 ** 16 - 1, 2 ** 16 - 1)]),
    ((2 ** 16, 2 ** 16, 2, 2), 2, 3, [(0, 0, 1, 1), (7, 3, 0, 1), (2 ** 16 - 1, 2 ** 16 - 1, 1, 0),
                                      (2 ** 16 - 1, 2 ** 16 - 1, 1, 1)]),
    ((2, 2 ** 20, 2 ** 20, 2), 0, 3, [(0, 1, 2, 0), (0, 2 ** 20 - 1, 2 ** 20 - 1, 1), (1, 0, 0, 1),
                                      (1, 2 ** 20 - 1, 2 ** 20 - 1, 0)]),
    # the row's divisor d4*d3*d2 = 3 * 5 * (2^32 - 1) leaves -15 in its low 32 bits
    ((3, 5, 2 ** 16 + 1, 2 ** 16 - 1, 3), 0, 4, [(0, 0, 0, 0, 2), (1, 4, 2 ** 16, 2 ** 16 - 2, 1),
                                                 (2, 4, 2 ** 16, 2 ** 16 - 2, 2)]),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape, a, b, stored", OFFDIAG_KEYS)
def test_sparse_scaling_keys_beyond_int32(px, layout, shape, a, b, stored):
    rec = wide_record(shape, keys_at(shape, stored), code=True)
    st = Stacks(layout)
    q = run_scale(px, st, rec, a, b, -3.0)
    assert st.r.get(q) == model_offdiag(rec, a, b, -3.0)
    assert st.r.untouched_outside(segments(q))
