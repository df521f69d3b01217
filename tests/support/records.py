"""A Python model of expression records and the work stacks they live on.

A `Record` is a shape, an optional sparsity pattern and, per stored element,
a list of terms (native index, coefficient, optional parameter-code atoms).
`Stack` is one work stack (int32, int64 and double arrays) filled with
sentinels; `Stack.put` packs a record at fresh bases with sentinel gaps
between segments, `Stack.get` reads one back, `Stack.reserve` lays out the
segments of a result of given counts.  `segments` lists a placed record's
segments for `Stack.untouched_outside`; `STACK_LAYOUTS` are the stack forms
every kernel is checked on (plain, strided, int64 of format "l").
`eval_code` evaluates parameter code; `tensor` turns a record into a dense
coefficient tensor, the form most kernels are checked against; `densify`
gives the dense form of a record.

An operand goes on one Stack (the w-stack), the result is reserved and read
back on another (the r-stack); pass `stack.i32, stack.i64, stack.f64` as the
arrays of that stack.
"""
from dataclasses import dataclass, field
import math

import numpy as np

SENT_I32 = -123456789
SENT_I64 = -987654321987
SENT_F64 = -7.25e300

OP_NOP, OP_PARAM, OP_CONST, OP_ADD, OP_NEG, OP_MUL, OP_RECIP, OP_SUM, OP_FIXED = 0, 1, 2, 3, 4, 5, 6, 8, 10


@dataclass
class Term:
    nidx: int
    cof: float
    code: list = None  # [(opcode, operand), ...] or None


@dataclass
class Record:
    shape: tuple
    elems: list                 # per stored element: [Term, ...]
    sp: list = None             # linear indexes of stored elements (sparse) or None (dense)

    @property
    def nd(self):
        return len(self.shape)

    @property
    def nelem(self):
        return len(self.elems)

    @property
    def nnz(self):
        return sum(len(e) for e in self.elems)

    @property
    def hascode(self):
        return any(t.code is not None for e in self.elems for t in e)

    @property
    def ncodeatom(self):
        return sum(len(t.code or ()) for e in self.elems for t in e)

    @property
    def hassp(self):
        return int(self.sp is not None)

    def linear(self, e):
        return self.sp[e] if self.sp is not None else e


@dataclass
class Placed:
    """Where a record sits on a stack: its bases and counts."""
    shape_base: int
    ptr_base: int
    sp_base: int
    nidxs_base: int
    cof_base: int
    codeptr_base: int
    code_base: int
    cconst_base: int
    nd: int
    nelem: int
    nnz: int
    ncodeatom: int
    hassp: int


