"""Helpers for the tests of term sorting and of the parameter products.

`call` runs an entry point from named values: its positional order is listed
in ARGS, arrays default to the stacks of a `Bench` (wi32 -> w.i32, ...), and
every scalar must be given.  `ParamMatrix` places a sparse parameter operand
on the x-stack, `reserve` reserves a result record on the r-stack, and the
`ref_*` functions are plain models of the products: each returns the result
elements as (linear index, [(E element, parameter index), ...]).
`expected_record` expands such a model into the record the fill must write,
term programs included.
"""
from dataclasses import dataclass

import numpy as np

from support.records import (OP_ADD, OP_CONST, OP_MUL, OP_PARAM, SENT_F64, Placed, Record, Stack, Term,
                             tensor)

ARGS = {
    323: "cconst_base code_base cof_base hascode nnz xpar_base codeptr_base rcconst_base rcode_base rcodeptr_base rf64 ri32 rnelem wf64 wi32 xi32",
    324: "cconst_base code_base cof_base ncodeatom nidxs_base nnz paramidx ptr_base codeptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 rhassp ri32 ri64 rncodeatom rnd rnelem rnidxs_base rnnz rptr_base rshape_base rsp_base shape_base sp_base wf64 wi32 wi64",
    329: "codeptr_base ecols xperm_base ncodeatom nelem pcols pnnz xsp_base ptr_base rncodeatom rnelem rnnz sp_base wi32 wi64 xi32 xi64",
    330: "cconst_base code_base codeptr_base cof_base ecols xperm_base ncodeatom nelem nidxs_base nout pcols xpar_base pnnz xsp_base ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnelem rnidxs_base rnnz rptr_base rshape_base rsp_base sp_base wf64 wi32 wi64 xi32 xi64",
    331: "codeptr_base ecols ncodeatom pcols pnnz xsp_base ptr_base rncodeatom rnelem rnnz wi32 xi64",
    332: "cconst_base code_base codeptr_base cof_base ecols ncodeatom nidxs_base nout pcols xpar_base pnnz xsp_base ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rncodeatom rnidxs_base rptr_base rshape_base rsp_base wf64 wi32 wi64 xi32 xi64",
    337: "codeptr_base ecols i j ncodeatom nelem pcols pnnz xperm_base xsp_base ptr_base rncodeatom rnelem rnnz sp_base wi32 wi64 xi32 xi64",
    338: "cconst_base code_base code_pos codeptr_base cof_base ecols elem_pos i j ncodeatom nelem nidxs_base term_pos pcols xpar_base pnnz xperm_base xsp_base ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base sp_base wf64 wi32 wi64 xi32 xi64",
    339: "codeptr_base ecols j ncodeatom pcols pnnz xperm_base xsp_base ptr_base rncodeatom rnelem rnnz wi32 xi32 xi64",
    340: "cconst_base code_base code_pos codeptr_base cof_base ecols elem_pos j ncodeatom nidxs_base term_pos pcols xpar_base pnnz xperm_base xsp_base ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base wf64 wi32 wi64 xi32 xi64",
    341: "codeptr_base hassp ncodeatom nelem pnnz xsp_base ptr_base rncodeatom rnnz sp_base wi32 wi64 xi64",
    343: "cconst_base code_base code_pos codeptr_base cof_base i ncodeatom nelem nidxs_base term_pos j xpar_base pnnz xsp_base ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base sp_base wf64 wi32 wi64 xi32 xi64",
    344: "cconst_base code_base code_pos codeptr_base cof_base ncodeatom nidxs_base term_pos xpar_base pnnz xsp_base ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base wf64 wi32 wi64 xi32 xi64",
    345: "codeptr_base hassp ncodeatom nelem pnnz xsp_base ptr_base rncodeatom rnelem rnnz sp_base wi32 wi64 xi64",
    348: "cconst_base code_base code_pos codeptr_base cof_base i elem_pos ncodeatom nelem nidxs_base term_pos j xpar_base pnnz xsp_base ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base sp_base wf64 wi32 wi64 xi32 xi64",
    349: "cconst_base code_base code_pos codeptr_base cof_base ncodeatom nidxs_base term_pos xpar_base pnnz xsp_base ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base wf64 wi32 wi64 xi32 xi64",
    354: "codeptr_base ebatch ecols ncodeatom pcols pnnz xperm_base xsp_base ptr_base rncodeatom rnelem rnnz wi32 xi32 xi64",
    355: "codeptr_base ecols ncodeatom nelem pcols pnnz xperm_base xsp_base ptr_base rncodeatom rnelem rnnz sp_base wi32 wi64 xi32 xi64",
    356: "cconst_base code_base code_pos codeptr_base cof_base ebatch ecols elem_pos hassp ncodeatom nelem nidxs_base term_pos pcols xpar_base pnnz xperm_base xsp_base ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base sp_base wf64 wi32 wi64 xi32 xi64",
    357: "cconst_base code_base code_pos codeptr_base cof_base ecols pcols ptr_base kshared ncodeatom nidxs_base term_pos prow xpar_base ecol rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base wf64 wi32 wi64 xi32",
    358: "codeptr_base ecols ncodeatom pcols pnnz ptr_base rncodeatom rnelem rnnz wi32 xi64 xsp_base",
    359: "rcof_base rf64 rnnz",
    360: "cconst_base code_base code_pos codeptr_base cof_base ecols elem_pos j ncodeatom nidxs_base term_pos pcols xpar_base pnnz ptr_base rcconst_base rcode_base rcodeptr_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base wf64 wi32 wi64 xi32 xi64 xsp_base",
    361: "nelem shape_base sp_base wi32 wi64 xi32 xperm_base xptr_base",
    362: "codeptr_base ecols ncodeatom nelem pcols pnnz ptr_base rncodeatom rnelem rnnz sp_base wi32 wi64 xi32 xi64 xperm_base xsp_base",
    364: "rcof_base rf64 rnnz",
    365: "cconst_base code_base code_pos codeptr_base cof_base ecols elem_pos ncodeatom nelem nidxs_base term_pos pcols xpar_base pnnz j ptr_base rcconst_base rcode_base rcodeptr_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base sp_base wf64 wi32 wi64 xi32 xi64 xperm_base xsp_base",
    377: "acc nelem ptr_base wi32",
    378: "nelem nidxs_base xperm_base ptr_base wi32 wi64 xscr_base xi32",
    379: "nelem nidxs_base nnz perm_base perm2_base ptr_base wi32 wi64",
    380: "flag nelem nidxs_base ptr_base wi32 wi64",
    381: "cconst_base code_base codeptr_base cof_base flag ncodeatom nnz wf64 wi32",
    382: "cconst_base code_base codeptr_base cof_base hassp ncodeatom nd nelem nidxs_base nnz ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rshape_base rsp_base shape_base sp_base wf64 wi32 wi64",
    383: "cof_base ncodeatom nelem nidxs_base xperm_base ptr_base rncodeatom rnnz wf64 wi32 wi64 xi32",
    386: "cconst_base code_base code_pos codeptr_base cof_base ncodeatom nelem nidxs_base term_pos xperm_base ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rncodeatom rnidxs_base rptr_base wf64 wi32 wi64 xi32",
}
ARGS = {n: s.split() for n, s in ARGS.items()}
STACK_ARRAYS = {f"{s}{k}" for s in "wxr" for k in ("i32", "i64", "f64")}


