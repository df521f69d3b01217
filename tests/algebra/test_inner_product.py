"""Inner product of a record with a sparse constant vector: check, count and fill."""
import math

import numpy as np
import pytest

from support.algebra import (LIST_VIEW, WIDE_LISTS, WIDE_SHAPE, all_nidx, call, dense_tensor, int64_view,
                             listed_positions, model_inner, ptr_past_int32)
from support.arrays import f64, i32, i64
from support.records import OP_CONST, OP_MUL, OP_PARAM, SENT_F64, Record, Term, keyed_record
from support.structure import LAYOUTS, Stacks, operand_args, rand_rec, reserve, result_args, segments, size


@pytest.mark.parametrize("vsub, vlimit, want", [
    ([2, 2], 9, (False, True)),
    ([-1, 3], 3, (True, False)),
    ([0, 4], 3, (True, False)),
    ([0, 3], 3, (False, False)),     # vlimit itself is accepted
    ([3, 1, 2], 3, (False, True)),
    ([5], 4, (True, False)),
    ([], -5, (False, False)),
    ([2 ** 40], 2 ** 40, (False, False)),
    ([2 ** 31], 2 ** 31 - 1, (True, False)),
    ([2 ** 31 - 1], 2 ** 31 - 1, (False, False)),
    ([3], 2 ** 32 + 1, (False, False)),          # a limit of 1 in 32 bits
    ([-2 ** 40, 4], 9, (True, False)),          # 0 in 32 bits
    ([5, 2 ** 32 + 3], 2 ** 33, (False, False)),  # 5 then 3 in 32 bits
    ([2 ** 32 + 5, 5], 2 ** 33, (False, True)),
])
@pytest.mark.parametrize("view", ["q", "l", "strided"])
def test_check(px, vsub, vlimit, want, view):
    v = int64_view(vsub, view)
    assert call(px, 432, dict(oob=0, unsorted=0, vlimit=vlimit, vsub=v)) == want
    # flags are only ever set
    assert call(px, 432, dict(oob=1, unsorted=1, vlimit=vlimit, vsub=v)) == (True, True)


def test_check_of_absent_vector(px):
    assert call(px, 432, dict(oob=0, unsorted=3, vlimit=0, vsub=None)) == (False, True)


def test_only_the_ends_are_range_checked(px):
    # an unsorted list is range-checked at its ends only
    assert call(px, 432, dict(oob=0, unsorted=0, vlimit=5, vsub=i64([0, 9, 5]))) == (False, True)


def product(px, st, x, vsub, vcof, hascode=None, code_pos=0, term_pos=0, q=None, ptr_past=False):
    """Count pass and fill; returns the result placement, the count and the fill's positions.  With
    `ptr_past`, X's ptr segment is moved across position 2^31 of a lazily mapped w-stack."""
    p = st.put(x)
    hascode = int(x.ncodeatom > 0) if hascode is None else hascode
    args = dict(operand_args(p), hascode=hascode, vsub=vsub, vcof=vcof)
    if ptr_past:
        args["wi32"], args["ptr_base"] = ptr_past_int32(st.w, p)
    rnnz = call(px, 433, args, st.arrays(), rnnz=0)
    if q is None:
        natoms = (x.ncodeatom + 2 * rnnz) if hascode > 0 else 0
        q = reserve(st.r, (1,), 1, rnnz, natoms, False, preset=True)
    got = call(px, 434, args, result_args(q), st.arrays(), code_pos=code_pos, term_pos=term_pos)
    return q, rnnz, got


def read_terms(st, q, n):
    st.r.i32[q.ptr_base + 1] = n  # the caller closes the element
    return st.r.get(q).elems[0]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("code", [False, True])
