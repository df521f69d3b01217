"""Helpers for the tests of the structural operations on records.

* `ARGS` and `call`: every entry point's argument names in call order, so a
  test names its arguments and `call` puts them in place.
* `Stacks`: the three work stacks (w, r, x) of one layout: plain, strided
  (element stride 2) or int64 arrays of format "l".
* `reserve`: places a result record's segments on the r-stack.
* Models: each operation written out on `Record`s from its definition, the
  exact record (terms, atoms, suffixes, filler atoms, positions) a kernel
  must produce.  The tests compare them with the kernels and, through
  `tensor`, with numpy.
"""
import numpy as np

from support.arrays import i32, i64

from support.records import (OP_CONST, OP_MUL, OP_PARAM, SENT_F64, WIDE_NIDXS, Placed, Record, Stack, Term,
                             random_record, tensor)

ARGS = {n: s.split() for n, s in {
    395: "codeptr_base idxs ncodeatom ptr_base rncodeatom rnnz wi32",
    396: "cconst_base code_base code_pos codeptr_base cof_base idxs term_pos ncodeatom nidxs_base ptr_base "
         "rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base wf64 wi32 wi64",
    397: "codeptr_base idxs ncodeatom nelem ptr_base rncodeatom rnnz sp_base xpos_base wi32 wi64 xi32",
    398: "cconst_base code_base code_pos codeptr_base cof_base idxs term_pos ncodeatom nidxs_base ptr_base "
         "rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base xpos_base wf64 "
         "wi32 wi64 xi32",
    400: "codeptr_base first hassp last ncodeatom nd nelem ptr_base rncodeatom rnelem rnnz shape_base sp_base st "
         "wi32 wi64",
    403: "cconst_base code_base code_pos codeptr_base cof_base first hassp elem_pos term_pos last ncodeatom nd "
         "nelem nidxs_base ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base "
         "rptr_base rsp_base rst shape_base sp_base st wf64 wi32 wi64",
    405: "dperm dstride sp_base nd nelem shape_base sp stride wi32 wi64",
    406: "cconst_base code_base code_pos codeptr_base cof_base nidxs_base ptr_base elem_pos term_pos ncodeatom "
         "nelem perm rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base "
         "rsp_base sp wf64 wi32 wi64",
    407: "cconst_base code_base codeptr_base dperm dstride cof_base nidxs_base ptr_base ncodeatom nd nelem "
         "rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base shape_base stride "
         "wf64 wi32 wi64",
    408: "cconst_base code_base codeptr_base d0 d1 cof_base nidxs_base ptr_base sp_base ncodeatom nelem "
         "xperm_base xptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base "
         "rptr_base rsp_base wf64 wi32 wi64 xi32",
    409: "cconst_base code_base codeptr_base d0 d1 cof_base nidxs_base ptr_base ncodeatom rcconst_base rcode_base "
         "rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base wf64 wi32 wi64",
    412: "cconst_base code_base codeptr_base cof_base d0 d1 d2 axis hassp reps ncodeatom nd nelem nidxs_base "
         "ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rd1 rf64 ri32 ri64 rncodeatom rnidxs_base "
         "rptr_base rshape_base rsp_base shape_base sp_base wf64 wi32 wi64",
    414: "alldense axis hassp mismatch n nd nds shape0_base shape_base wi32",
    416: "n ncodeatom nelem nnz hascode rncodeatom rnelem rnnz",
    418: "d1s n offset",
    422: "cconst code codeptr cof_base d0 d1s d2 n ncodeatom nidxs_base hascode ptr_base rcconst_base rcode_base "
         "rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base wf64 wi32 wi64",
    425: "cconst code codeptr cof_base hassp n ncodeatom nd nelem nidxs_base ptr_base rcconst_base rcode_base "
         "rcodeptr_base rcof_base rf64 ri32 ri64 rncodeatom rnidxs_base rptr_base rsp_base shape_base sp_base "
         "wf64 wi32 wi64",
    427: "d1s d2 hassp n nelem offset rd1 sp_base xop_base xel_base xkey_base wi64 xi32 xi64",
    428: "xperm_base ri32 rnd rnelem rshape_base xperm2_base xkey_base xi32 xi64 xptr_base",
    429: "cconst code codeptr cof_base xperm_base ncodeatom nidxs_base hascode ptr_base rcconst_base rcode_base "
         "rcodeptr_base rcof_base rf64 ri32 ri64 rncodeatom rnelem rnidxs_base rptr_base rsp_base xop_base "
         "xel_base xkey_base wf64 wi32 wi64 xi32 xi64",
    512: "xperm_base nelem xi32",
    513: "xperm_base axis nd nelem xptr_base shape_base sp_base xperm2_base wi32 wi64 xi32",
    516: "xperm_base d0 d2 nelem prev_hi prev_lo rnelem s0 sp_base wi64 xi32",
    519: "cconst_base code_base code_pos codeptr_base cof_base xperm_base d0 d2 done elem_pos term_pos end "
         "nidxs_base ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rncodeatom "
         "rnidxs_base rptr_base rsp_base s0 sp_base wf64 wi32 wi64 xi32",
    524: "cconst_base code_base code_pos codeptr_base cof_base d0 d1 d2 elem_pos term_pos nidxs_base ptr_base "
         "rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rncodeatom rnidxs_base rptr_base s0 s1 "
         "wf64 wi32 wi64",
    530: "d0 d1 d2 d3 d4 hassp nelem rcof_base rf64 ri32 rptr_base scale sp_base wi64",
    531: "cconst_base code_base codeptr_base d0 d1 d2 d3 d4 hassp ncodeatom nelem ptr_base rcconst_base rcode_base "
         "rcodeptr_base rf64 ri32 scale sp_base wf64 wi32 wi64",
    536: "codeptr_base dim hassp ncodeatom nelem ptr_base rncodeatom rnnz sp_base stride tril wi32 wi64",
    538: "dim elem_pos ri64 rsp_base stride",
    539: "dim elem_pos ri64 rsp_base stride",
    540: "cconst_base code_base code_pos codeptr_base cof_base rnelem hassp nelem nidxs_base term_pos ptr_base "
         "rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rncodeatom rnidxs_base rptr_base "
         "rsp_base sp_base wf64 wi32 wi64",
    548: "xperm_base nelem xi32",
    549: "xperm_base dim nelem sortidx sp_base stride xperm2_base wi64 xi32 xptr_base",
    550: "dim nelem sp_base stride wi64 xi64 xsp_base",
    551: "codeptr_base xperm_base ncodeatom nelem ptr_base rncodeatom rnelem rnnz sp_base wi32 wi64 xi32 xi64 "
         "xsp_base",
    553: "cconst_base code_base code_pos codeptr_base cof_base xperm_base elem_pos i j nelem nidxs_base term_pos "
         "ptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rncodeatom rnidxs_base "
         "rptr_base rsp_base sp_base wf64 wi32 wi64 xi32 xi64 xsp_base",
    554: "codeptr_base dim ncodeatom ptr_base rncodeatom rnnz stride wi32",
    556: "cconst_base code_base code_pos codeptr_base cof_base dim elem_src nidxs_base term_pos ptr_base "
         "rcconst_base rcode_base rcodeptr_base rcof_base elem_pos rf64 ri32 ri64 rncodeatom rnidxs_base "
         "rptr_base stride wf64 wi32 wi64",
}.items()}


