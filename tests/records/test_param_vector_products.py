"""Inner and element-wise products of records with sparse parameter vectors."""
import numpy as np
import pytest

from support.param_products import (Bench, ParamMatrix, assert_records_equal, call, expected_record, flat, int_params,
                                    operand, random_params, ref_elementwise, ref_inner, reserve, result,
                                    run_vector_product, segments, sizes, variables)
from support.records import OP_CONST, OP_MUL, OP_PARAM, SENT_F64, Record, Term, random_record

LAYOUTS = [dict(step=1, fmt="q"), dict(step=2, fmt="q"), dict(step=1, fmt="l")]


def run_checked(px, bench, e, pm, elementwise):
    """`run_vector_product`, checked against the model: the counts, the record written and nothing written outside it.
    Returns (result record, fill return, model counts)."""
    counts, res, out = run_vector_product(px, bench, e, pm, elementwise)
    model = ref_elementwise(e, pm) if elementwise else ref_inner(e, pm)
    natoms, nelem, nnz = sizes(e, model)
    assert counts == ((natoms, nelem, nnz) if elementwise else (natoms, nnz))
    got = bench.r.get(res)
    assert got.shape == (e.shape if elementwise else ())
    assert_records_equal(got, expected_record(e, model, got.shape, sparse=elementwise))
    assert bench.r.untouched_outside(segments(res))
    return got, out, (natoms, nelem, nnz)


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("code", [False, True])
@pytest.mark.parametrize("elementwise", [False, True])
def test_random_against_numpy(px, layout, sparse, code, elementwise):
    rng = np.random.default_rng([sparse, code, elementwise, layout["step"]])
    params = int_params(rng)
    for _ in range(4):
        shape = (int(rng.integers(1, 5)), int(rng.integers(1, 5)))
        e = random_record(rng, shape, sparse=sparse, code=code, nparams=len(params))
        pm = random_params(rng, (int(np.prod(shape)),), nparams=len(params))
        bench = Bench(**layout)
        got, out, (natoms, nelem, nnz) = run_checked(px, bench, e, pm, elementwise)
        # Values: p.E sums p[k] E[k] over positions, p*E scales each position.
        idx = variables(e)
        ev = flat(e, idx, params)
        pv = pm.dense((ev.shape[0],), params)
        rv = flat(got, idx, params)
        np.testing.assert_array_equal(rv, pv[:, None] * ev if elementwise else (pv @ ev)[None, :])
        # Returned positions (and, for a sparse E, cursors where the walk stopped).
        if not sparse:
            assert out == (natoms, nnz)
        elif elementwise:
            code_pos, i, elem_pos, term_pos, j = out
            assert (code_pos, elem_pos, term_pos) == (natoms, nelem, nnz)
            assert i == e.nelem or j == pm.pnnz
        else:
            code_pos, i, term_pos, j = out
            assert (code_pos, term_pos) == (natoms, nnz)
            assert i == e.nelem or j == pm.pnnz


def test_worked_example_sparse(px):
    # E stores linear indexes 1, 4, 6 with one term each; p has entries at 4 and 5.
    e = Record((8,), [[Term(3, 2.0)], [Term(5, 7.0)], [Term(9, -1.0)]], sp=[1, 4, 6])
    pm = ParamMatrix([4, 5], [7, 9])
    bench = Bench()
    counts, res, out = run_vector_product(px, bench, e, pm, elementwise=False)
    assert counts == (3, 1)
    got = bench.r.get(res)
    assert [(t.nidx, t.cof) for t in got.elems[0]] == [(5, 0.0)]
    assert got.elems[0][0].code == [(OP_CONST, 7.0), (OP_PARAM, 7.0), (OP_MUL, SENT_F64)]
    bench = Bench()
    counts, res, out = run_vector_product(px, bench, e, pm, elementwise=True)
    assert counts == (3, 1, 1)
    got = bench.r.get(res)
    assert got.sp == [4] and [t.nidx for t in got.elems[0]] == [5]


def test_code_operand_program(px):
    # A term with atoms a1 a2 becomes (const cof) a1 a2 (add) (param p) (mul).
    own = [(OP_PARAM, 1.0), (OP_CONST, 3.0)]
    e = Record((2,), [[Term(4, 1.5, own)], [Term(6, 2.0, [(OP_CONST, 0.0)])]])
    pm = ParamMatrix([0], [2])
    bench = Bench()
    counts, res, out = run_vector_product(px, bench, e, pm, elementwise=False)
    assert counts == (6, 1)
    got = bench.r.get(res)
    assert got.elems[0][0].code == [(OP_CONST, 1.5)] + own + [(3, SENT_F64), (OP_PARAM, 2.0), (OP_MUL, SENT_F64)]


