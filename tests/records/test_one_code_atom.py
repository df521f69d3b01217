"""Records whose code is a single atom in all: copies, the form test, the
normalisation and the products with parameters keep it as code."""
from functools import partial

import numpy as np
import pytest

from support.one_atom import ATOM, one_atom
from support.param_products import (Bench, ParamMatrix, assert_records_equal, call, call_with, column_order,
                                    expected_record, fill_dense_blocks, operand, product_program, put_perm,
                                    ref_diag_left, ref_diag_right, ref_elementwise, ref_inner, ref_left, ref_right,
                                    reserve, result, run_vector_product, segments, sizes, snapshot, unchanged)
from support.records import OP_CONST, OP_SUM, SENT_I32, Record, Term, densify

LAYOUTS = [dict(step=1, fmt="q"), dict(step=2, fmt="q"), dict(step=1, fmt="l")]
LAYOUT_IDS = ["plain", "strided", "fmt-l"]
ALONE = pytest.mark.parametrize("alone", [True, False], ids=["alone", "among-plain-terms"])

COPY_ROW = {542: "cconst_base code_base codeptr_base cof_base hassp ncodeatom nd nelem nidxs_base nnz ptr_base "
                 "rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnelem rnidxs_base rptr_base "
                 "rshape_base shape_base sp_base wf64 wi32 wi64".split()}


# ---------------------------------------------------------------------------
# Copies and the product with one parameter
# ---------------------------------------------------------------------------
# Each runner places the record, runs the caller's sequence and returns the
# result's placement and the record it must hold.

def sentinel_shape(bench, e, nelem, nnz, natoms, sparse):
    """A reservation without presets whose shape slots hold sentinels (the kernels write them)."""
    return reserve(bench.r, (SENT_I32,) * e.nd, nelem, nnz, natoms, sparse=sparse, preset=False)


def copy_densify(px, bench, e, pe):
    n = int(np.prod(e.shape)) if e.hassp else e.nelem
    res = sentinel_shape(bench, e, n, e.nnz, e.ncodeatom, False)
    call_with(COPY_ROW, px, 542, bench, operand(pe), result(res), rnelem=n)
    return res, densify(e)


def whole_copy(px, bench, e, pe):
    res = sentinel_shape(bench, e, e.nelem, e.nnz, e.ncodeatom, bool(e.hassp))
    call(px, 382, bench, operand(pe), result(res))
    return res, e


def times_parameter(px, bench, e, pe, p=3, flag=None):
    """The fill takes the result's atom count, or any value of at least 1 (`flag`), for writing codeptr[0]."""
    natoms = e.ncodeatom + 4 * e.nnz
    res = sentinel_shape(bench, e, e.nelem, e.nnz, natoms, bool(e.hassp))
    call(px, 324, bench, operand(pe), result(res), paramidx=p, rhassp=e.hassp,
         rncodeatom=natoms if flag is None else flag, rnd=e.nd, rnelem=e.nelem, rnnz=e.nnz)
    return res, Record(e.shape, [[Term(t.nidx, 0.0, product_program(t, p, True)) for t in el] for el in e.elems],
                       e.sp)


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
@ALONE
@pytest.mark.parametrize("sp", [None, [0, 2, 3, 5]], ids=["dense", "sparse"])
@pytest.mark.parametrize("run", [copy_densify, whole_copy, times_parameter, partial(times_parameter, flag=1)],
                         ids=["copy-densify", "whole-copy", "times-parameter", "times-parameter-flag-one"])
def test_copies_keep_the_one_atom(px, layout, alone, sp, run):
    e = one_atom((2, 3), 2, sp, alone)
    bench = Bench(**layout)
    pe = bench.w.put(e)
    snap = snapshot(bench, "wx")
    res, want = run(px, bench, e, pe)
    assert unchanged(bench, snap)
    got = bench.r.get(res)
    assert got.shape == want.shape
    assert_records_equal(got, want)
    assert bench.r.untouched_outside(segments(res))


# ---------------------------------------------------------------------------
# The coefficient form test
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("terms, want", [
    ([Term(1, 0.0, [ATOM])], True),                     # a zero cof with a parametric program
    ([Term(1, 0.0, [(OP_CONST, 0.0)])], True),
    ([Term(1, 0.0, [(OP_CONST, 2.5)])], False),         # a zero cof with the lone atom (op_const, c != 0)
    ([Term(1, 0.0, []), Term(2, 1.0, [ATOM])], True),   # an empty program beside the atom
    ([Term(1, 1.0, []), Term(2, 0.0, [(OP_CONST, -1.0)])], False),
])
def test_coefficient_test_with_one_atom(px, terms, want):
    bench = Bench()
    pe = bench.w.put(Record((1,), [terms]))
    assert pe.ncodeatom == 1
    assert call(px, 381, bench, operand(pe), flag=1) is want


# ---------------------------------------------------------------------------
# Normalisation: largest count, sort, merge count and fill
# ---------------------------------------------------------------------------