@pytest.mark.parametrize("seed", range(3))
def test_against_numpy(px, layout, sparse, code, seed):
    rng = np.random.default_rng(seed + 10 * sparse + 20 * code)
    x = rand_rec(rng, (3, 4), sparse=sparse, code=code)
    vsub = listed_positions(rng, x)
    vcof = rng.normal(size=len(vsub))
    if len(vcof):
        vcof[0] = 0.0
    st = Stacks(layout)
    fmt = "l" if layout == "l" else "q"
    q, rnnz, got = product(px, st, x, i64(vsub, fmt), f64(vcof))
    want_terms = model_inner(x, list(vsub), list(vcof))
    assert rnnz == len(want_terms)
    assert got == (sum(len(t.code or ()) for t in want_terms), rnnz)
    terms = read_terms(st, q, rnnz)
    assert terms == want_terms
    params = rng.normal(size=4)
    index = all_nidx(x)
    v = np.zeros(size(x.shape) + 2)
    v[vsub] = vcof
    v = v[:size(x.shape)]  # positions beyond the shape are held by no element
    want = v @ dense_tensor(x, index, params).reshape(size(x.shape), len(index))
    got_t = dense_tensor(Record((1,), [terms]), index, params)[0]
    np.testing.assert_allclose(got_t, want, atol=1e-12)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


def test_sparse_selection_example(px):
    x = Record((10,), [[Term(1, 1.0)], [Term(2, 1.0), Term(3, 2.0)], [Term(4, 3.0)]], [1, 4, 7])
    st = Stacks()
    q, rnnz, got = product(px, st, x, i64([0, 4, 7, 9]), f64([5.0, 6.0, 7.0, 8.0]))
    assert rnnz == 3 and got == (0, 3)
    assert [(t.nidx, t.cof) for t in read_terms(st, q, 3)] == [(2, 6.0), (3, 12.0), (4, 21.0)]


def test_atoms_and_suffix(px):
    x = Record((2,), [[], [Term(1, 2.0, [(OP_PARAM, 0.0), (OP_CONST, 3.0)])]])
    st = Stacks()
    q, rnnz, got = product(px, st, x, i64([0, 1]), f64([9.0, -0.0]))
    assert got == (4, 1)
    (t,) = read_terms(st, q, 1)
    assert t.code == [(OP_PARAM, 0.0), (OP_CONST, 3.0), (OP_CONST, -0.0), (OP_MUL, SENT_F64)]
    assert t.cof == 0.0 and math.copysign(1, t.cof) == -1.0
    assert st.r.i32[q.codeptr_base + 1] == 4


def test_without_hascode_no_code_slot_is_touched(px):
    x = Record((2,), [[Term(1, 2.0, [(OP_CONST, 3.0)])], [Term(2, 1.0, [(OP_CONST, 1.0)])]])
    st = Stacks()
    q = reserve(st.r, (1,), 1, 2, 0, False)
    q, rnnz, got = product(px, st, x, i64([0, 1]), f64([1.0, 2.0]), hascode=0, code_pos=5, q=q)
    assert got == (5, 2)
    assert st.r.untouched_outside({"i32": [(q.shape_base, 1), (q.ptr_base, 1)], "i64": [(q.nidxs_base, 2)],
                                   "f64": [(q.cof_base, 2)]})


def test_fill_twice_appends(px):
    rng = np.random.default_rng(2)
    x = rand_rec(rng, (6,), sparse=False, code=True)
    y = rand_rec(rng, (4,), sparse=True, code=True, density=0.9)
    st = Stacks()
    px_, py_ = st.w.put(x), st.put(y)
    vx, cx = i64([0, 2, 5]), f64([1.0, 2.0, 3.0])
    vy, cy = i64([0, 1, 3]), f64([-1.0, 0.5, 4.0])
    n = sum(call(px, 433, dict(operand_args(p), vsub=v), st.arrays(), rnnz=0) for p, v in ((px_, vx), (py_, vy)))
    natoms = x.ncodeatom + y.ncodeatom + 2 * n
    q = reserve(st.r, (1,), 1, n, natoms, False)
    pos = (0, 0)
    for p, v, c in ((px_, vx, cx), (py_, vy, cy)):
        pos = call(px, 434, dict(operand_args(p), hascode=1, vsub=v, vcof=c), result_args(q), st.arrays(),
                   code_pos=pos[0], term_pos=pos[1])
    assert pos[1] == n
    terms = read_terms(st, q, n)
    assert terms == model_inner(x, [0, 2, 5], [1.0, 2.0, 3.0]) + model_inner(y, [0, 1, 3], [-1.0, 0.5, 4.0])


