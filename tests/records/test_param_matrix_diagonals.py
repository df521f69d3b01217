"""Diagonals of parameter-matrix products, diag(P.E) and diag(E.P)."""
import numpy as np
import pytest

from support.param_products import (Bench, ParamMatrix, assert_records_equal, call, column_order,
                                    expected_record, flat, int_params, operand, put_perm, random_params,
                                    ref_diag_left, ref_diag_right, reserve, result, segments, sizes, snapshot,
                                    unchanged, variables)
from support.records import SENT_I32, Record, Term, random_record

LAYOUTS = [dict(step=1, fmt="q"), dict(step=2, fmt="q"), dict(step=1, fmt="l")]


def run_left(px, bench, e, pm, ecols, pcols, nout):
    """diag(P.E): the fill writes ptr[0], codeptr[0] and the shape itself."""
    pe = bench.w.put(e)
    pm.put(bench.x)
    ops = dict(operand(pe), ecols=ecols, pcols=pcols, nout=nout)
    if e.hassp:
        ops["xperm_base"] = put_perm(bench.x, column_order(e.sp, ecols))
    par = dict(pm.args(), xperm_base=ops.get("xperm_base", 0))
    counts = call(px, 329 if e.hassp else 331, bench, ops, par, rncodeatom=0, rnelem=0, rnnz=0)
    natoms, nelem, nnz = counts
    res = reserve(bench.r, (SENT_I32,), nelem, nnz, natoms, preset=False)
    bench.r.i32[res.shape_base] = SENT_I32
    snap = snapshot(bench)
    out = call(px, 330 if e.hassp else 332, bench, ops, par, result(res), rncodeatom=natoms, rnelem=nelem,
               rnnz=nnz)
    assert out is None
    assert unchanged(bench, snap)
    if e.hassp and nelem == 0:
        # An empty result: not even the shape is written.
        assert bench.r.untouched_outside({})
        bench.r.i32[res.shape_base] = nout
        bench.r.i32[res.ptr_base] = 0
    return counts, res


def run_right(px, bench, e, pm, ecols, pcols, nout):
    """diag(E.P): P in column order; the caller presets ptr[0], codeptr[0] and writes the shape."""
    pe = bench.w.put(e)
    pm.put(bench.x, cols=pcols)
    ops = dict(operand(pe), ecols=ecols, pcols=pcols)
    cur = dict(i=0, j=0)
    counts = call(px, 337 if e.hassp else 339, bench, ops, pm.args(), cur, rncodeatom=0, rnelem=0, rnnz=0)
    natoms, nelem, nnz = counts[-3:]
    if e.hassp:
        assert counts[0] == e.nelem or counts[1] == pm.pnnz
    else:
        assert counts[0] == pm.pnnz
    res = reserve(bench.r, (nout,), nelem, nnz, natoms)
    snap = snapshot(bench)
    out = call(px, 338 if e.hassp else 340, bench, ops, pm.args(), result(res), cur, code_pos=0, elem_pos=0,
               term_pos=0)
    assert unchanged(bench, snap)
    if e.hassp:
        assert out == (natoms, nelem, counts[0], counts[1], nnz)
    else:
        assert out == (natoms, nelem, pm.pnnz, nnz)
    return counts[-3:], res


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("code", [False, True])
@pytest.mark.parametrize("side", ["left", "right"])
def test_random_against_numpy(px, layout, sparse, code, side):
    rng = np.random.default_rng([sparse, code, side == "left", layout["step"], 112])
    params = int_params(rng)
    for _ in range(5):
        n, m = (int(v) for v in rng.integers(1, 5, size=2))
        if side == "left":   # P is n x m, E is m x n
            e = random_record(rng, (m, n), sparse=sparse, code=code, nparams=len(params))
            pm = random_params(rng, (n, m), nparams=len(params))
            bench = Bench(**layout)
            counts, res = run_left(px, bench, e, pm, n, m, n)
            model = ref_diag_left(e, pm, n, m)
        else:                # E is n x m, P is m x n
            e = random_record(rng, (n, m), sparse=sparse, code=code, nparams=len(params))
            pm = random_params(rng, (m, n), nparams=len(params))
            bench = Bench(**layout)
            counts, res = run_right(px, bench, e, pm, m, n, n)
            model = ref_diag_right(e, pm, m, n)
        assert counts == sizes(e, model)
        got = bench.r.get(res)
        assert got.shape == (n,)
        assert_records_equal(got, expected_record(e, model, (n,)))
        assert bench.r.untouched_outside(segments(res))
        idx = variables(e)
        ev = flat(e, idx, params).reshape(e.shape + (len(idx),))
        if side == "left":
            prod = np.einsum("rk,kcv->rcv", pm.dense((n, m), params), ev)
        else:
            prod = np.einsum("rkv,kc->rcv", ev, pm.dense((m, n), params))
        want = np.stack([prod[r, r] for r in range(n)])
        np.testing.assert_array_equal(flat(got, idx, params), want)


