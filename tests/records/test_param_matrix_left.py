"""A parameter matrix times records, R = P.E: sparse P with dense or sparse E, and dense P blocks."""
from dataclasses import replace

import numpy as np
import pytest

from support.param_products import (Bench, ParamMatrix, assert_records_equal, call, column_order,
                                    expected_record, fill_dense_blocks, flat, int_params, operand, random_params,
                                    ref_left, reserve, result, segments, sizes, snapshot, unchanged, variables)
from support.records import SENT_F64, Record, Term, random_record

LAYOUTS = [dict(step=1, fmt="q"), dict(step=2, fmt="q"), dict(step=1, fmt="l")]


def run(px, bench, e, pm, prows, ecols, pcols, zero_fill=True, j=0):
    """Sparse P: (column order of a sparse E,) count, reserve, zero fill, fill from entry j."""
    pe = bench.w.put(e)
    pm.put(bench.x)
    ops = dict(operand(pe), ecols=ecols, pcols=pcols)
    if e.hassp:
        ops["xperm_base"] = bench.x.alloc("i32", e.nelem)
        xptr = bench.x.alloc("i32", ecols + 1)
        call(px, 361, bench, ops, xptr_base=xptr)
        assert list(bench.x.i32[ops["xperm_base"]:ops["xperm_base"] + e.nelem]) == column_order(e.sp, ecols)
        # The bucket slots end holding each column's end, and nothing else on the x-stack is written.
        cols = [k % ecols for k in e.sp]
        assert list(bench.x.i32[xptr:xptr + ecols + 1]) == [sum(c <= q for c in cols) for q in range(ecols)] + [
            e.nelem]
        assert bench.x.untouched_outside({"i32": [(pm.xpar_base, pm.pnnz), (ops["xperm_base"], e.nelem),
                                                  (xptr, ecols + 1)], "i64": [(pm.xsp_base, pm.pnnz)]})
    par = dict(pm.args(), xperm_base=ops.get("xperm_base", 0))
    counts = call(px, 362 if e.hassp else 358, bench, ops, par, rncodeatom=0, rnelem=0, rnnz=0)
    natoms, nelem, nnz = counts
    res = reserve(bench.r, (prows, ecols), nelem, nnz, natoms)
    if zero_fill:
        assert call(px, 359 if e.hassp else 364, bench, result(res), rnnz=nnz) is None
    snap = snapshot(bench)
    pos = dict(code_pos=0, elem_pos=0, term_pos=0, j=j)
    out = call(px, 365 if e.hassp else 360, bench, ops, par, result(res), pos)
    assert unchanged(bench, snap)
    return counts, res, out


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("code", [False, True])
def test_random_against_numpy(px, layout, sparse, code):
    rng = np.random.default_rng([sparse, code, layout["step"], 32])
    params = int_params(rng)
    for _ in range(5):
        prows, pcols, ecols = (int(v) for v in rng.integers(1, 5, size=3))
        e = random_record(rng, (pcols, ecols), sparse=sparse, code=code, nparams=len(params))
        pm = random_params(rng, (prows, pcols), nparams=len(params))
        bench = Bench(**layout)
        counts, res, out = run(px, bench, e, pm, prows, ecols, pcols)
        model = ref_left(e, pm, ecols, pcols)
        assert counts == sizes(e, model)
        natoms, nelem, nnz = counts
        if sparse:
            assert out == (natoms, nelem, nnz, pm.pnnz)
        else:
            assert out == (natoms, nelem, pm.pnnz, nnz)
        got = bench.r.get(res)
        assert_records_equal(got, expected_record(e, model, (prows, ecols)))
        assert bench.r.untouched_outside(segments(res))
        idx = variables(e)
        ev = flat(e, idx, params).reshape(pcols, ecols, len(idx))
        want = np.einsum("rk,kcv->rcv", pm.dense((prows, pcols), params), ev)
        np.testing.assert_array_equal(flat(got, idx, params).reshape(want.shape), want)