class Stack:
    """One work stack: arrays i32, i64, f64 filled with sentinels.

    step > 1 makes every array a strided view into a larger buffer; fmt "l"
    gives an int64 array whose buffer format is "l" instead of "q".
    """

    def __init__(self, size=4096, step=1, fmt="q", gap=3):
        self.step, self.gap = step, gap
        self._i32 = np.full(size * step, SENT_I32, dtype=np.int32)
        self._i64 = np.full(size * step, SENT_I64, dtype=np.longlong if fmt == "q" else np.int_)
        self._f64 = np.full(size * step, SENT_F64, dtype=np.float64)
        self.i32, self.i64, self.f64 = self._i32[::step], self._i64[::step], self._f64[::step]
        self.top = {"i32": gap, "i64": gap, "f64": gap}

    def alloc(self, kind, n):
        """Reserve n entries of kind ("i32", "i64", "f64") after a sentinel gap; return the base."""
        base = self.top[kind]
        self.top[kind] = base + max(n, 0) + self.gap
        return base

    def arrays(self):
        return self.i32, self.i64, self.f64

    def put(self, rec: Record) -> Placed:
        """Pack a record at fresh bases (with ptr and codeptr relative to them)."""
        nnz, natoms = rec.nnz, rec.ncodeatom
        p = Placed(
            shape_base=self.alloc("i32", rec.nd), ptr_base=self.alloc("i32", rec.nelem + 1),
            sp_base=self.alloc("i64", rec.nelem) if rec.hassp else 0,
            nidxs_base=self.alloc("i64", nnz), cof_base=self.alloc("f64", nnz),
            codeptr_base=self.alloc("i32", nnz + 1) if natoms else 0,
            code_base=self.alloc("i32", natoms) if natoms else 0,
            cconst_base=self.alloc("f64", natoms) if natoms else 0,
            nd=rec.nd, nelem=rec.nelem, nnz=nnz, ncodeatom=natoms, hassp=rec.hassp)
        self.i32[p.shape_base:p.shape_base + rec.nd] = rec.shape
        if rec.hassp:
            self.i64[p.sp_base:p.sp_base + rec.nelem] = rec.sp
        t = a = 0
        self.i32[p.ptr_base] = 0
        if natoms:
            self.i32[p.codeptr_base] = 0
        for e, terms in enumerate(rec.elems):
            for term in terms:
                self.i64[p.nidxs_base + t] = term.nidx
                self.f64[p.cof_base + t] = term.cof
                if natoms:
                    for op, val in term.code or ():
                        self.i32[p.code_base + a] = op
                        self.f64[p.cconst_base + a] = val
                        a += 1
                    self.i32[p.codeptr_base + t + 1] = a
                t += 1
            self.i32[p.ptr_base + e + 1] = t
        return p

    def get(self, p: Placed) -> Record:
        """Read a record back from its bases and counts."""
        shape = tuple(int(x) for x in self.i32[p.shape_base:p.shape_base + p.nd])
        sp = [int(x) for x in self.i64[p.sp_base:p.sp_base + p.nelem]] if p.hassp else None
        elems = []
        for e in range(p.nelem):
            lo, hi = int(self.i32[p.ptr_base + e]), int(self.i32[p.ptr_base + e + 1])
            terms = []
            for t in range(lo, hi):
                code = None
                if p.ncodeatom:
                    c0, c1 = int(self.i32[p.codeptr_base + t]), int(self.i32[p.codeptr_base + t + 1])
                    code = [(int(self.i32[p.code_base + a]), float(self.f64[p.cconst_base + a]))
                            for a in range(c0, c1)]
                terms.append(Term(int(self.i64[p.nidxs_base + t]), float(self.f64[p.cof_base + t]), code))
            elems.append(terms)
        return Record(shape, elems, sp)

    def reserve(self, nd=0, nelem=0, nnz=0, ncodeatom=0, hassp=0) -> Placed:
        """Reserve fresh segments for a result record of the given counts (as `put` lays them out)."""
        return Placed(
            shape_base=self.alloc("i32", nd), ptr_base=self.alloc("i32", nelem + 1),
            sp_base=self.alloc("i64", nelem) if hassp else 0,
            nidxs_base=self.alloc("i64", nnz), cof_base=self.alloc("f64", nnz),
            codeptr_base=self.alloc("i32", nnz + 1) if ncodeatom else 0,
            code_base=self.alloc("i32", ncodeatom) if ncodeatom else 0,
            cconst_base=self.alloc("f64", ncodeatom) if ncodeatom else 0,
            nd=nd, nelem=nelem, nnz=nnz, ncodeatom=ncodeatom, hassp=hassp)

    def untouched_outside(self, written):
        """True when every entry outside `written` {kind: [(base, n), ...]} still holds its sentinel.

        With step > 1 the buffer entries between the view's elements are checked too, so a
        kernel that ignores the element stride is caught.
        """
        sent = {"i32": SENT_I32, "i64": SENT_I64, "f64": SENT_F64}
        for kind, full in (("i32", self._i32), ("i64", self._i64), ("f64", self._f64)):
            mask = np.ones(len(full), dtype=bool)
            view = mask[::self.step]
            for base, n in written.get(kind, ()):
                view[base:base + n] = False
            if not np.all(full[mask] == sent[kind]):
                return False
        return True


def segments(p: Placed, code=True):
    """The segments of a placed record as {kind: [(base, n), ...]}, for `untouched_outside`.

    code=False leaves the code segments out (for a result whose code is not written).
    """
    out = {"i32": [(p.shape_base, p.nd), (p.ptr_base, p.nelem + 1)],
           "i64": [(p.nidxs_base, p.nnz)], "f64": [(p.cof_base, p.nnz)]}
    if p.hassp:
        out["i64"].append((p.sp_base, p.nelem))
    if code and p.ncodeatom:
        out["i32"] += [(p.codeptr_base, p.nnz + 1), (p.code_base, p.ncodeatom)]
        out["f64"].append((p.cconst_base, p.ncodeatom))
    return out


def merge_segments(*parts):
    """Union of several {kind: [(base, n), ...]} maps."""
    out = {}
    for part in parts:
        for kind, runs in part.items():
            out.setdefault(kind, []).extend(runs)
    return out


# Stack layouts every kernel is checked on: plain, strided, int64 of format "l".
STACK_LAYOUTS = [dict(step=1, fmt="q"), dict(step=2, fmt="q"), dict(step=1, fmt="l"), dict(step=3, fmt="l")]
STACK_IDS = ["plain", "strided", "fmt-l", "strided-fmt-l"]


