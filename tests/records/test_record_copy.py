"""Record copy and densify (_c_closure_542): w-stack record to the r-stack, dense."""
import numpy as np
import pytest

from support.arrays import i32
from support.records import (OP_CONST, OP_MUL, OP_PARAM, STACK_IDS, STACK_LAYOUTS, Record, Stack, Term, densify,
                             random_record, segments, tensor)


@pytest.fixture(params=STACK_LAYOUTS, ids=STACK_IDS)
def stacks(request):
    """The operand's w-stack and the result's r-stack, both in one layout."""
    return Stack(size=4096, **request.param), Stack(size=4096, **request.param)


def copy(px, w, r, rec, rnelem=None):
    """Put rec on w, copy it to fresh r segments; return (operand placement, result placement)."""
    p = w.put(rec)
    size = int(np.prod(rec.shape, dtype=np.int64)) if rec.shape else 1
    rnelem = (size if rec.sp is not None else rec.nelem) if rnelem is None else rnelem
    q = r.reserve(nd=rec.nd, nelem=rnelem, nnz=rec.nnz, ncodeatom=rec.ncodeatom)
    px._c_closure_542(p.cconst_base, p.code_base, p.codeptr_base, p.cof_base, p.hassp, p.ncodeatom, p.nd, p.nelem,
                      p.nidxs_base, p.nnz, p.ptr_base, q.cconst_base, q.code_base, q.codeptr_base, q.cof_base, r.f64,
                      r.i32, r.i64, rnelem, q.nidxs_base, q.ptr_base, q.shape_base, p.shape_base, p.sp_base, w.f64,
                      w.i32, w.i64)
    return p, q


def test_densify_worked_example(px, stacks):
    w, r = stacks
    rec = Record((4,), [[Term(1, 1.0), Term(2, 2.0)], [Term(3, 3.0)]], sp=[1, 3])
    _, q = copy(px, w, r, rec)
    assert list(r.i32[q.ptr_base:q.ptr_base + 5]) == [0, 0, 2, 2, 3]
    assert r.get(q) == densify(rec)
    assert r.untouched_outside(segments(q))


def test_densify_of_no_stored_elements_writes_shape_and_pointers_only(px, stacks):
    w, r = stacks
    _, q = copy(px, w, r, Record((3,), [], sp=[]))
    assert list(r.i32[q.ptr_base:q.ptr_base + 4]) == [0, 0, 0, 0]
    assert r.untouched_outside({"i32": [(q.shape_base, 1), (q.ptr_base, 4)]})


def test_dense_copy_keeps_pointer_entries(px, stacks):
    """A dense operand's ptr is copied entry for entry, entry 0 included (here an unusual 5)."""
    w, r = stacks
    p = w.put(Record((2,), [[Term(1, 1.0)], [Term(2, 2.0)]]))
    w.i32[p.ptr_base:p.ptr_base + 3] = [5, 6, 7]
    q = r.reserve(nd=1, nelem=2, nnz=2)
    px._c_closure_542(0, 0, 0, p.cof_base, 0, 0, 1, 2, p.nidxs_base, 2, p.ptr_base, 0, 0, 0, q.cof_base, r.f64,
                      r.i32, r.i64, 2, q.nidxs_base, q.ptr_base, q.shape_base, p.shape_base, 0, w.f64, w.i32, w.i64)
    assert list(r.i32[q.ptr_base:q.ptr_base + 3]) == [5, 6, 7]
    assert r.untouched_outside(segments(q))


def test_code_is_copied_unchanged(px, stacks):
    """codeptr keeps the operand's values (not rebased), code and cconst follow it."""
    w, r = stacks
    rec = Record((2, 2), [[Term(4, 1.0, [(OP_PARAM, 3.0)])],
                          [Term(0, 0.5, [(OP_CONST, 2.0), (OP_PARAM, 1.0), (OP_MUL, 0.0)]), Term(-1, 0.0, [(7, 9.5)])]],
                 sp=[0, 3])
    p, q = copy(px, w, r, rec)
    assert list(r.i32[q.codeptr_base:q.codeptr_base + 4]) == list(w.i32[p.codeptr_base:p.codeptr_base + 4])
    assert r.get(q) == densify(rec)
    assert r.untouched_outside(segments(q))