def full_product_diagonal(px, e, pm, side, n, m):
    """The diagonal elements of the full product, written by the product kernels."""
    bench = Bench()
    pe = bench.w.put(e)
    if side == "right":   # E (n x m) . P (m x n)
        pm.put(bench.x, cols=n)
        ops = dict(operand(pe), ecols=m, pcols=n, ebatch=n)
        natoms, nelem, nnz = call(px, 355 if e.hassp else 354, bench, ops, pm.args(), rncodeatom=0, rnelem=0,
                                  rnnz=0)
        res = reserve(bench.r, (n, n), nelem, nnz, natoms)
        call(px, 356, bench, ops, pm.args(), result(res), code_pos=0, elem_pos=0, term_pos=0)
    else:                 # P (n x m) . E (m x n)
        pm.put(bench.x)
        ops = dict(operand(pe), ecols=n, pcols=m)
        par = dict(pm.args())
        if e.hassp:
            par["xperm_base"] = put_perm(bench.x, column_order(e.sp, n))
        natoms, nelem, nnz = call(px, 362 if e.hassp else 358, bench, ops, par, rncodeatom=0, rnelem=0, rnnz=0)
        res = reserve(bench.r, (n, n), nelem, nnz, natoms)
        call(px, 359, bench, result(res), rnnz=nnz)
        call(px, 365 if e.hassp else 360, bench, ops, par, result(res), code_pos=0, elem_pos=0, term_pos=0, j=0)
    rec = bench.r.get(res)
    keep = [k for k, key in enumerate(rec.sp) if key % (n + 1) == 0]
    return Record((n,), [rec.elems[k] for k in keep], sp=[rec.sp[k] // (n + 1) for k in keep])


@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("side", ["left", "right"])
def test_diagonal_equals_full_product_diagonal(px, sparse, side):
    rng = np.random.default_rng([sparse, side == "left", 7])
    for _ in range(4):
        n, m = 4, 3
        e = random_record(rng, (m, n) if side == "left" else (n, m), sparse=sparse, code=True, density=0.7)
        pm = random_params(rng, (n, m) if side == "left" else (m, n), density=0.6)
        bench = Bench()
        if side == "left":
            _, res = run_left(px, bench, e, pm, n, m, n)
        else:
            _, res = run_right(px, bench, e, pm, m, n, n)
        assert_records_equal(bench.r.get(res), full_product_diagonal(px, e, pm, side, n, m))


def test_worked_example_left_sparse(px):
    # P(0, 1), P(1, 0) and a sparse E storing only E(1, 0): diag(P.E) has r = 0 only.
    e = Record((2, 2), [[Term(3, 2.0), Term(3, 5.0)]], sp=[1 * 2 + 0])
    pm = ParamMatrix([0 * 2 + 1, 1 * 2 + 0], [6, 7])
    bench = Bench()
    counts, res = run_left(px, bench, e, pm, 2, 2, 2)
    assert counts == (6, 1, 2)
    got = bench.r.get(res)
    assert got.sp == [0] and got.shape == (2,)
    assert [(t.nidx, t.code[0][1], t.code[1][1]) for t in got.elems[0]] == [(3, 2.0, 6.0), (3, 5.0, 6.0)]


def test_left_dense_every_row_of_p_gives_an_element(px):
    # Rows 0 and 2 of P have entries, row 1 none; row 2 names only empty elements.
    e = Record((2, 3), [[Term(1, 1.0)], [], [], [Term(4, 1.0)], [], []])
    pm = ParamMatrix([0 * 2 + 0, 0 * 2 + 1, 2 * 2 + 1], [0, 1, 2])
    bench = Bench()
    counts, res = run_left(px, bench, e, pm, 3, 2, 3)
    got = bench.r.get(res)
    assert got.sp == [0, 2] and [len(x) for x in got.elems] == [2, 0]


def test_left_fill_heads(px):
    e = Record((2, 2), [[Term(1, 1.0)]] * 4)
    none = {k: None for k in ("rf64", "ri64", "wf64", "wi32", "wi64", "xi32", "xi64")}
    # Sparse E with rnelem = 0: nothing is written, not even the shape.
    bench = Bench()
    pe = bench.w.put(e)
    ops = dict(operand(pe), ecols=2, pcols=2, nout=9, xperm_base=0, xpar_base=0, xsp_base=0, pnnz=0)
    res = reserve(bench.r, (0,), 1, 1, 1, preset=False)
    snap = snapshot(bench, "r")
    call(px, 330, bench, ops, result(res), none, rncodeatom=4, rnelem=0, rnnz=4)
    assert unchanged(bench, snap)
    # With rnelem > 0 and no terms: ptr[0] and the shape, not codeptr[0].
    call(px, 330, bench, ops, result(res), none, rncodeatom=4, rnelem=1, rnnz=0)
    assert bench.r.untouched_outside({"i32": [(res.ptr_base, 1), (res.shape_base, 1)]})
    assert bench.r.i32[res.ptr_base] == 0 and bench.r.i32[res.shape_base] == 9
    # Dense E always writes ptr[0] and the shape; codeptr[0] when rncodeatom > 0.
    bench = Bench()
    res = reserve(bench.r, (0,), 1, 1, 1, preset=False)
    call(px, 332, bench, ops, result(res), none, rncodeatom=0)
    assert bench.r.untouched_outside({"i32": [(res.ptr_base, 1), (res.shape_base, 1)]})
    call(px, 332, bench, ops, result(res), none, rncodeatom=1)
    assert bench.r.i32[res.codeptr_base] == 0


def test_right_sparse_cursors_and_empty_operands(px):
    e = Record((3, 3), [[Term(1, 1.0)], [Term(2, 1.0)]], sp=[0 * 3 + 1, 2 * 3 + 0])
    pm = ParamMatrix([1 * 3 + 0], [4])   # P(1, 0): meets E(0, 1) at r = 0
    bench = Bench()
    pe = bench.w.put(e)
    pm.put(bench.x, cols=3)
    ops = dict(operand(pe), ecols=3, pcols=3)
    i, j, a, el, t = call(px, 337, bench, ops, pm.args(), i=0, j=0, rncodeatom=0, rnelem=0, rnnz=0)
    assert (a, el, t) == (3, 1, 1) and (i, j) == (1, 1)
    # pnnz = 0: totals unchanged, cursors unchanged.
    assert call(px, 337, bench, ops, dict(pm.args(), pnnz=0), i=0, j=0, rncodeatom=5, rnelem=6,
                rnnz=7) == (0, 0, 5, 6, 7)
    assert call(px, 339, bench, ops, dict(pm.args(), pnnz=0), j=0, rncodeatom=5, rnelem=6, rnnz=7) == (0, 5, 6, 7)
    assert call(px, 329, bench, ops, dict(pm.args(), pnnz=0, nelem=2), rncodeatom=5, rnelem=6,
                rnnz=7) == (5, 6, 7)


def test_shapes_beyond_int32_positions(px):
    # Square 50000 x 50000 operands: linear indexes and row bounds pass 2^31.
    n = 50_000
    sp = [0 * n + 0, 46_341 * n + 46_341, 49_999 * n + 3, 49_999 * n + 49_999]
    e = Record((n, n), [[Term(k + 1, 1.0)] for k in range(4)], sp=sp)
    pm = ParamMatrix([0, 3 * n + 49_999, 46_341 * n + 46_341, 49_999 * n + 49_999], [1, 2, 3, 4])
    for side in ("left", "right"):
        bench = Bench()
        counts, res = (run_left(px, bench, e, pm, n, n, n) if side == "left"
                       else run_right(px, bench, e, pm, n, n, n))
        model = (ref_diag_left if side == "left" else ref_diag_right)(e, pm, n, n)
        assert counts == sizes(e, model)
        got = bench.r.get(res)
        assert_records_equal(got, expected_record(e, model, (n,)))
        assert got.sp == ([0, 3, 46_341, 49_999] if side == "left" else [0, 46_341, 49_999])


# ---------------------------------------------------------------------------
# Keys beyond the int32 range
# ---------------------------------------------------------------------------

KS = [5, 715_827_882, 1_431_655_767, 1_999_999_999]   # 3k passes 2^31 and reaches 2^32 + 5
LONG = 2_000_000_000                                 # the long side of a 3 x LONG or LONG x 3 operand


def terms(q):
    return [Term(2**40 + q, 1.0 + q), Term(-(2**33) - q, -2.0)]


def left_sparse():
    """diag(P.E), P 3 x LONG (row 1 straddles 2^31), E LONG x 3 sparse with keys 3k + r up to 2^32 + 5
    and beyond, and an element at 5, equal to 2^32 + 5 in its low 32 bits."""
    pk = [(r, k) for r in range(3) for k in KS if (r, k) != (0, KS[1])]
    ek = sorted([(k, r) for r in range(3) for k in KS if (k, r) != (KS[3], 1)] + [(1, 2)])
    e = Record((LONG, 3), [terms(q) for q in range(len(ek))], sp=[k * 3 + r for k, r in ek])
    assert 5 in e.sp and 2**32 + 5 in e.sp
    return "left", e, ParamMatrix([r * LONG + k for r, k in pk], list(range(len(pk)))), 3, LONG, 3


def left_dense():
    """diag(P.E), P 3 x (2^31 - 1) with keys up to 2^32 + 5 (5 in its low 32 bits, also a key), E dense 8 x 3."""
    pcols = 2**31 - 1
    e = Record((8, 3), [terms(q) if q % 4 else [] for q in range(24)])
    keys = [r * pcols + k for r in range(3) for k in (0, 1, 5, 7)]
    assert keys[4:6] == [2**31 - 1, 2**31] and keys[-1] == 2**32 + 5
    return "left", e, ParamMatrix(keys, list(range(len(keys)))), 3, pcols, 3


def right_sparse():
    """diag(E.P), E 3 x LONG sparse (row 1 straddles 2^31, row 2 reaches past 2^32), P LONG x 3 with keys
    3k + c up to 2^32 + 5 and beyond."""
    ek = [(r, k) for r in range(3) for k in KS if (r, k) != (2, KS[0])]
    pk = sorted([(k, c) for c in range(3) for k in KS if (k, c) != (KS[2], 1)] + [(1, 2)])
    e = Record((3, LONG), [terms(q) for q in range(len(ek))], sp=[r * LONG + k for r, k in ek])
    return "right", e, ParamMatrix([k * 3 + c for k, c in pk], list(range(len(pk)))), LONG, 3, 3


def right_dense():
    """diag(E.P), E dense 8 x 3, P 3 x (2^31 - 1) whose columns hold keys up to 2^32 + 5."""
    pcols = 2**31 - 1
    e = Record((8, 3), [terms(q) if q % 5 else [] for q in range(24)])
    keys = sorted(k * pcols + c for k in range(3) for c in (0, 1, 5, 7))
    assert keys[-1] == 2**32 + 5
    return "right", e, ParamMatrix(keys, list(range(len(keys)))), 3, pcols, 8


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("case", [left_sparse, left_dense, right_sparse, right_dense],
                         ids=["left-sparse", "left-dense", "right-sparse", "right-dense"])
def test_keys_beyond_int32(px, layout, case):
    side, e, pm, ecols, pcols, nout = case()
    assert max(pm.keys) > 2**32
    bench = Bench(**layout)
    runner, ref = (run_left, ref_diag_left) if side == "left" else (run_right, ref_diag_right)
    counts, res = runner(px, bench, e, pm, ecols, pcols, nout)
    model = ref(e, pm, ecols, pcols)
    assert len(model) >= 2 and any(len(pairs) >= 2 for _, pairs in model)
    assert counts == sizes(e, model)
    got = bench.r.get(res)
    assert got.shape == (nout,)
    assert_records_equal(got, expected_record(e, model, (nout,)))
    assert bench.r.untouched_outside(segments(res))
