"""Products of a record with a constant linear pattern and with a scalar."""
import math

import numpy as np
import pytest

from support.algebra import (LIST_VIEW, WIDE_LISTS, WIDE_SHAPE, all_nidx, call, dense_tensor, int64_view,
                             listed_positions, model_pattern, model_scalar, ptr_past_int32)
from support.arrays import f64, i32, i64
from support.records import OP_CONST, OP_MUL, SENT_F64, SENT_I32, Record, Term, keyed_record
from support.structure import LAYOUTS, Stacks, operand_args, rand_rec, reserve, result_args, segments, size


# ---------------------------------------------------------------------------
# check of the pattern
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("msp, limit, want", [
    ([3, 3], 9, (False, True)),
    ([-1, 4], 4, (True, False)),     # both entries are out of range; the order is fine
    ([0, 3], 4, (False, False)),
    ([0, 4], 4, (True, False)),      # limit itself is out of range
    ([2, 9, 1], 4, (True, True)),
    ([], 0, (False, False)),
    ([2 ** 31], 2 ** 31 + 1, (False, False)),
    ([2 ** 31 - 1], 2 ** 31, (False, False)),
    ([5], 2 ** 32 + 1, (False, False)),            # a limit of 1 in 32 bits
    ([-2 ** 40, 3], 4, (True, False)),            # 0 in 32 bits
    ([2 ** 32 + 3], 4, (True, False)),            # 3 in 32 bits
    ([5, 2 ** 32 + 3], 2 ** 33, (False, False)),  # 5 then 3 in 32 bits
    ([2 ** 32 + 5, 5], 2 ** 33, (False, True)),
])
@pytest.mark.parametrize("view", ["q", "l", "strided"])
def test_check(px, msp, limit, want, view):
    m = int64_view(msp, view)
    assert call(px, 446, dict(outofrange=0, unsorted=0, msp=m, limit=limit)) == want
    assert call(px, 446, dict(outofrange=1, unsorted=1, msp=m, limit=limit)) == (True, True)


@pytest.mark.parametrize("seed", range(8))
def test_check_against_numpy(px, seed):
    rng = np.random.default_rng(seed)
    m = rng.integers(-2, 12, int(rng.integers(0, 8)))
    if seed % 2:
        m = np.sort(m)
    limit = 10
    want = (bool(((m < 0) | (m >= limit)).any()), bool((np.diff(m) <= 0).any()))
    assert call(px, 446, dict(outofrange=0, unsorted=0, msp=i64(m), limit=limit)) == want


def test_check_of_absent_pattern(px):
    assert call(px, 446, dict(outofrange=2, unsorted=0, msp=None, limit=0)) == (True, False)


# ---------------------------------------------------------------------------
# pattern product
# ---------------------------------------------------------------------------

def pattern_product(px, st, e, msp, mcof, rnelem=0, ptr_past=False):
    """Count pass and fill; with `ptr_past`, E's ptr segment is moved across position 2^31 of a lazily mapped
    w-stack."""
    p = st.put(e)
    args = dict(operand_args(p), msp=msp, mcof=mcof)
    if ptr_past:
        args["wi32"], args["ptr_base"] = ptr_past_int32(st.w, p)
    rnca, rn, rnnz = call(px, 447, args, st.arrays(), rncodeatom=0, rnelem=rnelem, rnnz=0)
    q = reserve(st.r, e.shape, rn, rnnz, rnca, True, preset=False, write_shape=False)
    assert call(px, 449, args, result_args(q), st.arrays(), rncodeatom=rnca, rnd=e.nd) is None
    return q, (rnca, rn, rnnz)


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("code", [False, True])
@pytest.mark.parametrize("seed", range(3))
def test_pattern_against_numpy(px, layout, sparse, code, seed):
    rng = np.random.default_rng(seed + 10 * sparse + 20 * code)
    e = rand_rec(rng, (3, 4), sparse=sparse, code=code)
    msp = listed_positions(rng, e, extra=3)
    mcof = rng.normal(size=len(msp))
    if len(mcof):
        mcof[-1] = 0.0
    st = Stacks(layout)
    q, counts = pattern_product(px, st, e, i64(msp, "l" if layout == "l" else "q"), f64(mcof))
    got = st.r.get(q)
    want = model_pattern(e, [int(v) for v in msp], list(mcof))
    assert got == want
    assert counts == (want.ncodeatom, want.nelem, want.nnz)
    params = rng.normal(size=4)
    index = all_nidx(e)
    m = np.zeros(size(e.shape) + 3)
    m[msp] = mcof
    m = m[:size(e.shape)].reshape(e.shape + (1,))
    np.testing.assert_allclose(dense_tensor(got, index, params), m * dense_tensor(e, index, params), atol=1e-12)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


