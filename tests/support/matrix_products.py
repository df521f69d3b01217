"""Helpers for the tests of the products of records and variables with constant matrices.

`call` runs an entry point from named values (positional order in ARGS; stack
arrays default to a `Bench`'s w-, x- and r-stacks).  `Matrix` is a constant
matrix as row-major triplets with its dense form.  The models are plain
Python from the definitions of the products: `product` lists the elements of
a matrix product of two operands given as {(row, column): payload} maps, in
row-major order, each with its pairs in ascending shared index; `expand`
turns such a list into the record a fill writes (terms of the record's
elements scaled by matrix values, code followed by the scale suffix whose
op_mul operand is left unwritten).
"""
from dataclasses import dataclass, replace

import numpy as np

from support import param_products
from support.param_products import call_with
from support.records import OP_CONST, OP_MUL, SENT_F64, Record, Term, tensor
from support.records import segments


ARGS = {
    437: "mcols mnnz msubj xi32 xptr_base xperm_base",
    438: "codeptr_base ecols hassp ndiag mnnz msubi msubj ncodeatom nelem ptr_base rncodeatom rnelem rnnz sp_base wi32 wi64 xi32 xperm_base",
    439: "cconst_base code_base code_pos codeptr_base cof_base ecols elem_pos hassp ndiag mnnz msubi msubj mval ncodeatom nelem nidxs_base term_pos ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base sp_base wf64 wi32 wi64 xi32 xperm_base",
    441: "codeptr_base ecols mpos msubi msubj ncodeatom ptr_base rncodeatom rnelem rnnz wi32",
    442: "cconst_base code_base codeptr_base cof_base ecols ndiag msubi msubj mval ncodeatom nidxs_base ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rncodeatom rnidxs_base rptr_base rshape_base rsp_base wf64 wi32 wi64",
    443: "codeptr_base ecols msubi msubj ncodeatom nelem ptr_base rncodeatom rnelem rnnz sp_base wi32 wi64 xptr_base xperm_base xi32",
    444: "cconst_base code_base code_pos codeptr_base cof_base ecols elem_pos epos mpos msubi msubj mval ncodeatom nelem nidxs_base term_pos ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base sp_base wf64 wi32 wi64 xperm_base xi32",
    451: "cconst_base code_base code_pos codeptr_base cof_base mcols mnnz msubi msubj mval ncodeatom nidxs_base nnz term_pos rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base wf64 wi32 wi64",
    453: "nclear xclear_base xptr_base mcols mnnz xperm_base msubj xi32",
    454: "codeptr_base ecols mnnz xperm_base msubi msubj mval ncodeatom nelem ptr_base rncodeatom rnelem rnnz sp_base wi32 wi64 xi32",
    455: "cconst_base code_base code_pos codeptr_base cof_base ecols elem_pos epos mcols mnnz xperm_base msubi msubj mval ncodeatom nelem nidxs_base term_pos ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base sp_base wf64 wi32 wi64 xi32",
    456: "codeptr_base erows ecols xptr_base mcols xperm_base msubi ncodeatom ptr_base rncodeatom rnnz wi32 xi32",
    457: "cconst_base code_base code_pos codeptr_base cof_base erows ecols xptr_base mcols xperm_base msubi mval nidxs_base term_pos ptr_base rcconst_base rcode_base rcodeptr_base rcof_base elem_pos rf64 ri32 ri64 hascode rnidxs_base rptr_base rsp_base wf64 wi32 wi64 xi32",
    458: "nclear xi32 xclear_base",
    459: "cconst_base code_base code_pos codeptr_base cof_base erows ecols elem_pos mcols mval ncodeatom nelem nidxs_base term_pos ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base sp_base wf64 wi32 wi64 xi32 xptr_base",
    460: "cconst_base code_base code_pos codeptr_base cof_base erows ecols elem_pos mcols mval ncodeatom nidxs_base term_pos ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base wf64 wi32 wi64",
    463: "ecols xperm_base xptr_base nelem sp_base wi64 xi32",
    464: "codeptr_base ecols xperm_base xptr_base mrows msparse mnnz msubi msubj ncodeatom nnz ptr_base rncodeatom rnelem rnnz sp_base wi32 wi64 xi32",
    465: "codeptr_base ecols mrows msparse mnnz msubi msubj ncodeatom nnz ptr_base rncodeatom rnelem rnnz wi32",
    466: "cconst_base code_base codeptr_base cof_base ecols xperm_base xptr_base mnnz msubi msubj mval nidxs_base ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rncodeatom rnidxs_base rptr_base rsp_base sp_base wf64 wi32 wi64 xi32",
    467: "cconst_base code_base code_pos codeptr_base cof_base ecols elem_pos xperm_base xptr_base mrows mcols mval nidxs_base term_pos ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rncodeatom rnidxs_base rptr_base sp_base wf64 wi32 wi64 xi32",
    468: "cconst_base code_base code_pos codeptr_base cof_base ecols elem_pos mend mpos msubi msubj mval nidxs_base term_pos ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rncodeatom rnidxs_base rptr_base rsp_base wf64 wi32 wi64",
    470: "nelem sp_base wi64 nrowruns nd ecols",
    471: "mcof mcols nidxs_base nelem rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base sp_base wi64 ecols",
    472: "mcols mcols2 wptr_base msubj mnnz wperm_base wi32",
    473: "msubj ncolruns mnnz wperm_base wi32",
    474: "elem_pos term_pos mcof mcols msubi msubj nidxs_base mnnz wperm_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base wi32 wi64 erows ecols",
    475: "wrowptr_base wi32 erows",
    476: "nd nelem wrowptr_base sp_base wi32 wi64 erows xshape wrow_base wcol_base",
    477: "mcols wptr_base msubi rnelem rnnz wperm_base wrowptr_base wi32 erows wcol_base",
    478: "mcof mcols wptr_base msubi nidxs_base wperm_base wrowptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base wi32 wi64 erows wcol_base",
    479: "mrows xmptr_base msubi msubj nd nelem xperm_base xptr_base rnelem rnnz xsp_base ecols xi32 xi64 xrow_base xcol_base",
    480: "mnnz msubi rnelem rnnz ecols",
    481: "mcof mrows xmptr_base msubj xsubj_base xperm_base xptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base ecols xi32 xi64 xrow_base",
    482: "mcof mnnz msubi msubj xsubj_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base ecols xi64",
}
ARGS = {n: s.split() for n, s in ARGS.items()}