def test_empty_vector_touches_nothing(px):
    blank = {n: 0 for n in ("cconst_base", "code_base", "codeptr_base", "cof_base", "hassp", "nelem",
                            "nidxs_base", "ptr_base", "rcconst_base", "rcode_base", "rcodeptr_base", "rcof_base",
                            "hascode", "rnidxs_base", "sp_base")}
    arrays = {n: None for n in ("rf64", "ri32", "ri64", "vcof", "wf64", "wi32", "wi64")}
    for v in (None, i64([])):
        assert call(px, 433, blank, arrays, rnnz=7, vsub=v) == 7
        assert call(px, 434, blank, arrays, code_pos=3, term_pos=4, vsub=v) == (3, 4)
    # a sparse record without elements: nothing is read beyond the vector
    assert call(px, 433, blank, arrays, hassp=1, rnnz=2, vsub=i64([1, 2])) == 2


def test_sparse_keys_beyond_int32(px):
    big = 2 ** 33
    x = Record((2 ** 20, 2 ** 14), [[Term(1, 1.0)], [Term(2, 2.0)]], [5, big + 3])
    st = Stacks()
    q, rnnz, got = product(px, st, x, i64([big + 3]), f64([2.0]))
    assert rnnz == 1
    assert [(t.nidx, t.cof) for t in read_terms(st, q, 1)] == [(2, 4.0)]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("keys, vsub", WIDE_LISTS)
@pytest.mark.parametrize("code", [False, True])
def test_sparse_selection_keys_beyond_int32(px, layout, keys, vsub, code):
    # the listed positions meet a sparse record's keys in 64 bits, in the count and in the fill
    x = keyed_record(WIDE_SHAPE, keys, code)
    vcof = [2.0, -0.5, 3.0, 0.0][:len(vsub)]
    st = Stacks(layout)
    q, rnnz, got = product(px, st, x, int64_view(vsub, LIST_VIEW[layout]), f64(vcof))
    want = model_inner(x, vsub, vcof)
    assert rnnz == len(want) and got == (sum(len(t.code or ()) for t in want), rnnz)
    assert read_terms(st, q, rnnz) == want
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


@pytest.mark.parametrize("code", [False, True])
def test_dense_positions_beyond_int32(px, code):
    # X's ptr segment moved to 2^31 - 2 on a lazily mapped w-stack: ptr_base + v is formed in 64 bits
    x = keyed_record((4,), None, code)
    st = Stacks()
    q, rnnz, got = product(px, st, x, i64([0, 3]), f64([2.0, -0.5]), ptr_past=True)
    want = model_inner(x, [0, 3], [2.0, -0.5])
    assert rnnz == len(want) and got == (sum(len(t.code or ()) for t in want), rnnz)
    assert read_terms(st, q, rnnz) == want


def test_dense_element_position_in_64_bits(px):
    # element 2^31 + 1 of a dense record whose ptr base is -2^31: ptr entries 1 and 2
    wi32 = i32([9, 0, 2])
    wi64 = i64([4, 5])
    wf64 = f64([1.5, -2.0])
    v = i64([2 ** 31 + 1])
    args = dict(hassp=0, nelem=0, ptr_base=-2 ** 31, sp_base=0, vsub=v, wi32=wi32, wi64=wi64, wf64=wf64)
    assert call(px, 433, args, rnnz=1) == 3
    ri64, rf64 = np.zeros(2, dtype=np.int64), np.zeros(2)
    got = call(px, 434, args, {n: 0 for n in ("cconst_base", "code_base", "code_pos", "codeptr_base", "cof_base",
                                              "term_pos", "nidxs_base", "rcconst_base", "rcode_base",
                                              "rcodeptr_base", "rcof_base", "hascode", "rnidxs_base")},
               vcof=f64([2.0]), ri32=None, ri64=ri64, rf64=rf64)
    assert got == (0, 2)
    assert ri64.tolist() == [4, 5] and rf64.tolist() == [3.0, -4.0]