class Bench:
    """The three work stacks of one test: w (operands), x (parameters, orders), r (results)."""

    def __init__(self, size=4096, step=1, fmt="q"):
        self.w = Stack(size, step, fmt)
        self.x = Stack(size, step, fmt)
        self.r = Stack(size, step, fmt)

    def array(self, name):
        stack = {"w": self.w, "x": self.x, "r": self.r}[name[0]]
        return {"i32": stack.i32, "i64": stack.i64, "f64": stack.f64}[name[1:]]


def call(px, n, bench, *dicts, **values):
    """Run _c_closure_<n> with the named values (later dicts and keywords win)."""
    return call_with(ARGS, px, n, bench, *dicts, **values)


def call_with(table, px, n, bench, *dicts, **values):
    """`call` over another table of argument names; a stack array not named
    comes from `bench` (a Bench: w, x and r stacks)."""
    named = {}
    for d in dicts:
        named.update(d)
    named.update(values)
    args = []
    for name in table[n]:
        if name in named:
            args.append(named[name])
        elif name in STACK_ARRAYS and bench is not None:
            args.append(bench.array(name))
        else:
            raise KeyError(f"_c_closure_{n}: no value for {name}")
    return getattr(px, f"_c_closure_{n}")(*args)


def operand(p: Placed):
    """The operand scalars of a placed record, by their argument names."""
    return dict(shape_base=p.shape_base, ptr_base=p.ptr_base, sp_base=p.sp_base, nidxs_base=p.nidxs_base,
                cof_base=p.cof_base, codeptr_base=p.codeptr_base, code_base=p.code_base,
                cconst_base=p.cconst_base, nd=p.nd, nelem=p.nelem, nnz=p.nnz, ncodeatom=p.ncodeatom,
                hassp=p.hassp)