@pytest.mark.parametrize("sparse", [False, True])
def test_fill_leaves_cof_to_the_caller(px, sparse):
    rng = np.random.default_rng(3)
    e = random_record(rng, (3, 2), sparse=sparse, density=0.8, maxterms=2)
    e.elems[0] = [Term(1, 2.0)]
    pm = ParamMatrix([0, 1, 4], [0, 1, 2])
    bench = Bench()
    counts, res, _ = run(px, bench, e, pm, 2, 2, 3, zero_fill=False)
    assert counts[2] > 0
    cof = bench.r.f64[res.cof_base:res.cof_base + res.nnz]
    assert np.all(cof == SENT_F64)


def test_dense_parameter_blocks_match_sparse_parameter_matrix(px):
    # The caller drives _c_closure_357 over (prow, ecol, kshared); with every entry of P
    # present this gives the record of the sparse-P fill, cof written as 0.0 by the block.
    rng = np.random.default_rng(11)
    prows, pcols, ecols = 3, 4, 2
    e = random_record(rng, (pcols, ecols), code=True)
    pars = [int(v) for v in rng.integers(0, 5, size=prows * pcols)]
    full = ParamMatrix(list(range(prows * pcols)), pars)
    ref_bench = Bench()
    _, ref_res, _ = run(px, ref_bench, e, full, prows, ecols, pcols)
    bench = Bench()
    pe = bench.w.put(e)
    xpar = bench.x.alloc("i32", len(pars))
    bench.x.i32[xpar:xpar + len(pars)] = pars
    natoms, nelem, nnz = ref_res.ncodeatom, ref_res.nelem, ref_res.nnz
    res = reserve(bench.r, (prows, ecols), nelem, nnz, natoms)
    code_pos, term_pos, elem = fill_dense_blocks(px, bench, pe, res, prows, ecols, pcols, xpar)
    assert (code_pos, term_pos) == (natoms, nnz)
    assert_records_equal(bench.r.get(res), ref_bench.r.get(ref_res))


def test_dense_block_of_empty_element_reads_no_parameter(px):
    e = Record((1, 2), [[], [Term(3, 1.0)]])
    bench = Bench()
    pe = bench.w.put(e)
    assert call(px, 357, bench, operand(pe), ecols=2, pcols=1, kshared=0, prow=0, ecol=0, xpar_base=0,
                code_pos=5, term_pos=6, rcconst_base=0, rcode_base=0, rcodeptr_base=0, rcof_base=0,
                rnidxs_base=0, rf64=None, ri32=None, ri64=None, xi32=None) == (5, 6)


def test_fill_from_second_row_group(px):
    # P rows 0 and 2; starting at the first entry of row 2 writes row 2's elements only.
    e = Record((3, 2), [[Term(1, 1.0)], [Term(2, 1.0)], [Term(3, 1.0)], [], [Term(5, 1.0)], [Term(6, 1.0)]])
    pm = ParamMatrix([0 * 3 + 0, 0 * 3 + 2, 2 * 3 + 1, 2 * 3 + 2], [0, 1, 2, 3])
    sub = ParamMatrix(pm.keys[2:], pm.pars[2:])
    for sparse in (False, True):
        rec = Record(e.shape, e.elems, sp=list(range(6))) if sparse else e
        bench = Bench()
        _, res_sub, _ = run(px, bench, rec, sub, 3, 2, 3)
        want = bench.r.get(res_sub)
        bench = Bench()
        counts, res, out = run(px, bench, rec, pm, 3, 2, 3, j=2)
        got = bench.r.get(replace(res, nelem=res_sub.nelem, nnz=res_sub.nnz, ncodeatom=res_sub.ncodeatom))
        assert got.sp == want.sp == [4, 5]
        assert_records_equal(got, want)
        assert out[2 if not sparse else 3] == pm.pnnz


