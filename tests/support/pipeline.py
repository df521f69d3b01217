"""The modelling layer's typical request, run as its caller runs it: one linear
constraint M x + b from a sparse constant matrix M (triplets), a variable x
and a constant vector b, down to compressed rows, row constants and bounds,
and after a (made-up) solve the values of the constraint's elements.

Every step is one call of an entry point; the caller (this module) owns the
stacks, reserves every segment at a base of its choice from the sizes the
count passes return, and hands a record written on one stack to the next
call as its w-stack.  Used by tests/pipelines, bench/typical_request.py and
examples/demo.py.
"""
from dataclasses import dataclass, field
import time

import numpy as np

# Argument names of the entry points the request uses, in order.
ARGS = {n: s.split() for n, s in {
    139: "nd ri32 shape shape_base",
    140: "cof_base hassp nativeidxs nidxs_base nnz ptr_base rf64 ri32 ri64 sp_base sparsity",
    469: "outofrange unsorted mrows mcols mnnz msubi msubj",
    465: "codeptr_base ecols mrows msparse mnnz msubi msubj ncodeatom nnz ptr_base rncodeatom rnelem rnnz wi32",
    468: "cconst_base code_base code_pos codeptr_base cof_base ecols elem_pos mend mpos msubi msubj mval "
         "nidxs_base term_pos ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 "
         "rncodeatom rnidxs_base rptr_base rsp_base wf64 wi32 wi64",
    387: "bfix nnz",
    390: "bfix nelem nnz rcof_base rf64 ri32 ri64 rnidxs_base rptr_base",
    491: "acconst_base bcconst_base acode_base bcode_base code_pos acodeptr_base bcodeptr_base acof_base bcof_base "
         "elem_pos apos bpos alpha beta ahascode bhascode anelem bnelem anidxs_base bnidxs_base term_pos "
         "aptr_base bptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rhascode "
         "rnidxs_base rptr_base bsp_base wf64 wi32 wi64",
    380: "flag nelem nidxs_base ptr_base wi32 wi64",
    377: "acc nelem ptr_base wi32",
    378: "nelem nidxs_base xperm_base ptr_base wi32 wi64 xscr_base xi32",
    383: "cof_base ncodeatom nelem nidxs_base xperm_base ptr_base rncodeatom rnnz wf64 wi32 wi64 xi32",
    386: "cconst_base code_base code_pos codeptr_base cof_base ncodeatom nelem nidxs_base term_pos xperm_base "
         "ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rncodeatom rnidxs_base "
         "rptr_base wf64 wi32 wi64 xi32",
    69: "nmat barvar_block_elm_barj nlin nrows nidxs_base ptr_base ri32 ri64 nbar",
    70: "bfix cof cof_base nrows nidxs_base ptr_base ptrb rf64 ri32 ri64 subj",
    76: "bl bu nobounds domlb scalardom domsp domub nd n ri32 shape_base",
    15: "accptr accx acon_elm_accid acon_elm_ofs acon_elm_scale n nativeidxs off res xc",
    8: "barvar_block_elm_barj barvar_block_elm_i barvar_block_elm_j barvar_block_elm_ptr barvar_dim blockidx "
       "dimension first nativeidxs nvar",
    71: "barelm_pos mat_pos barsubj barvar_block_elm_barj barvar_block_elm_i barvar_block_elm_j barvar_dim cof_base "
        "matcof matdim matnnz matsubi matsubj nidxs_base nrows ptr ptr_base rf64 ri32 ri64",
    26: "conidxs n count",
    27: "cnz conidxs lnz n ptr_base wi32",
    35: "ccount cnz conidxs cptr_base crowidx lcount lnz lptr_base lrowidx n ptr_base wi32 xi32",
    324: "cconst_base code_base cof_base ncodeatom nidxs_base nnz paramidx ptr_base codeptr_base rcconst_base "
         "rcode_base rcodeptr_base rcof_base rf64 rhassp ri32 ri64 rncodeatom rnd rnelem rnidxs_base rnnz rptr_base "
         "rshape_base rsp_base shape_base sp_base wf64 wi32 wi64",
    129: "code_base codeptr_base nelem nparam ncode ptr_base ri32",
    130: "code_base codeptr_base code_pos param_pos nativeidxs nelem ptr_base ri32 row_code_ptr row_param_ptrb "
         "row_param_ptre",
    131: "cconst cconst_base code code_base codeptr_base nativeidxs nelem nidxs_base nonneg param_code_sizes "
         "param_varidx ptr_base rf64 ri32 ri64 row_code_ptr row_param_ptrb",
}.items()}