# Stack layouts the products are checked on: plain, strided, int64 of format "l".
LAYOUTS = [dict(step=1, fmt="q"), dict(step=2, fmt="q"), dict(step=1, fmt="l"), dict(step=3, fmt="l")]


class Bench(param_products.Bench):
    """The three work stacks of one test: w (operands), x (scratch, second operands), r (results)."""

    def __init__(self, size=4096, step=1, fmt="q"):
        super().__init__(size, step, fmt)
        self.step = step

    def snapshot(self, stacks="wxr"):
        return [a.copy() for k in stacks for a in (getattr(self, k)._i32, getattr(self, k)._i64, getattr(self, k)._f64)]

    def unchanged(self, snap, stacks="wxr"):
        return all(np.array_equal(a, b) for a, b in zip(snap, self.snapshot(stacks)))


def call(px, n, bench, *dicts, **values):
    """Run _c_closure_<n> with the named values (later dicts and keywords win)."""
    return call_with(ARGS, px, n, bench, *dicts, **values)


def operand(p):
    """The operand scalars of a placed record, by their argument names."""
    return dict(ptr_base=p.ptr_base, sp_base=p.sp_base, nidxs_base=p.nidxs_base, cof_base=p.cof_base,
                codeptr_base=p.codeptr_base, code_base=p.code_base, cconst_base=p.cconst_base, nelem=p.nelem,
                nnz=p.nnz, ncodeatom=p.ncodeatom, hassp=p.hassp)