def call(px, entry, /, *sources, **kw):
    """Calls _c_closure_<entry> with its arguments taken by name from `kw` and then
    from the dicts in `sources` (first match wins)."""
    values = []
    for name in ARGS[entry]:
        if name in kw:
            values.append(kw[name])
            continue
        for src in sources:
            if name in src:
                values.append(src[name])
                break
        else:
            raise KeyError("_c_closure_%d needs %r" % (entry, name))
    return getattr(px, "_c_closure_%d" % entry)(*values)


STACK_ARRAYS = ("wi32", "wi64", "wf64", "ri32", "ri64", "rf64", "xi32", "xi64")


def blank(n, *arrays):
    """Arguments of _c_closure_<n> that touch nothing: the stack arrays and the
    names in `arrays` None, every other argument 0."""
    none = set(STACK_ARRAYS) | set(arrays)
    return {name: (None if name in none else 0) for name in ARGS[n]}


# ---------------------------------------------------------------------------
# Stacks and segments
# ---------------------------------------------------------------------------

LAYOUTS = ("plain", "strided", "l")


class Stacks:
    """The w-, r- and x-stacks of one layout."""

    def __init__(self, layout="plain", size=4096):
        step = 2 if layout == "strided" else 1
        fmt = "l" if layout == "l" else "q"
        self.fmt = fmt  # the int64 format of the layout, for the int64 arguments beside the stacks
        self.w, self.r, self.x = (Stack(size, step=step, fmt=fmt) for _ in range(3))

    def arrays(self):
        w, r, x = self.w, self.r, self.x
        return dict(wi32=w.i32, wi64=w.i64, wf64=w.f64, ri32=r.i32, ri64=r.i64, rf64=r.f64,
                    xi32=x.i32, xi64=x.i64, xf64=x.f64)

    def put(self, rec):
        """Places an operand on the w-stack and remembers the w-stack's contents."""
        p = self.w.put(rec)
        self._wsnap = [a.copy() for a in self.w.arrays()]
        return p

    def w_unchanged(self):
        """True when nothing changed on the w-stack since the last put."""
        return all(np.array_equal(a, b) for a, b in zip(self._wsnap, self.w.arrays()))