def test_dense_count_sets_rnelem(px):
    e = Record((4,), [[Term(1, 1.0)], [], [Term(2, 1.0), Term(3, 1.0)], []])
    st = Stacks()
    q, counts = pattern_product(px, st, e, i64([1, 3]), f64([2.0, 3.0]), rnelem=5)
    assert counts == (0, 2, 0)
    got = st.r.get(q)
    assert got.sp == [1, 3] and got.elems == [[], []]   # elements without terms are kept, empty


def test_sparse_count_adds(px):
    e = Record((9,), [[Term(1, 1.0, [(OP_CONST, 2.0)])], [Term(2, 1.0, [])], [Term(3, 4.0, [])]], [1, 4, 7])
    st = Stacks()
    p = st.put(e)
    got = call(px, 447, operand_args(p), st.arrays(), msp=i64([0, 4, 7, 8]), rncodeatom=10, rnelem=5, rnnz=1)
    assert got == (10 + 2 + 2, 7, 3)


def test_pattern_atoms_and_suffix(px):
    e = Record((3,), [[Term(1, 1.0, [(OP_CONST, 2.0)])], [Term(2, 3.0, [])], []], [0, 1, 2])
    st = Stacks()
    q, counts = pattern_product(px, st, e, i64([1, 2]), f64([-0.0, 4.0]))
    assert counts == (2, 2, 1)
    got = st.r.get(q)
    assert got.sp == [1, 2]
    (t,) = got.elems[0]
    assert t.code == [(OP_CONST, -0.0), (OP_MUL, SENT_F64)]
    assert math.copysign(1, t.cof) == -1.0 and math.copysign(1, t.code[0][1]) == -1.0
    assert st.r.i32[q.codeptr_base] == 0


@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("rncodeatom", [0, 1])
def test_empty_pattern(px, sparse, rncodeatom):
    e = Record((2, 2), [[Term(1, 1.0)]] * 4 if not sparse else [[Term(1, 1.0)]], None if not sparse else [3])
    st = Stacks()
    p = st.put(e)
    args = dict(operand_args(p), msp=i64([]), mcof=None)
    assert call(px, 447, args, st.arrays(), rncodeatom=3, rnelem=4, rnnz=5) == ((3, 0, 5) if not sparse
                                                                                 else (3, 4, 5))
    q = reserve(st.r, (2, 2), 0, 0, rncodeatom, True, preset=False, write_shape=False)
    call(px, 449, args, result_args(q), st.arrays(), rncodeatom=rncodeatom, rnd=2)
    assert st.r.i32[q.shape_base:q.shape_base + 2].tolist() == [2, 2]
    assert st.r.i32[q.ptr_base] == 0
    written = [(q.shape_base, 2), (q.ptr_base, 1)] + ([(q.codeptr_base, 1)] if rncodeatom else [])
    assert st.r.untouched_outside({"i32": written})
    if rncodeatom:
        assert st.r.i32[q.codeptr_base] == 0


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("keys, msp", WIDE_LISTS)
@pytest.mark.parametrize("code", [False, True])
def test_sparse_pattern_keys_beyond_int32(px, layout, keys, msp, code):
    # the pattern meets a sparse record's keys in 64 bits, and the result's sp is written from the pattern
    e = keyed_record(WIDE_SHAPE, keys, code)
    mcof = [2.0, -0.5, 3.0, 0.0][:len(msp)]
    st = Stacks(layout)
    q, counts = pattern_product(px, st, e, int64_view(msp, LIST_VIEW[layout]), f64(mcof))
    want = model_pattern(e, msp, mcof)
    assert st.r.get(q) == want and counts == (want.ncodeatom, want.nelem, want.nnz)
    assert want.sp == sorted(set(keys) & set(msp))
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


@pytest.mark.parametrize("code", [False, True])
def test_dense_pattern_positions_beyond_int32(px, code):
    # E's ptr segment moved to 2^31 - 2 on a lazily mapped w-stack: ptr_base + e is formed in 64 bits
    e = keyed_record((4,), None, code)
    st = Stacks()
    q, counts = pattern_product(px, st, e, i64([1, 3]), f64([2.0, -0.5]), ptr_past=True)
    want = model_pattern(e, [1, 3], [2.0, -0.5])
    assert st.r.get(q) == want and counts == (want.ncodeatom, want.nelem, want.nnz)