def densify(rec: Record) -> Record:
    """The dense form of a record: every position of the shape stored, missing ones empty."""
    if rec.sp is None:
        return Record(tuple(rec.shape), [list(e) for e in rec.elems], None)
    size = int(np.prod(rec.shape, dtype=np.int64)) if rec.shape else 1
    elems = [[] for _ in range(size)]
    for e, terms in enumerate(rec.elems):
        elems[rec.sp[e]] = list(terms)
    return Record(tuple(rec.shape), elems, None)


def eval_code(atoms, params):
    """Value of a parameter-code program (list of (opcode, operand)).

    op_fixed pushes 0.0; a value an atom needs that is not on the stack reads
    as 0.0; unassigned opcodes are skipped.  Returns the top value, or 0.0
    for an empty stack.
    """
    st = []

    def pop():
        return st.pop() if st else 0.0

    for op, val in atoms:
        if op == OP_PARAM:
            st.append(float(params[int(math.trunc(val))]))
        elif op == OP_CONST:
            st.append(float(val))
        elif op == OP_ADD:
            b, a = pop(), pop()
            st.append(a + b)
        elif op == OP_NEG:
            st.append(-pop())
        elif op == OP_MUL:
            b, a = pop(), pop()
            st.append(a * b)
        elif op == OP_RECIP:
            with np.errstate(all='ignore'):
                st.append(float(np.float64(1.0) / np.float64(pop())))
        elif op == OP_SUM:
            n = int(math.trunc(val))
            s = 0.0
            for _ in range(max(n, 0)):
                s = s + pop()
            st.append(s)
        elif op == OP_FIXED:
            st.append(0.0)
    return st[-1] if st else 0.0


def term_value(term, params=None):
    """The coefficient of a term: cof plus the value of its program."""
    if term.code is None:
        return term.cof
    return term.cof + eval_code(term.code, params if params is not None else [])


def tensor(rec: Record, index=None, params=None):
    """Dense coefficient tensor: shape rec.shape + (len(index),), entry [..., k] the summed
    coefficient of native index index[k] in that element."""
    if index is None:
        index = sorted({t.nidx for e in rec.elems for t in e})
    col = {v: k for k, v in enumerate(index)}
    size = int(np.prod(rec.shape, dtype=np.int64)) if rec.shape else 1
    out = np.zeros((size, len(index)))
    for e, terms in enumerate(rec.elems):
        for t in terms:
            out[rec.linear(e), col[t.nidx]] += term_value(t, params)
    return out.reshape(tuple(rec.shape) + (len(index),))


def random_record(rng, shape, sparse=False, density=0.5, maxterms=3, code=False, nvars=6, nparams=4):
    """A random record of the given shape (sparse: a random strictly increasing pattern)."""
    size = int(np.prod(shape, dtype=np.int64)) if shape else 1
    if sparse:
        sp = sorted(int(x) for x in np.flatnonzero(rng.random(size) < density))
        n = len(sp)
    else:
        sp, n = None, size
    elems = []
    for _ in range(n):
        terms = []
        for _ in range(int(rng.integers(0, maxterms + 1))):
            prog = None
            if code:
                prog = [(OP_CONST, float(rng.integers(-3, 4)))]
                if rng.random() < 0.5:
                    prog += [(OP_PARAM, float(rng.integers(0, nparams))), (OP_MUL, 0.0)]
            terms.append(Term(int(rng.integers(-2, nvars)), float(rng.integers(-5, 6)), prog))
        elems.append(terms)
    return Record(tuple(shape), elems, sp)


# Native indexes that a narrowing to 32 bits changes: past the int32 range on
# both sides, the complement of a position past 2^33, either side of 2^31, and
# two that share their low 32 bits.
WIDE_NIDXS = (2 ** 40, -2 ** 40, ~2 ** 33, 2 ** 31, -2 ** 31 - 1, 2 ** 32 + 5, 5)


def keyed_record(shape, keys, code):
    """A record with one element per key (sparse), or per position when keys is None (dense), whose shape
    need not be held in memory (keys past 2^31 with a few elements): two or one terms per element with the
    native indexes above and, with code, programs of one, two or no atoms."""
    n = len(keys) if keys is not None else int(np.prod(shape, dtype=np.int64))
    elems = []
    for e in range(n):
        terms = []
        for t in range(2 - e % 2):
            prog = [(OP_CONST, float(e + 2)), (OP_MUL, 0.0)][:(e + t + 1) % 3] if code else None
            terms.append(Term(WIDE_NIDXS[(e + 3 * t) % len(WIDE_NIDXS)], float(e - t) + 0.5, prog))
        elems.append(terms)
    return Record(tuple(shape), elems, None if keys is None else list(keys))