def operand_args(p: Placed):
    """The operand's bases and counts under their argument names."""
    return dict(shape_base=p.shape_base, ptr_base=p.ptr_base, sp_base=p.sp_base, nidxs_base=p.nidxs_base,
                cof_base=p.cof_base, codeptr_base=p.codeptr_base, code_base=p.code_base,
                cconst_base=p.cconst_base, nd=p.nd, nelem=p.nelem, ncodeatom=p.ncodeatom, hassp=p.hassp)


def result_args(q: Placed):
    """The result's bases under their argument names (prefix r)."""
    return dict(rshape_base=q.shape_base, rptr_base=q.ptr_base, rsp_base=q.sp_base, rnidxs_base=q.nidxs_base,
                rcof_base=q.cof_base, rcodeptr_base=q.codeptr_base, rcode_base=q.code_base,
                rcconst_base=q.cconst_base)


def reserve(stack, shape, nelem, nnz, natoms, sparse, preset=True, write_shape=True):
    """Reserves a result record's segments on `stack`, writes its shape and, with
    `preset`, ptr[0] = 0 (and codeptr[0] = 0 with atoms), as a caller does."""
    shape = tuple(shape)
    q = Placed(shape_base=stack.alloc("i32", len(shape)), ptr_base=stack.alloc("i32", nelem + 1),
               sp_base=stack.alloc("i64", nelem) if sparse else 0,
               nidxs_base=stack.alloc("i64", nnz), cof_base=stack.alloc("f64", nnz),
               codeptr_base=stack.alloc("i32", nnz + 1) if natoms else 0,
               code_base=stack.alloc("i32", natoms) if natoms else 0,
               cconst_base=stack.alloc("f64", natoms) if natoms else 0,
               nd=len(shape), nelem=nelem, nnz=nnz, ncodeatom=natoms, hassp=int(bool(sparse)))
    if write_shape:
        stack.i32[q.shape_base:q.shape_base + len(shape)] = shape
    if preset:
        stack.i32[q.ptr_base] = 0
        if natoms:
            stack.i32[q.codeptr_base] = 0
    return q


def segments(q: Placed):
    """The segments of a placed record, for Stack.untouched_outside."""
    out = {"i32": [(q.shape_base, q.nd), (q.ptr_base, q.nelem + 1)], "i64": [(q.nidxs_base, q.nnz)],
           "f64": [(q.cof_base, q.nnz)]}
    if q.hassp:
        out["i64"].append((q.sp_base, q.nelem))
    if q.ncodeatom:
        out["i32"] += [(q.codeptr_base, q.nnz + 1), (q.code_base, q.ncodeatom)]
        out["f64"].append((q.cconst_base, q.ncodeatom))
    return out


def merge_segments(*dicts):
    out = {}
    for d in dicts:
        for k, v in d.items():
            out.setdefault(k, []).extend(v)
    return out


# ---------------------------------------------------------------------------
# Shapes
# ---------------------------------------------------------------------------

def strides(shape):
    """Row-major int64 strides, last 1."""
    s = [1] * len(shape)
    for k in range(len(shape) - 2, -1, -1):
        s[k] = s[k + 1] * shape[k + 1]
    return s