def test_record_without_code_leaves_code_areas_alone(px, stacks):
    """ncodeatom = 0: even with code bases passed, nothing there is read or written."""
    w, r = stacks
    rec = Record((3,), [[Term(1, 2.0)], [], [Term(2, 3.0)]])
    p = w.put(rec)
    areas = [r.alloc("i32", 4), r.alloc("i32", 4), r.alloc("f64", 4)]
    q = r.reserve(nd=1, nelem=3, nnz=2)
    px._c_closure_542(0, 0, 0, p.cof_base, 0, 0, 1, 3, p.nidxs_base, 2, p.ptr_base, areas[2], areas[1], areas[0],
                      q.cof_base, r.f64, r.i32, r.i64, 3, q.nidxs_base, q.ptr_base, q.shape_base, p.shape_base, 0,
                      w.f64, w.i32, w.i64)
    assert r.get(q) == rec
    assert r.untouched_outside(segments(q))


@pytest.mark.parametrize("sparse", [False, True], ids=["dense", "sparse"])
@pytest.mark.parametrize("code", [False, True], ids=["no-code", "code"])
def test_copy_random_against_dense_scatter(px, stacks, sparse, code):
    rng = np.random.default_rng(21 + 2 * sparse + code)
    for shape in [(5,), (2, 3), (3, 1, 4), (1,)]:
        w, r = (Stack(size=4096, step=s.step, fmt=s.i64.dtype.char) for s in stacks)
        rec = random_record(rng, shape, sparse=sparse, code=code)
        _, q = copy(px, w, r, rec)
        got = r.get(q)
        assert got == densify(rec)
        params = rng.standard_normal(4)
        index = sorted({t.nidx for e in rec.elems for t in e})
        assert np.array_equal(tensor(got, index, params), tensor(rec, index, params))
        assert r.untouched_outside(segments(q))


def test_copy_needs_both_int32_arrays(px):
    with pytest.raises(TypeError):
        px._c_closure_542(*([0] * 15), None, None, None, *([0] * 6), None, i32([0]), None)
    with pytest.raises(TypeError):
        px._c_closure_542(*([0] * 15), None, i32([0]), None, *([0] * 6), None, None, None)


@pytest.mark.parametrize("hassp,nelem,rnelem", [(0, 2, 2), (1, 0, 3)])
def test_copy_without_terms_takes_none_for_the_other_arrays(px, hassp, nelem, rnelem):
    """No terms and no code: only the shape and the pointers are touched."""
    w, r = Stack(size=64), Stack(size=64)
    p = w.put(Record((rnelem,), [[] for _ in range(nelem)], sp=[] if hassp else None))
    q = r.reserve(nd=1, nelem=rnelem)
    px._c_closure_542(0, 0, 0, 0, hassp, 0, 1, nelem, 0, 0, p.ptr_base, 0, 0, 0, 0, None, r.i32, None, rnelem, 0,
                      q.ptr_base, q.shape_base, p.shape_base, 0, None, w.i32, None)
    assert list(r.i32[q.ptr_base:q.ptr_base + rnelem + 1]) == [0] * (rnelem + 1)
    assert r.untouched_outside(segments(q))


@pytest.mark.parametrize("sparse", [False, True])
def test_native_indexes_beyond_int32(px, stacks, sparse):
    """Native indexes past 2^31, positive and negative, are copied whole by the copy and the densify."""
    w, r = stacks
    nidxs = [2**40, -(2**40), ~(2**33), 2**32 + 5, 2**31, -(2**31) - 1]
    elems = [[Term(nidxs[0], 1.0), Term(nidxs[1], 2.0)], [Term(nidxs[2], 3.0)], [],
             [Term(nidxs[3], 4.0), Term(nidxs[4], 5.0), Term(nidxs[5], 6.0)]]
    rec = Record((8,), elems, sp=[0, 2, 5, 7]) if sparse else Record((4,), elems)
    _, q = copy(px, w, r, rec)
    got = r.get(q)
    assert got == densify(rec)
    assert [t.nidx for el in got.elems for t in el] == nidxs
    assert r.untouched_outside(segments(q))
