"""Leaf records of variables, shapes and parameters."""
import numpy as np
import pytest

from support.arrays import f64, i32, i64, strided
from support.records import (OP_PARAM, STACK_IDS, STACK_LAYOUTS, Placed, Record, Stack, Term, eval_code,
                             segments, tensor)


@pytest.fixture(params=STACK_LAYOUTS, ids=STACK_IDS)
def stack(request):
    return Stack(size=512, **request.param)


# ---------------------------------------------------------------------------
# Shape and sparsity pushes

# The three shape pushes as (nd, ri32, input, base).
SHAPE_PUSH = {
    139: lambda px, nd, ri32, shape, base: px._c_closure_139(nd, ri32, shape, base),
    401: lambda px, nd, ri32, shape, base: px._c_closure_401(nd, ri32, shape, base),
    388: lambda px, nd, ri32, shape, base: px._c_closure_388(nd, ri32, base, shape),
}


@pytest.mark.parametrize("n", sorted(SHAPE_PUSH))
def test_shape_push(px, stack, n):
    base = stack.alloc("i32", 3)
    shape = strided(i32([4, 2**31 - 1, 0]), step=2)
    assert SHAPE_PUSH[n](px, 3, stack.i32, shape, base) is None
    assert list(stack.i32[base:base + 3]) == [4, 2**31 - 1, 0]
    assert stack.untouched_outside({"i32": [(base, 3)]})


@pytest.mark.parametrize("n", sorted(SHAPE_PUSH))
@pytest.mark.parametrize("nd", [0, -1])
def test_shape_push_of_no_axes_takes_none(px, n, nd):
    assert SHAPE_PUSH[n](px, nd, None, None, 5) is None


def test_shape_push_refuses_read_only_destination(px):
    ro = i32([0, 0, 0])
    ro.setflags(write=False)
    with pytest.raises(ValueError, match="'ri32'"):
        px._c_closure_139(1, ro, i32([2]), 0)


@pytest.mark.parametrize("hassp", [0, 1, -3])
def test_sparsity_push(px, stack, hassp):
    base = stack.alloc("i64", 3)
    pattern = i64([1, 2**31, 2**40 + 5], fmt="l")
    px._c_closure_389(hassp, 3, stack.i64, base, pattern)
    if hassp:
        assert list(stack.i64[base:base + 3]) == [1, 2**31, 2**40 + 5]
        assert stack.untouched_outside({"i64": [(base, 3)]})
    else:
        assert stack.untouched_outside({})


def test_sparsity_push_without_pattern_takes_none(px):
    px._c_closure_389(0, 5, None, 0, None)
    px._c_closure_389(1, 0, None, 0, None)


# ---------------------------------------------------------------------------
# Variable push (_c_closure_140)

def push_variable(px, stack, nativeidxs, sparsity=None, hassp=None, shape=(3,)):
    nnz = len(nativeidxs)
    hassp = int(sparsity is not None) if hassp is None else hassp
    p = stack.reserve(nd=len(shape), nelem=nnz, nnz=nnz, hassp=int(sparsity is not None))
    px._c_closure_139(len(shape), stack.i32, i32(shape), p.shape_base)
    px._c_closure_140(p.cof_base, hassp, nativeidxs, p.nidxs_base, nnz, p.ptr_base, stack.f64, stack.i32,
                      stack.i64, p.sp_base, sparsity)
    return p


def test_variable_push_sparse(px, stack):
    p = push_variable(px, stack, i64([7, -3, 2**31 + 4]), sparsity=i64([0, 2, 3], fmt="l"), shape=(4,))
    assert stack.get(p) == Record((4,), [[Term(7, 1.0)], [Term(-3, 1.0)], [Term(2**31 + 4, 1.0)]], [0, 2, 3])
    assert stack.untouched_outside(segments(p))


@pytest.mark.parametrize("fmt", ["q", "l"])
def test_variable_push_keys_beyond_int32(px, stack, fmt):
    """Native and linear indexes past 2^31 are copied whole: 2^32 + 5 stays apart from 5."""
    nidxs, sp = [-(2**40), ~(2**33), 2**32 + 5, 2**31], [5, 2**31, 2**32 + 5, 2**40]
    p = push_variable(px, stack, strided(i64(nidxs, fmt), step=2), sparsity=strided(i64(sp, fmt), step=3),
                      shape=(2**20, 2**20, 4))
    assert stack.get(p) == Record((2**20, 2**20, 4), [[Term(v, 1.0)] for v in nidxs], sp)
    assert stack.untouched_outside(segments(p))


def test_variable_push_dense_leaves_sp_area_alone(px, stack):
    p = push_variable(px, stack, strided(i64([5, 6]), step=3), sparsity=i64([0, 1]), hassp=0, shape=(2,))
    rec = stack.get(Placed(**{**p.__dict__, "hassp": 0}))
    assert rec == Record((2,), [[Term(5, 1.0)], [Term(6, 1.0)]])
    assert stack.untouched_outside(segments(Placed(**{**p.__dict__, "hassp": 0})))


def test_variable_push_of_nothing_writes_pointer_slot_0(px, stack):
    base = stack.alloc("i32", 1)
    px._c_closure_140(0, 1, None, 0, 0, base, None, stack.i32, None, 0, None)
    assert stack.i32[base] == 0
    assert stack.untouched_outside({"i32": [(base, 1)]})