def normalise(px, bench, e):
    pe = bench.w.put(e)
    ops = operand(pe)
    m = call(px, 377, bench, ops, acc=0)
    xperm, xscr = bench.x.alloc("i32", pe.nnz), bench.x.alloc("i32", 2 * m)
    call(px, 378, bench, ops, xperm_base=xperm, xscr_base=xscr)
    natoms, nnz = call(px, 383, bench, ops, xperm_base=xperm, rncodeatom=pe.ncodeatom, rnnz=0)
    res = reserve(bench.r, e.shape, pe.nelem, nnz, natoms, sparse=bool(e.hassp), preset=False)
    if e.hassp:
        bench.r.i64[res.sp_base:res.sp_base + pe.nelem] = e.sp
    assert call(px, 386, bench, ops, result(res), xperm_base=xperm, code_pos=0, term_pos=0,
                rncodeatom=natoms) == (natoms, nnz)
    return res


# Every run is kept, its members' atoms joined with (op_sum, n) for two or more.
MERGED = [[Term(2, 0.0, []), Term(3, 0.0, [ATOM, (OP_SUM, 2.0)])], [Term(1, 2.0, []), Term(5, 0.0, [])]]


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
@pytest.mark.parametrize("e, want", [
    (one_atom((2, 3), 4, alone=True), one_atom((2, 3), 4, alone=True).elems),
    (one_atom((4,), 1, [0, 2, 3], alone=True), one_atom((4,), 1, [0, 2, 3], alone=True).elems),
    (Record((2,), [[Term(3, 1.0, [ATOM]), Term(3, -1.0, []), Term(2, 0.0, [])], [Term(5, 0.0, []), Term(1, 2.0, [])]]),
     MERGED),
    (Record((4,), [[Term(3, 1.0, []), Term(2, 0.0, []), Term(3, -1.0, [ATOM])], [Term(1, 2.0, []), Term(5, 0.0, [])]],
            [0, 3]),
     [[MERGED[0][0], Term(3, 0.0, [ATOM, (OP_SUM, 2.0)])], MERGED[1]]),
], ids=["alone-dense", "alone-sparse", "merged-dense", "merged-sparse"])
def test_normalisation_keeps_the_one_atom(px, layout, e, want):
    bench = Bench(**layout)
    res = normalise(px, bench, e)
    assert_records_equal(bench.r.get(res), Record(e.shape, want, e.sp))
    assert (res.ncodeatom, res.nnz) == (sum(len(t.code) for el in want for t in el), sum(map(len, want)))
    assert bench.r.untouched_outside(segments(res))


# ---------------------------------------------------------------------------
# Products with parameter vectors and matrices
# ---------------------------------------------------------------------------
# Each runner returns the counts, the result's placement and the model
# [(key, [(element, parameter), ...]), ...] with the result's shape.

def vector(px, bench, e, pm, elementwise):
    counts, res, _ = run_vector_product(px, bench, e, pm, elementwise)
    if not elementwise:
        return (counts[0], 1, counts[1]), res, ref_inner(e, pm), ()
    return counts, res, ref_elementwise(e, pm), e.shape


def right(px, bench, e, pm, pcols):
    pe = bench.w.put(e)
    pm.put(bench.x, cols=pcols)
    rows, ecols = e.shape
    ops = dict(operand(pe), ecols=ecols, pcols=pcols, ebatch=rows)
    counts = call(px, 355 if e.hassp else 354, bench, ops, pm.args(), rncodeatom=0, rnelem=0, rnnz=0)
    res = reserve(bench.r, (rows, pcols), counts[1], counts[2], counts[0])
    call(px, 356, bench, ops, pm.args(), result(res), code_pos=0, elem_pos=0, term_pos=0)
    return counts, res, ref_right(e, pm, ecols, pcols, ebatch=rows), (rows, pcols)


def left(px, bench, e, pm, prows):
    """Sparse P: the column order of a sparse E, count, the caller's zero fill of cof, fill."""
    pe = bench.w.put(e)
    pm.put(bench.x)
    pcols, ecols = e.shape
    ops = dict(operand(pe), ecols=ecols, pcols=pcols, xperm_base=0)
    if e.hassp:
        ops["xperm_base"] = bench.x.alloc("i32", e.nelem)
        call(px, 361, bench, ops, xptr_base=bench.x.alloc("i32", ecols + 1))
    par = dict(pm.args(), xperm_base=ops["xperm_base"])
    counts = call(px, 362 if e.hassp else 358, bench, ops, par, rncodeatom=0, rnelem=0, rnnz=0)
    res = reserve(bench.r, (prows, ecols), counts[1], counts[2], counts[0])
    call(px, 359 if e.hassp else 364, bench, result(res), rnnz=counts[2])
    call(px, 365 if e.hassp else 360, bench, ops, par, result(res), code_pos=0, elem_pos=0, term_pos=0, j=0)
    return counts, res, ref_left(e, pm, ecols, pcols), (prows, ecols)