ARRAYS = set("ri32 ri64 rf64 wi32 wi64 wf64 xi32 shape nativeidxs sparsity msubi msubj mval bfix cof ptrb subj bl bu "
             "domlb domub domsp accptr accx acon_elm_accid acon_elm_ofs acon_elm_scale res xc "
             "barvar_block_elm_barj barvar_block_elm_i barvar_block_elm_j barvar_block_elm_ptr barvar_dim barsubj "
             "matcof matdim matnnz matsubi matsubj ptr conidxs crowidx lrowidx cconst code param_code_sizes param_varidx "
             "row_code_ptr row_param_ptrb row_param_ptre".split())


# An observer of every call, hook(entry, seconds) after the call returns; a
# benchmark sets it to time each step of a request.  None: `call` only calls.
call_hook = None


def call(px, entry, /, **kw):
    """_c_closure_<n> with its arguments by name; a name not given is None for
    an array (the call does not reach it) and 0 for a scalar base or count."""
    args = [kw.get(name, None if name in ARRAYS else 0) for name in ARGS[entry]]
    fn = getattr(px, "_c_closure_%d" % entry)
    if call_hook is None:
        return fn(*args)
    start = time.perf_counter()
    out = fn(*args)
    call_hook(entry, time.perf_counter() - start)
    return out


@dataclass
class Stack:
    """One work stack: three arrays and a bump allocator per array."""
    size: int
    i32: np.ndarray = None
    i64: np.ndarray = None
    f64: np.ndarray = None
    top: dict = field(default_factory=lambda: {"i32": 0, "i64": 0, "f64": 0})

    def __post_init__(self):
        self.i32 = np.zeros(self.size, dtype=np.int32)
        self.i64 = np.zeros(self.size, dtype=np.int64)
        self.f64 = np.zeros(self.size)

    def alloc(self, kind, n):
        base = self.top[kind]
        self.top[kind] = base + max(int(n), 0)
        return base

    def reset(self):
        self.top = {"i32": 0, "i64": 0, "f64": 0}

    def as_result(self):
        return dict(ri32=self.i32, ri64=self.i64, rf64=self.f64)

    def as_operand(self):
        return dict(wi32=self.i32, wi64=self.i64, wf64=self.f64)


@dataclass
class Rec:
    """Where a record lies on a stack, and its counts (the caller keeps them)."""
    stack: Stack
    nelem: int
    nnz: int
    shape_base: int = 0
    ptr_base: int = 0
    sp_base: int = 0
    nidxs_base: int = 0
    cof_base: int = 0
    hassp: int = 0
    ncodeatom: int = 0   # parameter code: atoms, and the bases of codeptr, code, cconst
    codeptr_base: int = 0
    code_base: int = 0
    cconst_base: int = 0

    def code_args(self, prefix=""):
        """The record's code count and bases as the calls name them."""
        return {prefix + "codeptr_base": self.codeptr_base, prefix + "code_base": self.code_base,
                prefix + "cconst_base": self.cconst_base}

    def reserve_code(self, ncodeatom):
        st = self.stack
        self.ncodeatom = ncodeatom
        if ncodeatom > 0:
            self.codeptr_base = st.alloc("i32", self.nnz + 1)
            self.code_base, self.cconst_base = st.alloc("i32", ncodeatom), st.alloc("f64", ncodeatom)
            st.i32[self.codeptr_base] = 0


def push_variable(px, st, xidx):
    """x as a leaf record: shape (n,), ptr 0..n, its native indexes, cof 1.0."""
    n = len(xidx)
    shape_base = st.alloc("i32", 1)
    call(px, 139, nd=1, ri32=st.i32, shape=np.array([n], dtype=np.int32), shape_base=shape_base)
    rec = Rec(st, n, n, shape_base, st.alloc("i32", n + 1), 0, st.alloc("i64", n), st.alloc("f64", n))
    call(px, 140, cof_base=rec.cof_base, hassp=0, nativeidxs=np.asarray(xidx, dtype=np.int64),
         nidxs_base=rec.nidxs_base, nnz=n, ptr_base=rec.ptr_base, rf64=st.f64, ri32=st.i32, ri64=st.i64)
    return rec


