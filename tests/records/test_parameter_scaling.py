"""One parameter times a whole record, and a parameter list times a run of terms."""
import numpy as np
import pytest

from support.param_products import (Bench, assert_records_equal, call, flat, int_params, operand, product_program,
                                    reserve, result, segments, snapshot, unchanged, variables)
from support.records import OP_CONST, OP_MUL, OP_PARAM, SENT_F64, SENT_I32, Record, Term, random_record

LAYOUTS = [dict(step=1, fmt="q"), dict(step=2, fmt="q"), dict(step=1, fmt="l")]


def scale(px, bench, e, paramidx, rncodeatom=None):
    """_c_closure_324 into a fresh reservation: shape, pointers and sparsity come from the operand."""
    pe = bench.w.put(e)
    hascode = e.ncodeatom > 0
    natoms = e.ncodeatom + (4 if hascode else 3) * e.nnz
    res = reserve(bench.r, (SENT_I32,) * e.nd, e.nelem, e.nnz, natoms, sparse=bool(e.hassp), preset=False)
    bench.r.i32[res.shape_base:res.shape_base + e.nd] = SENT_I32
    snap = snapshot(bench)
    out = call(px, 324, bench, operand(pe), result(res), paramidx=paramidx, rhassp=e.hassp,
               rncodeatom=natoms if rncodeatom is None else rncodeatom, rnd=e.nd, rnelem=e.nelem, rnnz=e.nnz)
    assert out is None
    assert unchanged(bench, snap)
    return res


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("code", [False, True])
def test_param_times_record(px, layout, sparse, code):
    rng = np.random.default_rng([sparse, code, layout["step"], 106])
    params = int_params(rng)
    for _ in range(4):
        e = random_record(rng, (int(rng.integers(1, 4)), int(rng.integers(1, 4))), sparse=sparse, code=code,
                          nparams=len(params))
        p = int(rng.integers(0, len(params)))
        bench = Bench(**layout)
        res = scale(px, bench, e, p)
        got = bench.r.get(res)
        hascode = e.ncodeatom > 0
        want = Record(e.shape, [[Term(t.nidx, 0.0, product_program(t, p, hascode)) for t in el] for el in e.elems],
                      e.sp)
        assert got.shape == e.shape
        assert_records_equal(got, want)
        assert bench.r.untouched_outside(segments(res))
        idx = variables(e)
        np.testing.assert_array_equal(flat(got, idx, params), params[p] * flat(e, idx, params))


def test_worked_example_without_code(px):
    e = Record((2,), [[Term(4, 2.0)], [Term(5, 3.0)]])
    bench = Bench()
    res = scale(px, bench, e, 5)
    r = bench.r
    assert list(r.i32[res.code_base:res.code_base + 6]) == [2, 1, 5, 2, 1, 5]
    assert list(r.f64[res.cconst_base:res.cconst_base + 6]) == [2.0, 5.0, SENT_F64, 3.0, 5.0, SENT_F64]
    assert list(r.i32[res.codeptr_base:res.codeptr_base + 3]) == [0, 3, 6]
    assert list(r.f64[res.cof_base:res.cof_base + 2]) == [0.0, 0.0]


def test_term_with_own_code_gets_five_atoms(px):
    e = Record((1,), [[Term(4, 2.5, [(OP_PARAM, 1.0)])]])
    bench = Bench()
    got = bench.r.get(scale(px, bench, e, 3))
    assert got.elems[0][0].code == [(OP_CONST, 2.5), (OP_PARAM, 1.0), (3, SENT_F64), (OP_PARAM, 3.0),
                                    (OP_MUL, SENT_F64)]


def test_codeptr0_only_with_positive_atom_count(px):
    e = Record((2,), [[Term(4, 2.0)], [Term(5, 3.0)]])
    bench = Bench()
    res = scale(px, bench, e, 1, rncodeatom=0)
    assert bench.r.i32[res.codeptr_base] == SENT_I32
    assert list(bench.r.i32[res.codeptr_base + 1:res.codeptr_base + 3]) == [3, 6]