def result(p: Placed):
    """The result bases of a reserved record, by their argument names."""
    return dict(rshape_base=p.shape_base, rptr_base=p.ptr_base, rsp_base=p.sp_base, rnidxs_base=p.nidxs_base,
                rcof_base=p.cof_base, rcodeptr_base=p.codeptr_base, rcode_base=p.code_base,
                rcconst_base=p.cconst_base)


def reserve(stack: Stack, shape, nelem, nnz, ncodeatom, sparse=True, preset=True):
    """Reserve a result record's segments; preset ptr[0] and codeptr[0] to 0 and write the shape."""
    nd = len(shape)
    p = Placed(shape_base=stack.alloc("i32", nd), ptr_base=stack.alloc("i32", nelem + 1),
               sp_base=stack.alloc("i64", nelem) if sparse else 0, nidxs_base=stack.alloc("i64", nnz),
               cof_base=stack.alloc("f64", nnz), codeptr_base=stack.alloc("i32", nnz + 1),
               code_base=stack.alloc("i32", ncodeatom), cconst_base=stack.alloc("f64", ncodeatom),
               nd=nd, nelem=nelem, nnz=nnz, ncodeatom=ncodeatom, hassp=int(sparse))
    stack.i32[p.shape_base:p.shape_base + nd] = shape
    if preset:
        stack.i32[p.ptr_base] = 0
        stack.i32[p.codeptr_base] = 0
    return p


def segments(p: Placed):
    """Every segment of a reserved record, in the form Stack.untouched_outside takes."""
    return {"i32": [(p.shape_base, p.nd), (p.ptr_base, p.nelem + 1), (p.codeptr_base, p.nnz + 1),
                    (p.code_base, p.ncodeatom)],
            "i64": [(p.sp_base, p.nelem if p.hassp else 0), (p.nidxs_base, p.nnz)],
            "f64": [(p.cof_base, p.nnz), (p.cconst_base, p.ncodeatom)]}


@dataclass
class ParamMatrix:
    """A sparse parameter operand on the x-stack: keys (row-major linear indexes) and parameter indexes."""
    keys: list
    pars: list
    xsp_base: int = 0
    xpar_base: int = 0
    xperm_base: int = 0

    @property
    def pnnz(self):
        return len(self.keys)

    def put(self, x: Stack, cols=None):
        """Place keys and parameter indexes; with `cols`, also the column order (stable by key % cols)."""
        self.xsp_base = x.alloc("i64", self.pnnz)
        self.xpar_base = x.alloc("i32", self.pnnz)
        x.i64[self.xsp_base:self.xsp_base + self.pnnz] = self.keys
        x.i32[self.xpar_base:self.xpar_base + self.pnnz] = self.pars
        if cols is not None:
            self.xperm_base = put_perm(x, column_order(self.keys, cols))
        return self

    def args(self):
        return dict(xsp_base=self.xsp_base, xpar_base=self.xpar_base, xperm_base=self.xperm_base, pnnz=self.pnnz)

    def dense(self, shape, params):
        """The matrix (or vector) of parameter values."""
        out = np.zeros(int(np.prod(shape)))
        for k, p in zip(self.keys, self.pars):
            out[k] += params[p]
        return out.reshape(shape)


def column_order(keys, cols):
    """Positions grouped by ascending column (key % cols), stable within a column."""
    keys = np.asarray(keys, dtype=np.int64)
    return [int(v) for v in np.argsort(keys % cols, kind="stable")] if len(keys) else []


def put_perm(x: Stack, perm):
    base = x.alloc("i32", len(perm))
    x.i32[base:base + len(perm)] = perm
    return base


def random_params(rng, shape, density=0.5, nparams=5):
    """A random sparse parameter matrix: ascending keys, random parameter indexes."""
    size = int(np.prod(shape))
    keys = [int(k) for k in np.flatnonzero(rng.random(size) < density)]
    return ParamMatrix(keys, [int(rng.integers(0, nparams)) for _ in keys])


def int_params(rng, n=5):
    """Integer-valued parameter values, so products compare exactly."""
    return [float(v) for v in rng.integers(-4, 5, size=n)]


# ---------------------------------------------------------------------------
# The term program and result records
# ---------------------------------------------------------------------------

def product_program(term: Term, p, hascode):
    """Atoms of operand term times parameter p; None marks an operand slot the fill leaves alone."""
    atoms = [(OP_CONST, term.cof)]
    if hascode:
        atoms += list(term.code) + [(OP_ADD, None)]
    return atoms + [(OP_PARAM, float(p)), (OP_MUL, None)]