def coords(lin, shape):
    st = strides(shape)
    return [(lin // st[k]) % shape[k] for k in range(len(shape))]


def linear(c, shape):
    return sum(a * b for a, b in zip(c, strides(shape)))


def size(shape):
    return int(np.prod(shape, dtype=np.int64)) if len(shape) else 1


def pair_block(shape, a, b):
    """(outer, n, middle, n, inner) of axes a < b."""
    return (size(shape[:a]), shape[a], size(shape[a + 1:b]), shape[b], size(shape[b + 1:]))


# ---------------------------------------------------------------------------
# Term copies of the models
# ---------------------------------------------------------------------------

def plain(t, code):
    return Term(t.nidx, t.cof, list(t.code) if code else None)


def filler(t):
    return Term(t.nidx, t.cof, [(OP_CONST, 0.0)])


def halved(t, code):
    """A halved copy: the op_mul operand slot stays as the reserved segment had it."""
    return Term(t.nidx, t.cof * 0.5, list(t.code) + [(OP_CONST, 0.5), (OP_MUL, SENT_F64)] if code else None)


def copy_elem(terms, code):
    return [plain(t, code) for t in terms]


def elem_map(rec):
    """{linear index: element terms} of the stored elements."""
    return {rec.linear(e): rec.elems[e] for e in range(rec.nelem)}


def record_from_map(shape, m, sparse):
    """A record of all positions (dense) or of the positions in `m` (sparse), ascending."""
    if sparse:
        keys = sorted(m)
        return Record(tuple(shape), [m[k] for k in keys], keys)
    return Record(tuple(shape), [m.get(k, []) for k in range(size(shape))], None)


def with_code(rec):
    return rec.ncodeatom > 0


# ---------------------------------------------------------------------------
# Models of the operations
# ---------------------------------------------------------------------------

def model_pick(rec, idxs):
    code = with_code(rec)
    return Record((len(idxs),), [copy_elem(rec.elems[i], code) for i in idxs], None)


def model_lookup(rec, keys):
    code = with_code(rec)
    m = elem_map(rec)
    return Record((len(keys),), [copy_elem(m.get(k, []), code) for k in keys], None)


def model_slice(rec, first, last):
    code = with_code(rec)
    shape = tuple(b - a for a, b in zip(first, last))
    elems, sp = [], []
    for e in range(rec.nelem):
        c = coords(rec.linear(e), rec.shape)
        if all(a <= x < b for x, a, b in zip(c, first, last)):
            elems.append(copy_elem(rec.elems[e], code))
            sp.append(linear([x - a for x, a in zip(c, first)], shape))
    return Record(shape, elems, sp if rec.hassp else None)


def model_permute(rec, axes):
    """Result axis j takes operand axis axes[j] (np.transpose's convention)."""
    code = with_code(rec)
    shape = tuple(rec.shape[a] for a in axes)
    m = {}
    for e in range(rec.nelem):
        c = coords(rec.linear(e), rec.shape)
        m[linear([c[a] for a in axes], shape)] = copy_elem(rec.elems[e], code)
    return record_from_map(shape, m, rec.hassp)


def model_repeat(rec, axis, reps):
    code = with_code(rec)
    d1 = rec.shape[axis]
    shape = rec.shape[:axis] + (d1 * reps,) + rec.shape[axis + 1:]
    m = {}
    for e in range(rec.nelem):
        c = coords(rec.linear(e), rec.shape)
        for l in range(reps):
            rc = list(c)
            rc[axis] = l * d1 + c[axis]
            m[linear(rc, shape)] = copy_elem(rec.elems[e], code)
    return record_from_map(shape, m, rec.hassp)


def stack_blocks(shape, axis):
    """(d0, d1, d2) of a shape around the stacking axis (axis = nd: a new last axis of extent 1)."""
    if axis == len(shape):
        return size(shape), 1, 1
    return size(shape[:axis]), shape[axis], size(shape[axis + 1:])


def stacked_key(lin, d2, v, rd1, offset):
    """Linear index in the stacked result of the element at `lin` of an operand with extent v on the
    stacking axis whose slices start at `offset`."""
    a, b, c = lin // (d2 * v), (lin // d2) % v, lin % d2
    return (a * rd1 + offset + b) * d2 + c


def model_stack(recs, axis, result_shape):
    """Stacking along `axis`; operands without code get filler atoms when any has code."""
    code = any(with_code(r) for r in recs)
    d0, _, d2 = stack_blocks(recs[0].shape, axis)
    d1s = [stack_blocks(r.shape, axis)[1] for r in recs]
    rd1 = sum(d1s)
    m = {}
    offset = 0
    for rec, v in zip(recs, d1s):
        own = with_code(rec)
        for e in range(rec.nelem):
            terms = [plain(t, True) if own else filler(t) for t in rec.elems[e]] if code \
                else copy_elem(rec.elems[e], False)
            m[stacked_key(rec.linear(e), d2, v, rd1, offset)] = terms
        offset += v
    return record_from_map(result_shape, m, any(r.hassp for r in recs))


def model_sum(rec, axis):
    code = with_code(rec)
    shape = rec.shape[:axis] + rec.shape[axis + 1:]
    m = {}
    for k_first in range(rec.nelem):  # operand order is increasing linear index, so increasing k per line
        c = coords(rec.linear(k_first), rec.shape)
        key = linear(c[:axis] + c[axis + 1:], shape)
        m.setdefault(key, []).extend(copy_elem(rec.elems[k_first], code))
    return record_from_map(shape, m, rec.hassp)


def model_triangle(rec, a, b, lower):
    code = with_code(rec)
    m = elem_map(rec)
    keys = []
    for lin in range(size(rec.shape)):
        c = coords(lin, rec.shape)
        if (c[b] <= c[a]) if lower else (c[b] >= c[a]):
            keys.append(lin)
    return Record(rec.shape, [copy_elem(m.get(k, []), code) for k in keys], keys)


def transposed(lin, shape, a, b):
    c = coords(lin, shape)
    c[a], c[b] = c[b], c[a]
    return linear(c, shape)


def model_symmetric(rec, a, b):
    code = with_code(rec)
    m = elem_map(rec)
    out = {}
    positions = set(m) | {transposed(k, rec.shape, a, b) for k in m}
    for lin in positions:
        c = coords(lin, rec.shape)
        if c[a] == c[b]:
            out[lin] = copy_elem(m[lin], code)
        else:
            lt = transposed(lin, rec.shape, a, b)
            out[lin] = [halved(t, code) for t in m.get(lin, []) + m.get(lt, [])]
    return record_from_map(rec.shape, out, rec.hassp)


def model_offdiag(rec, a, b, scale):
    code = with_code(rec)
    elems = []
    for e in range(rec.nelem):
        c = coords(rec.linear(e), rec.shape)
        f = 1.0 if c[a] == c[b] else scale
        terms = []
        for t in rec.elems[e]:
            prog = list(t.code) + [(OP_CONST, f), (OP_MUL, SENT_F64)] if code else None
            terms.append(Term(t.nidx, t.cof if c[a] == c[b] else t.cof * scale, prog))
        elems.append(terms)
    return Record(rec.shape, elems, list(rec.sp) if rec.hassp else None)


# ---------------------------------------------------------------------------
# Record checks
# ---------------------------------------------------------------------------

def strictly_increasing(sp):
    return all(x < y for x, y in zip(sp, sp[1:]))


def values(rec, params, index):
    return tensor(rec, index=index, params=params)


def all_nidx(*recs):
    return sorted({t.nidx for r in recs for e in r.elems for t in e})


def rand_rec(rng, shape, sparse=False, code=False, density=0.5, maxterms=3):
    return random_record(rng, shape, sparse=sparse, density=density, maxterms=maxterms, code=code)


# ---------------------------------------------------------------------------
# Whole sequences of the axis-pair operations
# ---------------------------------------------------------------------------

def run_triangle(px, st, rec, a, b, lower):
    """Triangular part: count, the keys of the triangle, fill; returns the result, the counts and
    the fill's positions."""
    p = st.put(rec)
    dim = pair_block(rec.shape, a, b)
    d, s = i32(dim), i32(strides(dim))
    ops, arr = operand_args(p), st.arrays()
    rnca, rnnz = call(px, 536, ops, arr, dim=d, stride=s, rncodeatom=0, rnnz=0, tril=int(lower))
    # the keys go to the result's sp segment, which is reserved first
    n = dim[0] * dim[2] * dim[4] * dim[1] * (dim[1] + 1) // 2
    q = reserve(st.r, rec.shape, n, rnnz, rnca, True)
    rnelem = call(px, 538 if lower else 539, dim=d, elem_pos=0, ri64=st.r.i64, rsp_base=q.sp_base, stride=s)
    assert rnelem == n
    pos = call(px, 540, ops, result_args(q), arr, code_pos=0, rnelem=rnelem, term_pos=0, rncodeatom=rnca)
    return q, (rnca, rnnz), pos


def run_dense_symmetric(px, st, rec, a, b, fmt="q"):
    """Symmetric part of a dense record: the preset totals and their size correction, the fill;
    returns the result, the counts and the fill's positions."""
    p = st.put(rec)
    dim = pair_block(rec.shape, a, b)
    d, s = i32(dim), i64(strides(dim), fmt)
    ops, arr = operand_args(p), st.arrays()
    code = rec.ncodeatom > 0
    rnca, rnnz = call(px, 554, ops, arr, dim=d, stride=s, rncodeatom=2 * (rec.ncodeatom + 2 * rec.nnz) if code
                      else 0, rnnz=2 * rec.nnz)
    q = reserve(st.r, rec.shape, rec.nelem, rnnz, rnca, False)
    pos = call(px, 556, ops, result_args(q), arr, dim=d, stride=s, code_pos=0, elem_src=0, term_pos=0,
               elem_pos=0, rncodeatom=rnca)
    return q, (rnca, rnnz), pos


def run_sparse_symmetric(px, st, rec, a, b, fmt="q"):
    """Symmetric part of a sparse record: transposed keys, their sort, count, fill; returns the
    result, the counts and the fill's positions."""
    p = st.put(rec)
    dim = pair_block(rec.shape, a, b)
    d, s = i32(dim), i64(strides(dim), fmt)
    ops, arr = operand_args(p), st.arrays()
    x, n = st.x, rec.nelem
    xsp, xa, xb, xptr = x.alloc("i64", n), x.alloc("i32", n), x.alloc("i32", n), x.alloc("i32", max(dim) + 1)
    call(px, 550, ops, arr, dim=d, stride=s, xsp_base=xsp)
    call(px, 548, arr, xperm_base=xa, nelem=n)
    xperm = call(px, 549, ops, arr, xperm_base=xa, dim=d, sortidx=i32([1, 2, 3, 0]), stride=s, xperm2_base=xb,
                 xptr_base=xptr)[0]
    common = dict(xperm_base=xperm, xsp_base=xsp)
    counts = call(px, 551, ops, arr, common, rncodeatom=0, rnelem=0, rnnz=0)
    rnca, rnelem, rnnz = counts
    q = reserve(st.r, rec.shape, rnelem, rnnz, rnca, True)
    pos = call(px, 553, ops, result_args(q), arr, common, code_pos=0, elem_pos=0, i=0, j=0, term_pos=0,
               rncodeatom=rnca)
    return q, counts, pos


# ---------------------------------------------------------------------------
# Keys and native indexes past 32 bits
# ---------------------------------------------------------------------------



def wide_record(shape, sp, code=False):
    """A sparse record of `shape` storing the linear indexes `sp` (ascending), or a dense one when sp
    is None.  Element e holds 1 + e % 2 terms whose native indexes run through WIDE_NIDXS and whose
    coefficients tell the elements apart; with code every term has three atoms."""
    n = len(sp) if sp is not None else size(shape)
    elems, k = [], 0
    for e in range(n):
        terms = []
        for j in range(1 + e % 2):
            prog = [(OP_CONST, float(e + 1)), (OP_PARAM, float(j)), (OP_MUL, 0.0)] if code else None
            terms.append(Term(WIDE_NIDXS[k % len(WIDE_NIDXS)], e + 1 + 0.25 * j, prog))
            k += 1
        elems.append(terms)
    return Record(tuple(shape), elems, None if sp is None else list(sp))


def assert_sparse_result(st, q, want):
    """The sparse result placed at q on the r-stack equals `want`, its sp strictly increasing, and
    nothing outside its segments was written."""
    got = st.r.get(q)
    assert got == want
    assert strictly_increasing(got.sp)
    assert st.r.untouched_outside(segments(q))


def keys_at(shape, coordinates):
    """The ascending linear indexes of the given coordinates in `shape`."""
    return sorted({linear(c, shape) for c in coordinates})


# ---------------------------------------------------------------------------
# Operand tables and the whole stacking sequence
# ---------------------------------------------------------------------------

def operand_table(placed, d1s=None, offset=None):
    """The OperandTable arrays of placed operands (int32, one entry per operand)."""
    col = lambda f: np.asarray([f(p) for p in placed], dtype=np.int32)
    t = dict(nds=col(lambda p: p.nd), nelem=col(lambda p: p.nelem), nnz=col(lambda p: p.nnz),
             ncodeatom=col(lambda p: p.ncodeatom), hassp=col(lambda p: p.hassp),
             shape_base=col(lambda p: p.shape_base), ptr_base=col(lambda p: p.ptr_base),
             sp_base=col(lambda p: p.sp_base), nidxs_base=col(lambda p: p.nidxs_base),
             cof_base=col(lambda p: p.cof_base), codeptr=col(lambda p: p.codeptr_base),
             code=col(lambda p: p.code_base), cconst=col(lambda p: p.cconst_base))
    if d1s is not None:
        t["d1s"] = np.asarray(d1s, dtype=np.int32)
    if offset is not None:
        t["offset"] = np.asarray(offset, dtype=np.int32)
    return t


def stacked_shape(shapes, axis):
    if axis == len(shapes[0]):
        return tuple(shapes[0]) + (len(shapes),)
    s = list(shapes[0])
    s[axis] = sum(sh[axis] for sh in shapes)
    return tuple(s)


def run_stack(px, st, recs, axis, unread=()):
    """Check, count and the fill the caller picks (dense, along axis 0, or the
    sparse stacking of keys, key sort and sorted fill).  The arrays named in
    `unread` (table or stack arrays the counts leave untouched) reach the
    fills and the key pass as None.  Returns the result's placement and what
    each step returned."""
    placed = [st.w.put(r) for r in recs]
    st._wsnap = [a.copy() for a in st.w.arrays()]
    n, nd = len(recs), recs[0].nd
    blocks = [stack_blocks(r.shape, axis) for r in recs]
    d0, d2 = blocks[0][0], blocks[0][2]
    table = operand_table(placed, d1s=[b[1] for b in blocks])
    arr = st.arrays()
    info = {}
    info["check"] = call(px, 414, table, arr, alldense=int(not recs[0].hassp), axis=axis, mismatch=0, n=n,
                         nd=nd, shape0_base=placed[0].shape_base)
    info["count"] = call(px, 416, table, n=n, hascode=0, rncodeatom=0, rnelem=0, rnnz=0)
    table.update(dict.fromkeys(unread))
    arr.update((k, None) for k in unread if k in arr)
    hascode, rnca, rnelem, rnnz = info["count"]
    alldense = info["check"][0]
    rshape = stacked_shape([r.shape for r in recs], axis)
    q = reserve(st.r, rshape, rnelem, rnnz, rnca, not alldense, preset=False)
    res = result_args(q)
    if alldense:
        info["fill"] = 422
        call(px, 422, table, res, arr, d0=d0, d2=d2, n=n, hascode=int(hascode))
    elif axis == 0:
        info["fill"] = 425
        call(px, 425, table, res, arr, n=n, nd=nd, rncodeatom=rnca)
    else:
        info["fill"] = 429
        table["offset"] = np.zeros(n, dtype=np.int32)
        call(px, 418, table, n=n)
        x = st.x
        xkey, xop, xel = x.alloc("i64", rnelem), x.alloc("i32", rnelem), x.alloc("i32", rnelem)
        rd1 = sum(b[1] for b in blocks)
        call(px, 427, table, arr, d2=d2, n=n, rd1=rd1, xop_base=xop, xel_base=xel, xkey_base=xkey)
        info["keys"] = x.i64[xkey:xkey + rnelem].tolist()
        xperm, xperm2 = x.alloc("i32", rnelem), x.alloc("i32", rnelem)
        xptr = x.alloc("i32", max(rshape) + 1)
        info["sort"] = call(px, 428, arr, xperm_base=xperm, rnd=len(rshape), rnelem=rnelem,
                            rshape_base=q.shape_base, xperm2_base=xperm2, xkey_base=xkey, xptr_base=xptr)
        info["bases"] = (xperm, xperm2)
        call(px, 429, table, res, arr, xperm_base=info["sort"][0], hascode=int(hascode), rncodeatom=rnca,
             rnelem=rnelem, xop_base=xop, xel_base=xel, xkey_base=xkey)
    return q, info