def check_matrix(px, mrows, mcols, msubi, msubj):
    return call(px, 469, outofrange=0, unsorted=0, mrows=mrows, mcols=mcols, mnnz=len(msubi), msubi=msubi,
                msubj=msubj)


def matrix_times_record(px, x, st, mrows, msubi, msubj, mval):
    """M x for a dense record x of one column (ecols = 1): count, reserve, fill."""
    w = x.stack
    mnnz = len(msubi)
    rncodeatom, rnelem, rnnz = call(px, 465, ecols=1, mrows=mrows, msparse=1, mnnz=mnnz, msubi=msubi,
                                    msubj=msubj, ptr_base=x.ptr_base, wi32=w.i32)
    r = Rec(st, rnelem, rnnz, 0, st.alloc("i32", rnelem + 1), st.alloc("i64", rnelem), st.alloc("i64", rnnz),
            st.alloc("f64", rnnz), hassp=1)
    st.i32[r.ptr_base] = 0
    out = call(px, 468, cof_base=x.cof_base, ecols=1, mend=mnnz, mpos=0, msubi=msubi, msubj=msubj, mval=mval,
               nidxs_base=x.nidxs_base, ptr_base=x.ptr_base, rcof_base=r.cof_base, rncodeatom=rncodeatom,
               rnidxs_base=r.nidxs_base, rptr_base=r.ptr_base, rsp_base=r.sp_base, **st.as_result(),
               **w.as_operand())
    assert out[1] == rnelem and out[3] == rnnz, (out, rnelem, rnnz)
    return r


def push_constant(px, st, b):
    """b as a constant record of shape (m,): one constant-slot term per non-zero."""
    b = np.asarray(b, dtype=float)
    nnz = call(px, 387, bfix=b, nnz=0)
    r = Rec(st, len(b), nnz, st.alloc("i32", 1), st.alloc("i32", len(b) + 1), 0, st.alloc("i64", nnz),
            st.alloc("f64", nnz))
    call(px, 139, nd=1, ri32=st.i32, shape=np.array([len(b)], dtype=np.int32), shape_base=r.shape_base)
    st.i32[r.ptr_base] = 0
    got = call(px, 390, bfix=b, nelem=len(b), nnz=0, rcof_base=r.cof_base, rnidxs_base=r.nidxs_base,
               rptr_base=r.ptr_base, **st.as_result())
    assert got == nnz
    return r


def add_dense_sparse(px, a, b, st):
    """a + b, a dense and b sparse on one stack, written dense on `st`; the
    result carries code when either operand does (a filler atom for each term
    of an operand without code)."""
    w = a.stack
    assert b.stack is w
    nnz = a.nnz + b.nnz
    r = Rec(st, a.nelem, nnz, st.alloc("i32", 1), st.alloc("i32", a.nelem + 1), 0, st.alloc("i64", nnz),
            st.alloc("f64", nnz))
    st.i32[r.shape_base] = w.i32[a.shape_base]  # the sum has the operands' shape
    st.i32[r.ptr_base] = 0
    code = a.ncodeatom > 0 or b.ncodeatom > 0
    atoms = lambda x: x.ncodeatom + 2 * x.nnz if x.ncodeatom > 0 else x.nnz
    r.reserve_code(atoms(a) + atoms(b) if code else 0)
    code_pos, elem_pos, apos, bpos, term_pos = call(
        px, 491, alpha=1.0, beta=1.0, anelem=a.nelem, bnelem=b.nelem, acof_base=a.cof_base, bcof_base=b.cof_base,
        anidxs_base=a.nidxs_base, bnidxs_base=b.nidxs_base, aptr_base=a.ptr_base, bptr_base=b.ptr_base,
        bsp_base=b.sp_base, rcof_base=r.cof_base, rnidxs_base=r.nidxs_base, rptr_base=r.ptr_base,
        ahascode=int(a.ncodeatom > 0), bhascode=int(b.ncodeatom > 0), rhascode=int(code), **a.code_args("a"),
        **b.code_args("b"), **r.code_args("r"), **st.as_result(), **w.as_operand())
    assert (elem_pos, term_pos, code_pos) == (a.nelem, nnz, r.ncodeatom)
    return r