def expected_record(e: Record, model, shape, cof=0.0, sparse=True):
    """The record a fill writes for `model` [(key, [(element, param), ...]), ...]."""
    hascode = e.ncodeatom > 0
    elems, sp = [], []
    for key, pairs in model:
        terms = []
        for el, p in pairs:
            for t in e.elems[el]:
                terms.append(Term(t.nidx, cof, product_program(t, p, hascode)))
        elems.append(terms)
        sp.append(key)
    return Record(tuple(shape), elems, sp if sparse else None)


def sizes(e: Record, model):
    """(atoms, elements, terms) a count pass reserves for `model`."""
    hascode = e.ncodeatom > 0
    natoms = nterms = 0
    for _, pairs in model:
        for el, _p in pairs:
            for t in e.elems[el]:
                nterms += 1
                natoms += 4 + len(t.code) if hascode else 3
    return natoms, len(model), nterms


def assert_records_equal(got: Record, want: Record):
    """Same elements, keys, variables, cofs and atoms; None operands must have stayed sentinels."""
    assert got.sp == want.sp
    assert len(got.elems) == len(want.elems)
    for g, w in zip(got.elems, want.elems):
        assert [t.nidx for t in g] == [t.nidx for t in w]
        assert [t.cof for t in g] == [t.cof for t in w]
        for tg, tw in zip(g, w):
            assert (tg.code is None) == (tw.code is None)
            if tg.code is None:
                continue
            assert len(tg.code) == len(tw.code)
            for (og, vg), (ow, vw) in zip(tg.code, tw.code):
                assert og == ow
                assert vg == (SENT_F64 if vw is None else vw)


def variables(*recs):
    """The sorted native indexes used by some records."""
    return sorted({t.nidx for r in recs for e in r.elems for t in e})


def flat(rec: Record, index, params, shape=None):
    """Dense coefficients as a (positions, variables) matrix, at parameter values `params`."""
    size = int(np.prod(rec.shape if shape is None else shape, dtype=np.int64))
    return tensor(rec, index=index, params=params).reshape(size, len(index))


def snapshot(bench, which="wx"):
    return {s: [a.copy() for a in getattr(bench, s).arrays()] for s in which}


def unchanged(bench, snap):
    return all(a.tobytes() == b.tobytes() for s, arrs in snap.items() for a, b in zip(getattr(bench, s).arrays(), arrs))


# ---------------------------------------------------------------------------
# Plain models of the products
# ---------------------------------------------------------------------------

def elements_by_position(e: Record, cols):
    """{(row, column): element} of a record seen as a matrix with `cols` columns."""
    return {divmod(e.linear(i), cols): i for i in range(e.nelem)}


def ref_inner(e: Record, pm: ParamMatrix):
    """p.E: one element holding the product terms of every matched element."""
    return [(0, ref_matches(e, pm))]


def ref_matches(e: Record, pm: ParamMatrix):
    if e.sp is None:
        return list(zip(pm.keys, pm.pars))
    pos = {k: i for i, k in enumerate(e.sp)}
    return [(pos[k], p) for k, p in zip(pm.keys, pm.pars) if k in pos]


def ref_elementwise(e: Record, pm: ParamMatrix):
    """p*E: one element per matched element, keyed by the common linear index."""
    if e.sp is None:
        return [(k, [(k, p)]) for k, p in zip(pm.keys, pm.pars)]
    return [(e.sp[el], [(el, p)]) for el, p in ref_matches(e, pm)]


def ref_right(e: Record, pm: ParamMatrix, ecols, pcols, ebatch=None):
    """E.P: element (r, c) holds E(r, k) times P(k, c) for every k, ascending."""
    pmap = {divmod(k, pcols): p for k, p in zip(pm.keys, pm.pars)}
    pcolumns = sorted({c for _, c in pmap})
    if e.sp is None:
        out = []
        for b in range(ebatch):
            for c in pcolumns:
                ks = sorted(k for (k, cc) in pmap if cc == c)
                out.append((b * pcols + c, [(b * ecols + k, pmap[(k, c)]) for k in ks]))
        return out
    emap = elements_by_position(e, ecols)
    out = []
    for r in sorted({r for r, _ in emap}):
        for c in pcolumns:
            ks = sorted(k for (rr, k) in emap if rr == r and (k, c) in pmap)
            if ks:
                out.append((r * pcols + c, [(emap[(r, k)], pmap[(k, c)]) for k in ks]))
    return out