def test_pattern_fill_requires_ri32(px):
    e = Record((1,), [[]])
    st = Stacks()
    p = st.put(e)
    with pytest.raises(TypeError):
        call(px, 449, dict(operand_args(p), msp=None, mcof=None), result_args(reserve(st.r, (1,), 0, 0, 0, True)),
             st.arrays(), ri32=None, rncodeatom=0, rnd=1)


# ---------------------------------------------------------------------------
# product with a scalar
# ---------------------------------------------------------------------------

def scalar_product(px, st, e, alpha):
    p = st.put(e)
    natoms = e.ncodeatom + 2 * e.nnz if e.ncodeatom else 0
    q = reserve(st.r, e.shape, e.nelem, e.nnz, natoms, e.hassp, preset=False, write_shape=False)
    call(px, 450, operand_args(p), result_args(q), st.arrays(), alpha=alpha, nnz=e.nnz)
    return q


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("code", [False, True])
@pytest.mark.parametrize("alpha", [2.5, 0.0, -0.0])
def test_scalar_against_numpy(px, layout, sparse, code, alpha):
    rng = np.random.default_rng(3 * sparse + 5 * code)
    e = rand_rec(rng, (2, 3, 2), sparse=sparse, code=code)
    st = Stacks(layout)
    q = scalar_product(px, st, e, alpha)
    got = st.r.get(q)
    assert got == model_scalar(e, alpha)
    for te, tg in zip((t for el in e.elems for t in el), (t for el in got.elems for t in el)):
        assert math.copysign(1, tg.cof) == math.copysign(1, te.cof * alpha)
    params = rng.normal(size=4)
    index = all_nidx(e)
    np.testing.assert_allclose(dense_tensor(got, index, params), alpha * dense_tensor(e, index, params),
                               atol=1e-12)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("code", [False, True])
def test_scalar_keeps_keys_beyond_int32(px, layout, code):
    # the sp copy keeps all 64 bits of each key
    e = keyed_record(WIDE_SHAPE, [2 ** 31 - 1, 2 ** 31, 2 ** 32 + 5, 2 ** 40], code)
    st = Stacks(layout)
    q = scalar_product(px, st, e, -1.5)
    assert st.r.get(q) == model_scalar(e, -1.5)
    assert st.r.untouched_outside(segments(q))


def test_scalar_code_pointers(px):
    e = Record((2,), [[Term(1, 1.0, [(OP_CONST, 1.0)]), Term(2, 1.0, [])], [Term(3, 2.0, [(OP_CONST, 1.0)] * 2)]])
    st = Stacks()
    q = scalar_product(px, st, e, 3.0)
    assert q.ncodeatom == e.ncodeatom + 6
    assert st.r.i32[q.codeptr_base:q.codeptr_base + 4].tolist() == [0, 3, 5, 9]


def test_scalar_empty_record_copies_ptr0(px):
    ri = np.full(3, SENT_I32, dtype=np.int32)
    call(px, 450, {n: 0 for n in ("cconst_base", "code_base", "codeptr_base", "cof_base", "hassp", "ncodeatom",
                                  "nd", "nelem", "nidxs_base", "nnz", "ptr_base", "rcconst_base", "rcode_base",
                                  "rcodeptr_base", "rcof_base", "rnidxs_base", "rshape_base", "rsp_base",
                                  "shape_base", "sp_base")},
         alpha=2.0, rptr_base=1, rf64=None, ri32=ri, ri64=None, wf64=None, wi32=i32([0]), wi64=None)
    assert ri.tolist() == [SENT_I32, 0, SENT_I32]
    with pytest.raises(TypeError):
        call(px, 450, {n: 0 for n in ("cconst_base", "code_base", "codeptr_base", "cof_base", "hassp",
                                      "ncodeatom", "nd", "nelem", "nidxs_base", "nnz", "ptr_base", "rcconst_base",
                                      "rcode_base", "rcodeptr_base", "rcof_base", "rnidxs_base", "rptr_base",
                                      "rshape_base", "rsp_base", "shape_base", "sp_base")},
             alpha=2.0, rf64=None, ri32=ri, ri64=None, wf64=None, wi32=None, wi64=None)