def times_parameter(px, rec, st, paramidx):
    """The record times parameter `paramidx`: every term's coefficient becomes
    code, (op_const, cof)(op_param, p)(op_mul), with cof 0.0."""
    w = rec.stack
    assert rec.ncodeatom == 0
    r = Rec(st, rec.nelem, rec.nnz, 0, st.alloc("i32", rec.nelem + 1), st.alloc("i64", rec.nelem),
            st.alloc("i64", rec.nnz), st.alloc("f64", rec.nnz), hassp=rec.hassp)
    r.reserve_code(3 * rec.nnz)
    call(px, 324, cof_base=rec.cof_base, nidxs_base=rec.nidxs_base, nnz=rec.nnz, paramidx=paramidx,
         ptr_base=rec.ptr_base, rcof_base=r.cof_base, rhassp=rec.hassp, rncodeatom=r.ncodeatom, rnelem=rec.nelem,
         rnidxs_base=r.nidxs_base, rnnz=rec.nnz, rptr_base=r.ptr_base, rsp_base=r.sp_base, sp_base=rec.sp_base,
         **r.code_args("r"), **st.as_result(), **w.as_operand())
    return r


def normalise(px, rec, xst, st):
    """Sorts each element's terms by native index and merges duplicates."""
    w = rec.stack
    sorted_already = call(px, 380, flag=1, nelem=rec.nelem, nidxs_base=rec.nidxs_base, ptr_base=rec.ptr_base,
                          wi32=w.i32, wi64=w.i64)
    m = call(px, 377, acc=0, nelem=rec.nelem, ptr_base=rec.ptr_base, wi32=w.i32)
    xperm_base, xscr_base = xst.alloc("i32", rec.nnz), xst.alloc("i32", 2 * m)
    call(px, 378, nelem=rec.nelem, nidxs_base=rec.nidxs_base, xperm_base=xperm_base, ptr_base=rec.ptr_base,
         wi32=w.i32, wi64=w.i64, xscr_base=xscr_base, xi32=xst.i32)
    merged = dict(cof_base=rec.cof_base, ncodeatom=rec.ncodeatom, nelem=rec.nelem, nidxs_base=rec.nidxs_base,
                  xperm_base=xperm_base, ptr_base=rec.ptr_base, wf64=w.f64, wi32=w.i32, wi64=w.i64, xi32=xst.i32)
    rncodeatom, rnnz = call(px, 383, **merged, rncodeatom=rec.ncodeatom, rnnz=0)
    r = Rec(st, rec.nelem, rnnz, st.alloc("i32", 1), st.alloc("i32", rec.nelem + 1), 0, st.alloc("i64", rnnz),
            st.alloc("f64", rnnz))
    r.reserve_code(rncodeatom)
    st.i32[r.shape_base] = w.i32[rec.shape_base]
    code_pos, term_pos = call(px, 386, **merged, **rec.code_args(), rcof_base=r.cof_base, rnidxs_base=r.nidxs_base,
                              rptr_base=r.ptr_base, rncodeatom=rncodeatom, **r.code_args("r"), **st.as_result())
    assert (code_pos, term_pos) == (rncodeatom, rnnz)
    return r, bool(sorted_already)


@dataclass
class ParamRows:
    """The parametric parts of model rows: per row its stored-term slots and
    the start of their atoms; per slot the program's size and native index."""
    row_code_ptr: np.ndarray
    row_param_ptrb: np.ndarray
    row_param_ptre: np.ndarray
    sizes: np.ndarray
    varidx: np.ndarray
    code: np.ndarray
    cconst: np.ndarray

    def programs(self, row):
        """(native index, program) of each stored term of a row."""
        out, a = [], int(self.row_code_ptr[row])
        for k in range(self.row_param_ptrb[row], self.row_param_ptre[row]):
            n = int(self.sizes[k])
            out.append((int(self.varidx[k]), [(int(self.code[a + u]), float(self.cconst[a + u])) for u in range(n)]))
            a += n
        return out