def ref_left(e: Record, pm: ParamMatrix, ecols, pcols):
    """P.E: element (r, c) holds E(k, c) times P(r, k) for every k, ascending."""
    pmap = {divmod(k, pcols): p for k, p in zip(pm.keys, pm.pars)}
    prows = sorted({r for r, _ in pmap})
    out = []
    if e.sp is None:
        for r in prows:
            ks = sorted(k for (rr, k) in pmap if rr == r)
            for c in range(ecols):
                out.append((r * ecols + c, [(k * ecols + c, pmap[(r, k)]) for k in ks]))
        return out
    emap = elements_by_position(e, ecols)
    ecolumns = sorted({c for _, c in emap})
    for r in prows:
        for c in ecolumns:
            ks = sorted(k for (rr, k) in pmap if rr == r and (k, c) in emap)
            if ks:
                out.append((r * ecols + c, [(emap[(k, c)], pmap[(r, k)]) for k in ks]))
    return out


def ref_diag_left(e: Record, pm: ParamMatrix, ecols, pcols):
    """diag(P.E): element r holds P(r, k) times E(k, r) for every k, ascending."""
    pmap = {divmod(k, pcols): p for k, p in zip(pm.keys, pm.pars)}
    prows = sorted({r for r, _ in pmap})
    out = []
    if e.sp is None:
        for r in prows:
            ks = sorted(k for (rr, k) in pmap if rr == r)
            out.append((r, [(k * ecols + r, pmap[(r, k)]) for k in ks]))
        return out
    emap = elements_by_position(e, ecols)
    for r in prows:
        ks = sorted(k for (rr, k) in pmap if rr == r and (k, r) in emap)
        if ks:
            out.append((r, [(emap[(k, r)], pmap[(r, k)]) for k in ks]))
    return out


def ref_diag_right(e: Record, pm: ParamMatrix, ecols, pcols):
    """diag(E.P): element r holds E(r, k) times P(k, r) for every k, ascending."""
    pmap = {divmod(k, pcols): p for k, p in zip(pm.keys, pm.pars)}
    pcolumns = sorted({c for _, c in pmap})
    out = []
    if e.sp is None:
        for c in pcolumns:
            ks = sorted(k for (k, cc) in pmap if cc == c)
            out.append((c, [(c * ecols + k, pmap[(k, c)]) for k in ks]))
        return out
    emap = elements_by_position(e, ecols)
    for r in sorted({r for r, _ in emap}):
        ks = sorted(k for (rr, k) in emap if rr == r and (k, r) in pmap)
        if ks:
            out.append((r, [(emap[(r, k)], pmap[(k, r)]) for k in ks]))
    return out


# ---------------------------------------------------------------------------
# Whole sequences the tests drive
# ---------------------------------------------------------------------------

def run_vector_product(px, bench, e, pm, elementwise):
    """Count, reserve and fill one product with a parameter vector (inner or element-wise) on fresh
    stacks; returns (counts, result placement, fill return)."""
    pe = bench.w.put(e)
    pm.put(bench.x)
    ops, par = operand(pe), pm.args()
    if elementwise:
        counts = call(px, 345, bench, ops, par, rncodeatom=0, rnelem=0, rnnz=0)
        natoms, nelem, nnz = counts
    else:
        counts = call(px, 341, bench, ops, par, rncodeatom=0, rnnz=0)
        (natoms, nnz), nelem = counts, 1
    res = reserve(bench.r, e.shape if elementwise else (), nelem, nnz, natoms, sparse=elementwise)
    snap = snapshot(bench)
    pos = dict(code_pos=0, term_pos=0, elem_pos=0, i=0, j=0)
    n = {(True, True): 348, (True, False): 349, (False, True): 343, (False, False): 344}[elementwise, bool(e.hassp)]
    out = call(px, n, bench, ops, par, result(res), pos)
    assert unchanged(bench, snap)
    if not elementwise:
        bench.r.i32[res.ptr_base + 1] = nnz  # the caller's pointer of the one element
    return counts, res, out


def fill_dense_blocks(px, bench, pe, res, prows, ecols, pcols, xpar):
    """The caller's walk of the dense parameter blocks (_c_closure_357) over (row of P, column of
    E, shared index), closing each result element itself; returns (code_pos, term_pos, elements)."""
    code_pos = term_pos = elem = 0
    for prow in range(prows):
        for ecol in range(ecols):
            for k in range(pcols):
                code_pos, term_pos = call(px, 357, bench, operand(pe), result(res), ecols=ecols, pcols=pcols,
                                          kshared=k, prow=prow, ecol=ecol, xpar_base=xpar, code_pos=code_pos,
                                          term_pos=term_pos)
            bench.r.i32[res.ptr_base + elem + 1] = term_pos
            bench.r.i64[res.sp_base + elem] = prow * ecols + ecol
            elem += 1
    return code_pos, term_pos, elem