def test_empty_parameter_matrix_and_no_columns(px):
    e = Record((2, 2), [[Term(1, 1.0)]] * 4)
    bench = Bench()
    pe = bench.w.put(e)
    ops = dict(operand(pe), ecols=2, pcols=2, xperm_base=0)
    empty = dict(pnnz=0, xsp_base=0, xpar_base=0)
    assert call(px, 358, bench, ops, empty, rncodeatom=3, rnelem=4, rnnz=5) == (3, 4, 5)
    assert call(px, 362, bench, ops, empty, rncodeatom=3, rnelem=4, rnnz=5) == (3, 4, 5)
    res = reserve(bench.r, (2, 2), 0, 0, 0)
    snap = snapshot(bench, "wxr")
    pos = dict(code_pos=1, elem_pos=2, term_pos=3, j=0)
    assert call(px, 360, bench, ops, empty, result(res), pos) == (1, 2, 0, 3)
    assert call(px, 365, bench, ops, empty, result(res), pos) == (1, 2, 3, 0)
    # ecols = 0 with a dense E: nothing counted or written, but j still reaches pnnz.
    pm = ParamMatrix([0, 3], [1, 2]).put(bench.x)
    ops["ecols"] = 0
    assert call(px, 358, bench, ops, pm.args(), rncodeatom=0, rnelem=0, rnnz=0) == (0, 0, 0)
    assert call(px, 360, bench, ops, pm.args(), result(res), pos) == (1, 2, 2, 3)
    snap["x"] = [a.copy() for a in bench.x.arrays()]
    assert unchanged(bench, snap)


def test_row_naming_empty_elements(px):
    # P's row 1 names only E elements without terms.
    pm = ParamMatrix([0 * 2 + 0, 1 * 2 + 1], [1, 2])
    dense = Record((2, 2), [[Term(5, 1.0)], [Term(6, 1.0)], [], []])
    bench = Bench()
    _, res, _ = run(px, bench, dense, pm, 2, 2, 2)
    got = bench.r.get(res)
    assert got.sp == [0, 1, 2, 3] and [len(x) for x in got.elems] == [1, 1, 0, 0]
    sparse = Record((2, 2), [[Term(5, 1.0)], [], [Term(7, 1.0)]], sp=[0, 2, 3])
    bench = Bench()
    _, res, _ = run(px, bench, sparse, pm, 2, 2, 2)
    got = bench.r.get(res)
    # (0, 0) meets E(0, 0); (1, 0) meets the empty E(1, 0); (1, 1) meets E(1, 1).
    assert got.sp == [0, 2, 3] and [len(x) for x in got.elems] == [1, 0, 1]


@pytest.mark.parametrize("layout", LAYOUTS)
def test_column_order_of_sparse_operand(px, layout):
    rng = np.random.default_rng(2)
    bench = Bench(**layout)
    e = random_record(rng, (7, 5), sparse=True, density=0.5, maxterms=0)
    pe = bench.w.put(e)
    xperm, xptr = bench.x.alloc("i32", e.nelem), bench.x.alloc("i32", 6)
    call(px, 361, bench, operand(pe), xperm_base=xperm, xptr_base=xptr)
    assert list(bench.x.i32[xperm:xperm + e.nelem]) == column_order(e.sp, 5)
    cols = np.asarray(e.sp) % 5
    ends = [int(np.sum(cols <= q)) for q in range(5)]
    assert list(bench.x.i32[xptr:xptr + 6]) == ends + [e.nelem]
    assert bench.x.untouched_outside({"i32": [(xperm, e.nelem), (xptr, 6)]})
    # No elements: the ecols + 1 slots are cleared and no permutation entry is written.
    bench = Bench(**layout)
    pe = bench.w.put(Record((3, 4), [], sp=[]))
    call(px, 361, bench, operand(pe), wi64=None, xperm_base=40, xptr_base=10)
    assert list(bench.x.i32[10:15]) == [0] * 5
    assert bench.x.untouched_outside({"i32": [(10, 5)]})


def test_shapes_beyond_int32_positions(px):
    # Rows of P far enough down that the row bound pcols*(r+1) and the result keys pass 2^31.
    pcols, ecols = 1000, 2
    rows = [0, 2_147_482, 2_147_483, 3_000_000]
    keys = [r * pcols + k for r in rows for k in (1, 999)]
    pm = ParamMatrix(keys, list(range(len(keys))))
    elems = [[] for _ in range(pcols * ecols)]
    for k in (1, 999):
        elems[k * ecols] = [Term(k, 1.0)]
        elems[k * ecols + 1] = [Term(k + 1, 2.0), Term(k + 2, 3.0)]
    dense = Record((pcols, ecols), elems)
    bench = Bench()
    counts, res, _ = run(px, bench, dense, pm, rows[-1] + 1, ecols, pcols)
    model = ref_left(dense, pm, ecols, pcols)
    assert counts == sizes(dense, model)
    got = bench.r.get(res)
    assert_records_equal(got, expected_record(dense, model, got.shape))
    assert len(set(got.sp)) == len(got.sp)
    # Sparse E: result keys ecols*r + c beyond 2^31.
    ecols = 3
    sparse = Record((pcols, ecols), [[Term(1, 1.0)], [Term(2, 1.0)], [Term(3, 1.0)]],
                    sp=[1 * ecols + 0, 1 * ecols + 2, 999 * ecols + 2])
    big = [0, 715_827_882, 715_827_883, 1_000_000_000]
    pm = ParamMatrix([r * pcols + k for r in big for k in (1, 999)], list(range(8)))
    bench = Bench()
    counts, res, _ = run(px, bench, sparse, pm, big[-1] + 1, ecols, pcols)
    model = ref_left(sparse, pm, ecols, pcols)
    assert counts == sizes(sparse, model)
    got = bench.r.get(res)
    assert_records_equal(got, expected_record(sparse, model, got.shape))
    assert max(got.sp) > 2**31