def test_variable_push_random_against_tensor(px, stack):
    rng = np.random.default_rng(7)
    for _ in range(10):
        size = int(rng.integers(1, 30))
        sp = np.flatnonzero(rng.random(size) < 0.6)
        idx = rng.integers(-2**40, 2**40, len(sp))
        p = push_variable(px, stack, i64(idx), sparsity=i64(sp), shape=(size,))
        rec = stack.get(p)
        index = sorted(set(int(v) for v in idx))
        dense = np.zeros((size, len(index)))
        for pos, v in zip(sp, idx):
            dense[pos, index.index(int(v))] += 1.0
        assert np.array_equal(tensor(rec, index), dense)


def test_variable_push_needs_ri32(px):
    with pytest.raises(TypeError):
        px._c_closure_140(0, 0, None, 0, 0, 0, None, None, None, 0, None)


# ---------------------------------------------------------------------------
# Variable body (_c_closure_558) and variable segments in any stack (_c_closure_487)

@pytest.mark.parametrize("nelem,nnz", [(2, 2), (3, 0), (0, 0), (-1, 2)])
def test_variable_body(px, stack, nelem, nnz):
    pb, cb = stack.alloc("i32", max(nelem, 0) + 1), stack.alloc("f64", nnz)
    px._c_closure_558(cb, nelem, nnz, pb, stack.f64 if nnz > 0 else None, stack.i32)
    written = {"f64": [(cb, nnz)]}
    if nelem >= 0:
        assert list(stack.i32[pb:pb + nelem + 1]) == list(range(nelem + 1))
        written["i32"] = [(pb, nelem + 1)]
    assert list(stack.f64[cb:cb + nnz]) == [1.0] * nnz
    assert stack.untouched_outside(written)


def test_variable_segments_in_any_stack(px, stack):
    p = stack.reserve(nd=2, nelem=6, nnz=6)
    px._c_closure_487(p.cof_base, stack.f64, stack.i32, 2, 6, 6, p.ptr_base, p.shape_base, i32([2, 3]))
    stack.i64[p.nidxs_base:p.nidxs_base + 6] = np.arange(10, 16)
    assert stack.get(p) == Record((2, 3), [[Term(10 + e, 1.0)] for e in range(6)])
    assert stack.untouched_outside(segments(p))


def test_variable_segments_of_empty_record(px, stack):
    base = stack.alloc("i32", 1)
    px._c_closure_487(0, None, stack.i32, 0, 0, 0, base, 0, None)
    assert stack.i32[base] == 0 and stack.untouched_outside({"i32": [(base, 1)]})


# ---------------------------------------------------------------------------
# Parameter push (_c_closure_302)

def push_parameter(px, stack, params, shape, sp=None):
    n = len(params)
    p = stack.reserve(nd=len(shape), nelem=n, nnz=n, ncodeatom=n, hassp=int(sp is not None))
    px._c_closure_302(p.hassp, len(shape), n, params, p.cconst_base, p.code_base, p.codeptr_base, p.cof_base,
                      stack.f64, stack.i32, stack.i64, p.nidxs_base, p.ptr_base, p.shape_base, p.sp_base,
                      i32(shape), sp)
    return p


def test_parameter_push_worked_example(px, stack):
    p = push_parameter(px, stack, i32([4, 7]), (2,))
    assert stack.get(p) == Record((2,), [[Term(0, 0.0, [(OP_PARAM, 4.0)])], [Term(0, 0.0, [(OP_PARAM, 7.0)])]])
    assert list(stack.i32[p.codeptr_base:p.codeptr_base + 3]) == [0, 1, 2]
    assert stack.untouched_outside(segments(p))


def test_parameter_push_sparse_values(px, stack):
    rng = np.random.default_rng(3)
    values = rng.standard_normal(50)
    params = rng.integers(0, 50, 6)
    sp = i64([1, 4, 5, 9, 2**31, 2**33 - 1], fmt="l")
    p = push_parameter(px, stack, strided(i32(params)), (8, 2**30), sp=sp)
    rec = stack.get(p)
    assert rec.sp == list(sp)
    got = [eval_code(t.code, values) + t.cof for e in rec.elems for t in e]
    assert got == [values[k] for k in params]
    assert stack.untouched_outside(segments(p))


def test_parameter_index_at_int32_limits(px, stack):
    p = push_parameter(px, stack, i32([2**31 - 1, -2**31]), (2,))
    assert list(stack.f64[p.cconst_base:p.cconst_base + 2]) == [2**31 - 1.0, -2.0**31]


def test_parameter_push_of_nothing_writes_slot_0_and_shape(px, stack):
    sb, pb = stack.alloc("i32", 1), stack.alloc("i32", 1)
    px._c_closure_302(1, 1, 0, None, 0, 0, 0, 0, None, stack.i32, None, 0, pb, sb, 0, i32([0]), None)
    assert stack.i32[pb] == 0 and stack.i32[sb] == 0
    assert stack.untouched_outside({"i32": [(sb, 1), (pb, 1)]})


def test_shape_and_variable_push_make_a_record(px, stack):
    """The usual leaf: shape push plus variable push, read back as the model."""
    rec = Record((2, 2), [[Term(3, 1.0)], [Term(1, 1.0)], [Term(4, 1.0)], [Term(1, 1.0)]])
    p = push_variable(px, stack, i64([3, 1, 4, 1]), shape=(2, 2))
    assert stack.get(p) == rec
    assert stack.untouched_outside(segments(p))