def test_empty_parameter_vector_changes_nothing(px):
    # pnnz = 0: totals come back unchanged, the dense element-wise count sets rnelem to 0,
    # and the fills return their positions with every array absent.
    e = Record((3,), [[Term(1, 1.0)]] * 3, sp=[0, 1, 2])
    bench = Bench()
    pe = bench.w.put(e)
    ops = operand(pe)
    par = dict(xsp_base=0, xpar_base=0, pnnz=0)
    assert call(px, 341, bench, ops, par, rncodeatom=5, rnnz=6) == (5, 6)
    assert call(px, 345, bench, ops, par, rncodeatom=5, rnelem=7, rnnz=6) == (5, 7, 6)
    assert call(px, 345, bench, ops, par, hassp=0, rncodeatom=5, rnelem=7, rnnz=6) == (5, 0, 6)
    none = {k: None for k in ("rf64", "ri32", "ri64", "wf64", "wi32", "wi64", "xi32", "xi64")}
    bases = dict(rcconst_base=0, rcode_base=0, rcodeptr_base=0, rcof_base=0, rnidxs_base=0, rptr_base=0, rsp_base=0)
    pos = dict(code_pos=4, term_pos=3, elem_pos=2, i=0, j=0)
    assert call(px, 343, None, ops, par, bases, pos, none) == (4, 0, 3, 0)
    assert call(px, 344, None, ops, par, bases, pos, none) == (4, 3)
    assert call(px, 348, None, ops, par, bases, pos, none) == (4, 0, 2, 3, 0)
    assert call(px, 349, None, ops, par, bases, pos, none) == (4, 3)


def test_sparse_operand_without_elements(px):
    bench = Bench()
    pm = ParamMatrix([0, 2], [1, 1]).put(bench.x)
    ops = dict(ptr_base=0, sp_base=0, codeptr_base=0, ncodeatom=0, nelem=0, hassp=1)
    assert call(px, 345, None, ops, pm.args(), rncodeatom=1, rnelem=2, rnnz=3, wi32=None, wi64=None,
                xi64=bench.x.i64) == (1, 2, 3)


def test_dense_count_sets_elements_sparse_count_adds(px):
    e = Record((4,), [[Term(1, 1.0)], [], [Term(2, 1.0), Term(3, 1.0)], []])
    bench = Bench()
    pe = bench.w.put(e)
    pm = ParamMatrix([0, 2, 3], [0, 1, 2]).put(bench.x)
    assert call(px, 345, bench, operand(pe), pm.args(), rncodeatom=0, rnelem=5, rnnz=0) == (9, 3, 3)
    es = Record((4,), e.elems, sp=[0, 1, 2, 3])
    bench = Bench()
    pe = bench.w.put(es)
    pm.put(bench.x)
    assert call(px, 345, bench, operand(pe), pm.args(), rncodeatom=0, rnelem=5, rnnz=0) == (9, 8, 3)


def test_repeated_key_matched_once_sparse_picked_per_entry_dense(px):
    pm = ParamMatrix([1, 1], [3, 4])
    sparse = Record((3,), [[Term(7, 1.0)], [Term(8, 2.0)]], sp=[0, 1])
    dense = Record((3,), [[Term(6, 1.0)], [Term(8, 2.0)], []])
    for e, want in ((sparse, [3.0]), (dense, [3.0, 4.0])):
        bench = Bench()
        _, res, _ = run_vector_product(px, bench, e, pm, elementwise=False)
        got = bench.r.get(res)
        assert [t.code[-2][1] for t in got.elems[0]] == want


def test_matched_element_without_terms_gives_empty_element(px):
    e = Record((5,), [[Term(1, 1.0)], [], [Term(2, 3.0)]], sp=[0, 2, 4])
    pm = ParamMatrix([2, 4], [0, 1])
    bench = Bench()
    counts, res, out = run_vector_product(px, bench, e, pm, elementwise=True)
    assert counts == (3, 2, 1)
    got = bench.r.get(res)
    assert got.sp == [2, 4] and [len(x) for x in got.elems] == [0, 1]