def param_rows(px, rec, rows):
    """Stores the programs of a normalised record's parametric terms for the
    model rows `rows` (one per element): count, allocate, fill."""
    st = rec.stack
    code = dict(**rec.code_args(), nelem=rec.nelem, ptr_base=rec.ptr_base, ri32=st.i32)
    nparam, ncode = call(px, 129, code_base=rec.code_base, codeptr_base=rec.codeptr_base, nelem=rec.nelem,
                         nparam=0, ncode=0, ptr_base=rec.ptr_base, ri32=st.i32)
    nrows = int(max(rows, default=-1)) + 1
    store = ParamRows(np.zeros(nrows, np.int32), np.zeros(nrows, np.int32), np.zeros(nrows, np.int32),
                      np.zeros(nparam, np.int32), np.zeros(nparam, np.int64), np.zeros(ncode, np.int32),
                      np.zeros(ncode))
    rows = np.asarray(rows, dtype=np.int32)
    got = call(px, 130, **code, code_pos=0, param_pos=0, nativeidxs=rows, row_code_ptr=store.row_code_ptr,
               row_param_ptrb=store.row_param_ptrb, row_param_ptre=store.row_param_ptre)
    assert got == (ncode, nparam)
    call(px, 131, **code, cconst=store.cconst, code=store.code, nativeidxs=rows, nidxs_base=rec.nidxs_base,
         nonneg=1, param_code_sizes=store.sizes, param_varidx=store.varidx, rf64=st.f64, ri64=st.i64,
         row_code_ptr=store.row_code_ptr, row_param_ptrb=store.row_param_ptrb)
    return store


@dataclass
class Rows:
    ptrb: np.ndarray
    subj: np.ndarray
    cof: np.ndarray
    bfix: np.ndarray


@dataclass
class PsdTable:
    """The semidefinite element table: per record p its variable, row and column."""
    barj: np.ndarray
    i: np.ndarray
    j: np.ndarray
    dim: np.ndarray


@dataclass
class PsdRows:
    ptr: np.ndarray      # matrices of row r: ptr[r] .. ptr[r+1]-1
    barsubj: np.ndarray  # per matrix: its variable, order and number of entries
    matdim: np.ndarray
    matnnz: np.ndarray
    subi: np.ndarray     # the entries, matrix after matrix
    subj: np.ndarray
    cof: np.ndarray


def new_psd_block(px, nvar, dimension, first=0):
    """A block of semidefinite variables: their element records and positions."""
    n = nvar * dimension * (dimension + 1) // 2
    table = PsdTable(np.zeros(n, np.int32), np.zeros(n, np.int32), np.zeros(n, np.int32),
                     np.zeros(first + nvar, np.int32))
    positions = np.zeros(n, np.int64)
    call(px, 8, barvar_block_elm_barj=table.barj, barvar_block_elm_i=table.i, barvar_block_elm_j=table.j,
         barvar_block_elm_ptr=np.zeros(1, np.int32), barvar_dim=table.dim, blockidx=0, dimension=dimension,
         first=first, nativeidxs=positions, nvar=nvar)
    return table, positions


def model_rows(px, rec, psd=None):
    """The normalised record's elements as compressed rows with row constants
    and, given the semidefinite element table, one coefficient matrix per
    semidefinite variable of each row."""
    st = rec.stack
    nmat, nlin, nbar = call(px, 69, nmat=0, barvar_block_elm_barj=None if psd is None else psd.barj, nlin=0,
                            nrows=rec.nelem, nidxs_base=rec.nidxs_base, ptr_base=rec.ptr_base, ri32=st.i32,
                            ri64=st.i64, nbar=0)
    rows = Rows(np.zeros(rec.nelem + 1, dtype=np.int32), np.zeros(nlin, dtype=np.int32), np.zeros(nlin),
                np.zeros(rec.nelem))
    call(px, 70, bfix=rows.bfix, cof=rows.cof, cof_base=rec.cof_base, nrows=rec.nelem, nidxs_base=rec.nidxs_base,
         ptr_base=rec.ptr_base, ptrb=rows.ptrb, **st.as_result(), subj=rows.subj)
    if psd is None:
        assert (nmat, nbar) == (0, 0)
        return rows
    mats = PsdRows(np.zeros(rec.nelem + 1, np.int32), np.zeros(nmat, np.int32), np.zeros(nmat, np.int32),
                   np.zeros(nmat, np.int64), np.zeros(nbar, np.int32), np.zeros(nbar, np.int32), np.zeros(nbar))
    got = call(px, 71, barelm_pos=0, mat_pos=0, barsubj=mats.barsubj, barvar_block_elm_barj=psd.barj,
               barvar_block_elm_i=psd.i, barvar_block_elm_j=psd.j, barvar_dim=psd.dim, cof_base=rec.cof_base,
               matcof=mats.cof, matdim=mats.matdim, matnnz=mats.matnnz, matsubi=mats.subi, matsubj=mats.subj,
               nidxs_base=rec.nidxs_base, nrows=rec.nelem, ptr=mats.ptr, ptr_base=rec.ptr_base, **st.as_result())
    assert got == (nbar, nmat)
    return rows, mats