def result(p):
    """The result bases of a reserved record, by their argument names."""
    return dict(rshape_base=p.shape_base, rptr_base=p.ptr_base, rsp_base=p.sp_base, rnidxs_base=p.nidxs_base,
                rcof_base=p.cof_base, rcodeptr_base=p.codeptr_base, rcode_base=p.code_base,
                rcconst_base=p.cconst_base)


def reserve(stack, nelem, nnz, ncodeatom=0, sparse=True, preset=True):
    """Reserve a result's segments (no shape); preset ptr[0] (and codeptr[0]) to 0 as a caller does."""
    p = stack.reserve(nd=0, nelem=nelem, nnz=nnz, ncodeatom=ncodeatom, hassp=int(sparse))
    if preset:
        stack.i32[p.ptr_base] = 0
        if ncodeatom:
            stack.i32[p.codeptr_base] = 0
    return p


# The segments a fill may write, for Stack.untouched_outside.
written = segments


def read(stack, p, shape):
    """The result record read back, with its shape (the caller's to write)."""
    return replace(stack.get(p), shape=tuple(shape))


@dataclass
class Matrix:
    """A constant matrix: its triplets (row-major, strictly increasing) and its extents."""
    rows: int
    cols: int
    subi: list
    subj: list
    val: list

    @property
    def nnz(self):
        return len(self.subi)

    def entries(self):
        """{(row, column): (value, entry number)}."""
        return {(i, j): (v, k) for k, (i, j, v) in enumerate(zip(self.subi, self.subj, self.val))}

    def dense(self):
        out = np.zeros((self.rows, self.cols))
        for i, j, v in zip(self.subi, self.subj, self.val):
            out[i, j] = v
        return out

    def arrays(self, step=1):
        """msubi, msubj and the values as arrays (strided views when step > 1)."""
        def view(values, dtype):
            full = np.zeros(max(len(values), 1) * step, dtype=dtype)
            a = full[::step][:len(values)]
            a[:] = values
            return a
        return view(self.subi, np.int32), view(self.subj, np.int32), view(self.val, np.float64)

    def args(self, step=1, values="mval"):
        subi, subj, val = self.arrays(step)
        return {"msubi": subi, "msubj": subj, values: val, "mnnz": self.nnz}

    def dense_values(self, step=1):
        """The row-major dense values, every entry stored (zeros included)."""
        d = self.dense().ravel()
        full = np.zeros(max(len(d), 1) * step)
        a = full[::step][:len(d)]
        a[:] = d
        return a


def cells_matrix(rows, cols, cells):
    """A Matrix from {(row, column): value} given in row-major order."""
    return Matrix(rows, cols, [i for i, _ in cells], [j for _, j in cells], list(cells.values()))


def same_elements(got: Record, want: Record):
    """Whether two records hold the same elements (terms, code) at the same linear indexes, whatever their
    shapes say (a fill writes no shape)."""
    return got.sp == want.sp and got.elems == want.elems