@pytest.mark.parametrize("n", [359, 364])
def test_zero_fill(px, n):
    bench = Bench(step=2)
    call(px, n, bench, rcof_base=4, rnnz=3)
    assert list(bench.r.f64[4:7]) == [0.0] * 3
    assert bench.r.untouched_outside({"f64": [(4, 3)]})
    call(px, n, None, rcof_base=0, rnnz=0, rf64=None)
    call(px, n, None, rcof_base=0, rnnz=-2, rf64=None)
    # The fill writes its array: a read-only buffer is refused.
    ro = np.zeros(4)
    ro.flags.writeable = False
    with pytest.raises(ValueError, match="'rf64'"):
        call(px, n, None, rcof_base=0, rnnz=1, rf64=ro)


# ---------------------------------------------------------------------------
# Keys beyond the int32 range
# ---------------------------------------------------------------------------

def big_sparse_case():
    """P (3 x 2*10^9) with a row whose keys straddle 2^31, times a sparse E (2*10^9 x 3) whose linear
    indexes reach 2^31, 2^32 + 5 (equal to 5 in its low 32 bits) and beyond."""
    pcols, ecols = 2_000_000_000, 3
    ek = [(1, 2), (715_827_882, 2), (1_431_655_767, 0), (1_431_655_767, 1), (1_999_999_999, 2)]
    e = Record((pcols, ecols), [[Term(2**40 + k, 1.0 + k), Term(-(2**33) - k, 2.0)] for k in range(len(ek))],
               sp=[k * ecols + c for k, c in ek])
    assert e.sp[:3] == [5, 2**31, 2**32 + 5]
    keys = [r * pcols + k for r in range(3) for k in sorted({k for k, _ in ek})]
    assert keys[4] < 2**31 < keys[5]
    return e, ParamMatrix(keys, list(range(len(keys)))), 3, ecols, pcols


def dense_at_limit_case():
    """A dense E (3 x 5) with P rows so far down that the row bound pcols*(r+1) reaches 2^31 - 2 while the
    result keys ecols*r + c pass 2^31."""
    pcols, ecols = 3, 5
    e = Record((pcols, ecols), [[Term(2**32 + q, 1.0), Term(5 + q, -1.0)] if q % 2 else [] for q in range(15)])
    rows = [0, 715_827_880, 715_827_881]
    assert (rows[-1] + 1) * pcols == 2**31 - 2
    keys = [r * pcols + k for r in rows for k in (0, 2)]
    return e, ParamMatrix(keys, list(range(len(keys)))), rows[-1] + 1, ecols, pcols


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("case", [big_sparse_case, dense_at_limit_case], ids=["sparse", "dense-at-limit"])
def test_keys_beyond_int32(px, layout, case):
    e, pm, prows, ecols, pcols = case()
    bench = Bench(**layout)
    counts, res, out = run(px, bench, e, pm, prows, ecols, pcols)
    model = ref_left(e, pm, ecols, pcols)
    assert counts == sizes(e, model)
    assert out[3 if e.hassp else 2] == pm.pnnz
    got = bench.r.get(res)
    assert_records_equal(got, expected_record(e, model, (prows, ecols)))
    assert bench.r.untouched_outside(segments(res))
    assert max(got.sp) > 2**31 or max(e.sp) > 2**32