def bounds(px, rec, domain):
    """bl, bu of the constraint's rows from its domain: ("scalar", lo, hi),
    ("dense", lo[], hi[]) or ("sparse", multi-indexes, lo[], hi[]); positions
    the domain does not name keep -inf / +inf."""
    st = rec.stack
    bl, bu = np.full(rec.nelem, -np.inf), np.full(rec.nelem, np.inf)
    kind = domain[0]
    common = dict(bl=bl, bu=bu, nobounds=0, nd=1, n=rec.nelem, ri32=st.i32, shape_base=rec.shape_base)
    if kind == "scalar":
        call(px, 76, **common, scalardom=1, domlb=np.array([domain[1]]), domub=np.array([domain[2]]), domsp=None)
    elif kind == "dense":
        call(px, 76, **common, scalardom=0, domlb=np.asarray(domain[1], float), domub=np.asarray(domain[2], float),
             domsp=None)
    else:
        call(px, 76, **common, scalardom=0, domsp=np.asarray(domain[1], dtype=np.int32).reshape(-1, 1),
             domlb=np.asarray(domain[2], float), domub=np.asarray(domain[3], float))
    return bl, bu


def gather_rows(px, rows_of_constraint, xc, off=0, res=None):
    """The activities of the constraint's rows after a solve."""
    idx = np.asarray(rows_of_constraint, dtype=np.int32)
    res = np.zeros(off + len(idx)) if res is None else res
    call(px, 15, n=len(idx), nativeidxs=idx, off=off, res=res, xc=xc)
    return res


@dataclass
class Request:
    rows: Rows
    bl: np.ndarray
    bu: np.ndarray
    was_sorted: bool
    record: Rec


def typical_request(px, mrows, mcols, msubi, msubj, mval, xidx, b, domain, stacks=None):
    """M x + b in `domain`, from the triplets of M, x's native indexes and b;
    `stacks` (two work stacks and an x-stack) are reused when given, as a
    caller keeps its stacks from one request to the next."""
    msubi, msubj = np.asarray(msubi, dtype=np.int32), np.asarray(msubj, dtype=np.int32)
    mval = np.asarray(mval, dtype=float)
    outofrange, unsorted = check_matrix(px, mrows, mcols, msubi, msubj)
    if outofrange or unsorted:
        raise ValueError("M's triplets are out of range or not in row-major order")
    if stacks is None:
        size = 2 * (len(msubi) + len(xidx) + len(b)) + 64
        stacks = Stack(size), Stack(size), Stack(size)
    s1, s2, xs = stacks
    for st in stacks:
        st.reset()
    x = push_variable(px, s1, xidx)                        # on s1, the next calls' w-stack
    mx = matrix_times_record(px, x, s2, mrows, msubi, msubj, mval)
    bc = push_constant(px, s2, b)                          # beside M x, so both are one call's operands
    s1.reset()
    total = add_dense_sparse(px, bc, mx, s1)               # b + M x, dense, on s1
    s2.reset()
    norm, was_sorted = normalise(px, total, xs, s2)        # normal form, on s2
    rows = model_rows(px, norm)
    bl, bu = bounds(px, norm, domain)
    return Request(rows, bl, bu, was_sorted, norm)