def test_empty_record_copies_one_pointer(px):
    # ri32 and wi32 are required; with no terms the double and int64 arrays may be None.
    bench = Bench()
    pe = bench.w.put(Record((0,), []))
    res = reserve(bench.r, (0,), 0, 0, 0, sparse=False, preset=False)
    call(px, 324, bench, operand(pe), result(res), paramidx=0, rhassp=0, rncodeatom=0, rnd=1, rnelem=0, rnnz=0,
         rf64=None, ri64=None, wf64=None, wi64=None)
    assert bench.r.i32[res.ptr_base] == 0
    with pytest.raises(TypeError):
        call(px, 324, bench, operand(pe), result(res), paramidx=0, rhassp=0, rncodeatom=0, rnd=1, rnelem=0,
             rnnz=0, ri32=None)


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("code", [False, True])
def test_parameter_list_times_terms(px, layout, code):
    rng = np.random.default_rng([code, layout["step"], 323])
    e = random_record(rng, (1,), code=code, maxterms=3)
    while e.nnz == 0:
        e = random_record(rng, (1,), code=code, maxterms=3)
    terms = e.elems[0]
    pars = [4, 0, 2]
    bench = Bench(**layout)
    pe = bench.w.put(e)
    xpar = bench.x.alloc("i32", len(pars))
    bench.x.i32[xpar:xpar + len(pars)] = pars
    hascode = e.ncodeatom > 0
    natoms = len(pars) * sum(4 + len(t.code) if hascode else 3 for t in terms)
    nnz = len(pars) * len(terms)
    res = reserve(bench.r, (len(pars),), len(pars), nnz, natoms, sparse=False)
    snap = snapshot(bench)
    call(px, 323, bench, operand(pe), result(res), hascode=int(hascode), xpar_base=xpar, rnelem=len(pars))
    assert unchanged(bench, snap)
    # Only codeptr[1..] and the code segments are written: the caller completes the record.
    written = {"i32": [(res.codeptr_base, nnz + 1), (res.code_base, natoms), (res.shape_base, 1),
                       (res.ptr_base, 1)], "f64": [(res.cconst_base, natoms)]}
    assert bench.r.untouched_outside(written)
    bench.r.i32[res.ptr_base:res.ptr_base + len(pars) + 1] = [len(terms) * k for k in range(len(pars) + 1)]
    bench.r.i64[res.nidxs_base:res.nidxs_base + nnz] = [t.nidx for t in terms] * len(pars)
    bench.r.f64[res.cof_base:res.cof_base + nnz] = 0.0
    got = bench.r.get(res)
    want = Record((len(pars),), [[Term(t.nidx, 0.0, product_program(t, p, hascode)) for t in terms] for p in pars])
    assert_records_equal(got, want)


def test_parameter_list_worked_example(px):
    e = Record((1,), [[Term(7, 1.5)]])
    bench = Bench()
    pe = bench.w.put(e)
    xpar = bench.x.alloc("i32", 2)
    bench.x.i32[xpar:xpar + 2] = [8, 9]
    res = reserve(bench.r, (2,), 2, 2, 6, sparse=False)
    call(px, 323, bench, operand(pe), result(res), hascode=0, xpar_base=xpar, rnelem=2)
    assert list(bench.r.i32[res.codeptr_base:res.codeptr_base + 3]) == [0, 3, 6]
    assert list(bench.r.i32[res.code_base:res.code_base + 6]) == [2, 1, 5, 2, 1, 5]
    assert [bench.r.f64[res.cconst_base + k] for k in (0, 1, 3, 4)] == [1.5, 8.0, 1.5, 9.0]
    # Nothing to do: every array may be None.
    none = {k: None for k in ("rf64", "ri32", "wf64", "wi32", "xi32")}
    call(px, 323, None, operand(pe), result(res), none, hascode=0, xpar_base=0, rnelem=0)
    call(px, 323, None, operand(pe), result(res), none, hascode=0, xpar_base=0, rnelem=3, nnz=0)


@pytest.mark.parametrize("paramidx", [2**31 - 1, -2**31, 0])
def test_parameter_index_converted_without_range_check(px, paramidx):
    e = Record((1,), [[Term(4, 2.0)]])
    bench = Bench()
    got = bench.r.get(scale(px, bench, e, paramidx))
    assert got.elems[0][0].code[1] == (OP_PARAM, float(paramidx))


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("code", [False, True])
def test_param_times_record_keys_beyond_int32(px, layout, code):
    """Native indexes and linear indexes past 2^31 are copied whole, 2^32 + 5 not as the 5 of its low bits."""
    prog = [(OP_PARAM, 2.0)] if code else None
    nidxs = [2**40, -(2**40), ~(2**33), 2**32 + 5, 2**31, -(2**31) - 1]
    e = Record((2**20, 2**20, 4), [[Term(nidxs[2 * k], 1.5, prog), Term(nidxs[2 * k + 1], -1.0, prog)]
                                   for k in range(3)], sp=[5, 2**32 + 5, 2**40])
    bench = Bench(**layout)
    res = scale(px, bench, e, 3)
    got = bench.r.get(res)
    want = Record(e.shape, [[Term(t.nidx, 0.0, product_program(t, 3, code)) for t in el] for el in e.elems], e.sp)
    assert got.shape == e.shape
    assert_records_equal(got, want)
    assert [t.nidx for el in got.elems for t in el] == nidxs
    assert bench.r.untouched_outside(segments(res))