def test_sparse_fill_resumes_from_returned_cursors(px):
    rng = np.random.default_rng(7)
    e = random_record(rng, (6, 5), sparse=True, density=0.6, code=True)
    pm = random_params(rng, (30,), density=0.6)
    whole = Bench()
    _, res_whole, _ = run_vector_product(px, whole, e, pm, elementwise=True)
    # The same fill in two calls: the first stops after half the parameter entries.
    bench = Bench()
    pe = bench.w.put(e)
    pm.put(bench.x)
    ops = operand(pe)
    natoms, nelem, nnz = call(px, 345, bench, ops, pm.args(), rncodeatom=0, rnelem=0, rnnz=0)
    res = reserve(bench.r, e.shape, nelem, nnz, natoms)
    half = dict(pm.args(), pnnz=pm.pnnz // 2)
    first = call(px, 348, bench, ops, half, result(res), code_pos=0, term_pos=0, elem_pos=0, i=0, j=0)
    a, i, el, t, j = first
    second = call(px, 348, bench, ops, pm.args(), result(res), code_pos=a, term_pos=t, elem_pos=el, i=i, j=j)
    assert second[0] == natoms and second[2] == nelem and second[3] == nnz
    assert_records_equal(bench.r.get(res), whole.r.get(res_whole))


def test_dense_elementwise_fill_numbers_elements_from_zero(px):
    """The dense element-wise fill takes no element position: entry k of the vector
    gives result element k (sp[k], ptr[k+1]), while terms and atoms continue from the
    positions passed in."""
    e = Record((3,), [[Term(4, 1.0)], [], [Term(6, 2.0), Term(7, 3.0)]])
    pm = ParamMatrix([2, 0, 1], [5, 6, 7])
    bench = Bench()
    pe = bench.w.put(e)
    pm.put(bench.x)
    res = reserve(bench.r, (3,), 3, 6, 20, preset=False)
    out = call(px, 349, bench, operand(pe), pm.args(), result(res), code_pos=10, term_pos=3)
    r = bench.r
    assert out == (19, 6)
    assert list(r.i64[res.sp_base:res.sp_base + 3]) == [2, 0, 1]
    assert list(r.i32[res.ptr_base + 1:res.ptr_base + 4]) == [5, 6, 6]
    assert list(r.i64[res.nidxs_base + 3:res.nidxs_base + 6]) == [6, 7, 4]
    assert list(r.i32[res.codeptr_base + 4:res.codeptr_base + 7]) == [13, 16, 19]
    assert list(r.i32[res.code_base + 10:res.code_base + 19]) == [OP_CONST, OP_PARAM, OP_MUL] * 3
    assert [r.f64[res.cconst_base + 10 + 3 * k + d] for k in range(3) for d in (0, 1)] == \
        [2.0, 5.0, 3.0, 5.0, 1.0, 6.0]
    assert r.untouched_outside({
        "i32": [(res.shape_base, 1), (res.ptr_base + 1, 3), (res.codeptr_base + 4, 3), (res.code_base + 10, 9)],
        "i64": [(res.sp_base, 3), (res.nidxs_base + 3, 3)],
        "f64": [(res.cof_base + 3, 3), (res.cconst_base + 10, 9)]})


# ---------------------------------------------------------------------------
# Keys beyond the int32 range
# ---------------------------------------------------------------------------

# (E's sp, the vector's keys): linear indexes of a sparse E of shape (2^20, 2^20, 4) past 2^31, and keys that
# equal others in their low 32 bits, which must not match them.
BIG_KEY_CASES = {
    "low-bits-equal-no-match": ([2**32 + 5], [5]),
    "low-bits-equal-other-element": ([5, 2**32 + 5], [2**32 + 5]),
    "around-2^31": ([2**31 - 1, 2**31, 2**31 + 1, 2**40], [2**31, 2**31 + 1, 2**33, 2**40]),
    "same-low-bits-ladder": ([3, 2**32 + 3, 2**33 + 3], [2**32 + 3, 2**33 + 3, 2**34 + 3]),
}


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("code", [False, True])
@pytest.mark.parametrize("elementwise", [False, True])
@pytest.mark.parametrize("case", sorted(BIG_KEY_CASES))
def test_keys_beyond_int32(px, layout, code, elementwise, case):
    sp, keys = BIG_KEY_CASES[case]
    prog = [(OP_PARAM, 1.0)] if code else None
    e = Record((2**20, 2**20, 4), [[Term(-(2**40) + k, 1.0 + k, prog), Term(2**33 + k, -2.0, prog)]
                                   for k in range(len(sp))], sp=sp)
    pm = ParamMatrix(keys, [7 + k for k in range(len(keys))])
    _, out, _ = run_checked(px, Bench(**layout), e, pm, elementwise)
    cursors = (out[1], out[4]) if elementwise else (out[1], out[3])
    assert cursors[0] == e.nelem or cursors[1] == pm.pnnz