def random_matrix(rng, rows, cols, density=0.5):
    """Integer values from -3 to 3 (zeros included), so products compare exactly."""
    keep = np.flatnonzero(rng.random(rows * cols) < density)
    subi = [int(k // cols) for k in keep]
    subj = [int(k % cols) for k in keep]
    return Matrix(rows, cols, subi, subj, [float(v) for v in rng.integers(-3, 4, size=len(keep))])


def full_matrix(m: Matrix):
    """The same matrix with every entry stored: the dense form as triplets."""
    d = m.dense()
    return Matrix(m.rows, m.cols, [i for i in range(m.rows) for _ in range(m.cols)],
                  [j for _ in range(m.rows) for j in range(m.cols)], [float(v) for v in d.ravel()])


def record_positions(rec: Record, cols):
    """{(row, column): element number} of a record seen as a matrix with `cols` columns."""
    return {divmod(rec.linear(e), cols): e for e in range(rec.nelem)}


def matrix_positions(m: Matrix, dense=False):
    """{(row, column): value}: the stored entries, or every entry when dense."""
    if dense:
        d = m.dense()
        return {(i, j): float(d[i, j]) for i in range(m.rows) for j in range(m.cols)}
    return {(i, j): v for i, j, v in zip(m.subi, m.subj, m.val)}


def product(left, right, nrows, ncols, grid):
    """Elements of left*right as [((i, j), [(left payload, right payload), ...]), ...] in row-major order.

    The pairs of (i, j) are the shared indexes g stored in both, ascending.  `grid` says which (i, j)
    become elements: "matched" (at least one pair), "all", "left_rows" (rows where left stores
    anything) or "right_cols" (columns where right stores anything).
    """
    lrows, rcols = {}, {}
    for (i, g), a in left.items():
        lrows.setdefault(i, {})[g] = a
    for (g, j), b in right.items():
        rcols.setdefault(j, {})[g] = b
    out = []
    # Only rows where left stores something can match (and keeps huge row counts cheap).
    rows = range(nrows) if grid in ("all", "right_cols") else sorted(i for i in lrows if 0 <= i < nrows)
    for i in rows:
        for j in range(ncols):
            li, rj = lrows.get(i, {}), rcols.get(j, {})
            pairs = [(li[g], rj[g]) for g in sorted(set(li) & set(rj))]
            keep = {"matched": bool(pairs), "all": True, "left_rows": i in lrows, "right_cols": j in rcols}[grid]
            if keep:
                out.append(((i, j), pairs))
    return out


def expand(rec: Record, elems, shape, code, sparse=True, position=None):
    """The record a fill writes for elems [(key, [(element, value), ...]), ...].

    `position(key)` gives an element's linear index (default row-major in `shape`).
    """
    if position is None:
        position = lambda key: key[0] * shape[1] + key[1]
    out, sp = [], []
    for key, pairs in elems:
        terms = []
        for el, v in pairs:
            for t in rec.elems[el]:
                prog = list(t.code or []) + [(OP_CONST, v), (OP_MUL, SENT_F64)] if code else None
                terms.append(Term(t.nidx, t.cof * v, prog))
        out.append(terms)
        sp.append(position(key))
    return Record(tuple(shape), out, sp if sparse else None)


def sizes(rec: Record):
    """(ncodeatom, nelem, nnz) of a record (what a count pass returns)."""
    return rec.ncodeatom, rec.nelem, rec.nnz


def leaf(rng, shape, sparse, density=0.6, nvars=50):
    """A variable leaf record: one term (native index, 1.0) per element."""
    size = int(np.prod(shape))
    sp = [int(k) for k in np.flatnonzero(rng.random(size) < density)] if sparse else None
    n = len(sp) if sparse else size
    return Record(tuple(shape), [[Term(int(v), 1.0)] for v in rng.integers(1, nvars, size=n)], sp)


def variables(*recs):
    return sorted({t.nidx for r in recs for e in r.elems for t in e})


# Parameter values for the programs of random records (integers, so sums compare exactly).
PARAMS = [2.0, -1.0, 3.0, 1.0]


def coefficients(rec: Record, index, shape):
    """The dense coefficient tensor of rec with the given shape (values of code terms included)."""
    return tensor(replace(rec, shape=tuple(shape)), index, PARAMS)


# ---------------------------------------------------------------------------
# Whole operations, for the tests that compare one product with another
# ---------------------------------------------------------------------------

def column_sort(px, bench, pe, nelem, ecols):
    """Column order of a sparse E on the x-stack (_c_closure_463): its bases."""
    xperm, xptr = bench.x.alloc("i32", nelem), bench.x.alloc("i32", ecols + 1)
    assert call(px, 463, bench, ecols=ecols, xperm_base=xperm, xptr_base=xptr, nelem=nelem,
                sp_base=pe.sp_base) is None
    return dict(xperm_base=xperm, xptr_base=xptr)


def matrix_args(bench, m, msparse):
    """M as triplets (msparse) or as dense row-major values."""
    if msparse:
        return dict(m.args(bench.step), mrows=m.rows, mcols=m.cols, msparse=1)
    return dict(msubi=None, msubj=None, mnnz=0, mval=m.dense_values(bench.step), mrows=m.rows, mcols=m.cols,
                msparse=0)


def _count_mE(px, bench, e, pe, ecols, margs):
    """Column sort (sparse E) and count pass from totals 0."""
    ops = dict(operand(pe), ecols=ecols, rncodeatom=0, rnelem=0, rnnz=0)
    if e.hassp:
        ops.update(column_sort(px, bench, pe, e.nelem, ecols))
        return ops, call(px, 464, bench, ops, margs)
    return ops, call(px, 465, bench, ops, margs)


def _fill_mE(px, bench, e, ops, margs, res, counts):
    natoms = counts[0]
    pos = dict(code_pos=0, elem_pos=0, term_pos=0)
    if e.hassp and margs["msparse"]:
        return call(px, 466, bench, ops, margs, result(res), rncodeatom=natoms)
    if e.hassp:
        return call(px, 467, bench, ops, margs, result(res), pos, rncodeatom=natoms)
    return call(px, 468, bench, ops, margs, result(res), pos, rncodeatom=natoms, mpos=0, mend=margs["mnnz"])


def matrix_times_record(px, bench, m, e, ecols, msparse):
    """M*E through its column sort (sparse E), count pass and fill: (counts, result, fill output, record)."""
    pe = bench.w.put(e)
    bench.w_snap = bench.snapshot("w")
    margs = matrix_args(bench, m, msparse)
    ops, counts = _count_mE(px, bench, e, pe, ecols, margs)
    natoms, nelem, nnz = counts
    res = reserve(bench.r, nelem, nnz, natoms, sparse=msparse)
    out = _fill_mE(px, bench, e, ops, margs, res, counts)
    return counts, res, out, read(bench.r, res, (m.rows, ecols))


def variable_times_matrix(px, bench, xrec, m, erows, ecols, mform):
    """X*M of a variable leaf on the w-stack and a dense or triplet M: (counts, result, record).

    A one-dimensional X is passed with erows = 1 and ecols its length.
    """
    px_ = bench.w.put(xrec)
    nd = len(xrec.shape)
    xa = dict(nelem=xrec.nelem, sp_base=px_.sp_base, nidxs_base=px_.nidxs_base, nd=nd, erows=erows, ecols=ecols,
              mcols=m.cols)
    if xrec.sp is not None and mform == "dense":
        nrowruns = call(px, 470, bench, xa, nrowruns=0)
        counts = (nrowruns * m.cols, xrec.nelem * m.cols)
        res = reserve(bench.r, *counts, preset=False)
        assert call(px, 471, bench, xa, result(res), mcof=m.dense_values(bench.step)) is None
        return counts, res, read(bench.r, res, (erows, m.cols))
    margs = m.args(bench.step, values="mcof")
    order = dict(wptr_base=bench.w.alloc("i32", m.cols + 1), wperm_base=bench.w.alloc("i32", m.nnz))
    assert call(px, 472, bench, margs, order, mcols=m.cols, mcols2=m.cols) is None
    if xrec.sp is None:
        ncolruns = call(px, 473, bench, margs, order, ncolruns=0)
        counts = (erows * ncolruns, erows * m.nnz)
        res = reserve(bench.r, *counts)
        out = call(px, 474, bench, xa, margs, order, result(res), elem_pos=0, term_pos=0)
        assert out == counts
        return counts, res, read(bench.r, res, (erows, m.cols))
    rows = dict(wrowptr_base=bench.w.alloc("i32", erows + 1), wrow_base=bench.w.alloc("i32", xrec.nelem),
                wcol_base=bench.w.alloc("i32", xrec.nelem))
    assert call(px, 475, bench, rows, erows=erows) is None
    xshape = np.array(xrec.shape, dtype=np.int32)
    assert call(px, 476, bench, xa, rows, xshape=xshape) is None
    counts = call(px, 477, bench, xa, margs, order, rows, rnelem=0, rnnz=0)
    res = reserve(bench.r, *counts, preset=False)
    assert call(px, 478, bench, xa, margs, order, rows, result(res)) is None
    return counts, res, read(bench.r, res, (erows, m.cols))


def record_times_matrix(px, bench, e, m, erows, ecols, mform, epos_splits=()):
    """E*M of a record on the w-stack and a triplet (sparse E or dense E) or dense M: (counts, result, out, record).

    counts are (rncodeatom, rnelem, rnnz) as reserved; a sparse E with a sparse M may be filled in pieces that
    end at the element numbers in `epos_splits` (row-run boundaries).
    """
    pe = bench.w.put(e)
    ops = dict(operand(pe), erows=erows, ecols=ecols, mcols=m.cols)
    code = e.ncodeatom > 0
    pos = dict(code_pos=0, elem_pos=0, term_pos=0)
    if mform == "dense":
        xptr = bench.x.alloc("i32", erows + 1)
        assert call(px, 458, bench, nclear=erows, xclear_base=xptr) is None
        counts = (m.cols * (e.ncodeatom + 2 * e.nnz) if code else 0, erows * m.cols, m.cols * e.nnz)
        res = reserve(bench.r, counts[1], counts[2], counts[0], sparse=False)
        out = call(px, 459, bench, ops, pos, result(res), mval=m.dense_values(bench.step), xptr_base=xptr)
        return counts, res, out, read(bench.r, res, (erows, m.cols))
    margs = m.args(bench.step)
    order = dict(xptr_base=bench.x.alloc("i32", m.cols + 1), xperm_base=bench.x.alloc("i32", m.nnz))
    assert call(px, 453, bench, margs, order, nclear=-1, xclear_base=0, mcols=m.cols) is None
    if e.sp is None:
        natoms, nnz = call(px, 456, bench, ops, margs, order, rncodeatom=0, rnnz=0)
        counts = (natoms, erows * m.cols, nnz)
        res = reserve(bench.r, counts[1], nnz, natoms)
        out = call(px, 457, bench, ops, margs, order, pos, result(res), hascode=int(code))
        return counts, res, out, read(bench.r, res, (erows, m.cols))
    counts = call(px, 454, bench, ops, margs, order, rncodeatom=0, rnelem=0, rnnz=0)
    res = reserve(bench.r, counts[1], counts[2], counts[0])
    epos = 0
    for end in list(epos_splits) + [e.nelem]:
        out = call(px, 455, bench, ops, margs, order, pos, result(res), epos=epos, nelem=end)
        pos = dict(code_pos=out[0], elem_pos=out[1], term_pos=out[3])
        epos = out[2]
        assert epos == max(end, 0) or epos >= end
    return counts, res, out, read(bench.r, res, (erows, m.cols))


def pattern(left, right):
    """Linear indexes of the boolean product of two stored patterns (boolean matrices), row-major."""
    prod = (left.astype(np.int64) @ right.astype(np.int64)) > 0
    return [int(k) for k in np.flatnonzero(prod)]


def stored(rec: Record, shape):
    """The boolean matrix of a record's stored elements."""
    out = np.zeros(int(np.prod(shape)), dtype=bool)
    out[[rec.linear(e) for e in range(rec.nelem)]] = True
    return out.reshape(shape)


def stored_matrix(m: Matrix):
    """The boolean matrix of a triplet matrix's stored entries (zeros included)."""
    out = np.zeros((m.rows, m.cols), dtype=bool)
    out[m.subi, m.subj] = True
    return out