def left_blocks(px, bench, e, pm, prows):
    """Every entry of P present: one dense block per (row of P, column of E, shared index), the caller
    closing each element; sized as the model says."""
    pe = bench.w.put(e)
    pcols, ecols = e.shape
    pars = dict(zip(pm.keys, pm.pars))
    assert sorted(pars) == list(range(prows * pcols))
    xpar = put_perm(bench.x, [pars[k] for k in range(prows * pcols)])
    model = ref_left(e, pm, ecols, pcols)
    counts = sizes(e, model)
    res = reserve(bench.r, (prows, ecols), counts[1], counts[2], counts[0])
    code_pos, term_pos, elem = fill_dense_blocks(px, bench, pe, res, prows, ecols, pcols, xpar)
    return (code_pos, elem, term_pos), res, model, (prows, ecols)


def diag_left(px, bench, e, pm, n):
    """diag(P.E): the fill writes ptr[0], codeptr[0] and the shape itself."""
    pe = bench.w.put(e)
    pm.put(bench.x)
    m = e.shape[0]
    ops = dict(operand(pe), ecols=n, pcols=m, nout=n, xperm_base=0)
    if e.hassp:
        ops["xperm_base"] = put_perm(bench.x, column_order(e.sp, n))
    par = dict(pm.args(), xperm_base=ops["xperm_base"])
    counts = call(px, 329 if e.hassp else 331, bench, ops, par, rncodeatom=0, rnelem=0, rnnz=0)
    res = reserve(bench.r, (SENT_I32,), counts[1], counts[2], counts[0], preset=False)
    call(px, 330 if e.hassp else 332, bench, ops, par, result(res), rncodeatom=counts[0], rnelem=counts[1],
         rnnz=counts[2])
    return counts, res, ref_diag_left(e, pm, n, m), (n,)


def diag_right(px, bench, e, pm, n):
    pe = bench.w.put(e)
    m = e.shape[1]
    pm.put(bench.x, cols=n)
    ops = dict(operand(pe), ecols=m, pcols=n, i=0, j=0)
    counts = call(px, 337 if e.hassp else 339, bench, ops, pm.args(), rncodeatom=0, rnelem=0, rnnz=0)[-3:]
    res = reserve(bench.r, (n,), counts[1], counts[2], counts[0])
    call(px, 338 if e.hassp else 340, bench, ops, pm.args(), result(res), code_pos=0, elem_pos=0, term_pos=0)
    return counts, res, ref_diag_right(e, pm, m, n), (n,)


def full(rows, cols):
    """Every entry of a rows x cols parameter matrix, parameters 0, 1, 2, ... in turn."""
    return ParamMatrix(list(range(rows * cols)), [k % 5 for k in range(rows * cols)])


SP6 = [0, 2, 3, 5]  # of a (2, 3) or a (3, 2) record

# name: (runner, shape of E, its pattern or None, the element with the atom, the parameter operand, argument)
PRODUCTS = {
    "inner-dense": (vector, (2, 3), None, 4, ParamMatrix([0, 4, 5], [1, 2, 3]), dict(elementwise=False)),
    "inner-sparse": (vector, (2, 3), SP6, 2, ParamMatrix([1, 3, 5], [1, 2, 3]), dict(elementwise=False)),
    "elementwise-dense": (vector, (2, 3), None, 1, ParamMatrix([1, 2, 5], [4, 0, 2]), dict(elementwise=True)),
    "elementwise-sparse": (vector, (2, 3), SP6, 3, ParamMatrix([2, 4, 5], [4, 0, 2]), dict(elementwise=True)),
    "right-dense": (right, (2, 3), None, 4, full(3, 2), dict(pcols=2)),
    "right-sparse": (right, (2, 3), SP6, 1, ParamMatrix([0, 3, 4], [1, 2, 3]), dict(pcols=2)),
    "left-dense": (left, (3, 2), None, 3, ParamMatrix([0, 2, 4], [1, 2, 3]), dict(prows=2)),
    "left-sparse": (left, (3, 2), SP6, 2, full(2, 3), dict(prows=2)),
    "left-blocks": (left_blocks, (3, 2), None, 5, full(2, 3), dict(prows=2)),
    "diag-left-dense": (diag_left, (3, 2), None, 4, full(2, 3), dict(n=2)),
    "diag-left-sparse": (diag_left, (3, 2), SP6, 3, full(2, 3), dict(n=2)),
    "diag-right-dense": (diag_right, (2, 3), None, 0, full(3, 2), dict(n=2)),
    "diag-right-sparse": (diag_right, (2, 3), SP6, 0, ParamMatrix([0, 2, 3], [1, 2, 3]), dict(n=2)),
}


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
@ALONE
@pytest.mark.parametrize("name", list(PRODUCTS))
def test_parameter_products_keep_the_one_atom(px, layout, alone, name):
    run, shape, sp, at, pm, kw = PRODUCTS[name]
    e = one_atom(shape, at, sp, alone)
    bench = Bench(**layout)
    counts, res, model, rshape = run(px, bench, e, ParamMatrix(list(pm.keys), list(pm.pars)), **kw)
    assert counts == sizes(e, model) and counts[0] > 3 * counts[2]  # with code: 4 atoms a term and the atom
    got = bench.r.get(res)
    assert got.shape == rshape
    assert_records_equal(got, expected_record(e, model, rshape, sparse=bool(rshape)))
    assert bench.r.untouched_outside(segments(res))
