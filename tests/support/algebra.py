"""Helpers for the tests of the sums and products of records.

* `ARGS` and `call`: argument names in call order per entry point, so a test
  names its arguments and `call` puts them in place (add rows as needed).
* `weighted`: the weighted term copy written out on one `Term`, with the
  three code rules (`BY_OPERAND`, `BY_RESULT`, `PRODUCT`) as `rule(...)`.
* `dense_tensor` / `values`: a record decoded to its dense coefficient tensor
  (coefficient plus program value, per native index), the form the kernels
  are compared with numpy in.
* Models of the operations on `Record`s, giving the exact record (terms in
  order, atoms, suffixes, fillers) a kernel must write.
* Keys and positions past 2^31: `WIDE_SHAPE`, `WIDE_LISTS` (a record's keys
  beside a list of positions), `LIST_VIEW`, and `ptr_past_int32`, which
  moves an operand's ptr segment across position 2^31.

The operand-side argument names of a record come from `operand_args` (no
prefix) or `prefixed(p, "a")` / `prefixed(p, "b")` for two operands; a
result's from `support.structure.result_args`.
"""
from collections import ChainMap

import numpy as np

from support.arrays import lazy_copy
from support.records import OP_CONST, OP_MUL, SENT_F64, Placed, Record, Term, tensor

ARGS = {n: s.split() for n, s in {
    # sums of two records
    489: "acconst_base bcconst_base acode_base bcode_base code_pos acodeptr_base bcodeptr_base acof_base bcof_base "
         "term_pos alpha beta ahascode bhascode anidxs_base bnidxs_base aptr_base bptr_base rcconst_base rcode_base "
         "rcodeptr_base rcof_base rf64 ri32 ri64 rhascode n rnidxs_base rptr_base wf64 wi32 wi64",
    491: "acconst_base bcconst_base acode_base bcode_base code_pos acodeptr_base bcodeptr_base acof_base bcof_base "
         "elem_pos apos bpos alpha beta ahascode bhascode anelem bnelem anidxs_base bnidxs_base term_pos aptr_base "
         "bptr_base rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rhascode rnidxs_base rptr_base "
         "bsp_base wf64 wi32 wi64",
    493: "anelem bnelem acc asp_base bsp_base wi64",
    495: "acconst_base bcconst_base acode_base bcode_base acodeptr_base bcodeptr_base acof_base bcof_base alpha beta "
         "ahascode bhascode anelem bnelem anidxs_base bnidxs_base aptr_base bptr_base rcconst_base rcode_base "
         "rcodeptr_base rcof_base rf64 ri32 ri64 rhascode rnidxs_base rptr_base rsp_base asp_base bsp_base wf64 "
         "wi32 wi64",
    # weighted sums of an operand table
    496: "nrec nd same shape_base wi32",
    497: "hascode nrec ncodeatom",
    498: "hascode nrec ncodeatom nnz rncodeatom rnnz",
    499: "hascode nrec ncodeatom nelem nnz rncodeatom rnelem rnnz sp_base wi64",
    500: "nd ri32 rshape_base shape_base wi32",
    501: "ri32 rnelem rptr_base",
    502: "hascode rnelem xcode_base xi32",
    503: "hascode codeptr opnum ncodeatom nelem ptr_base ri32 rptr_base sp_base wi32 wi64 xcode_base xi32",
    504: "hascode codeptr opnum ncodeatom nelem ptr_base ri32 rptr_base wi32 xcode_base xi32",
    505: "ri32 rnelem rptr_base",
    506: "hascode rnelem xcode_base xi32",
    507: "hascode cconst code codeptr cof_base opnum ncodeatom nelem nidxs_base ptr_base rcconst_base rcode_base "
         "rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base sp_base w wf64 wi32 wi64 xcode_base xi32",
    508: "hascode cconst code codeptr cof_base opnum ncodeatom nelem nidxs_base ptr_base rcconst_base rcode_base "
         "rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base w wf64 wi32 wi64 xcode_base xi32",
    509: "ri32 rnelem rptr_base",
    510: "hascode cconst code codeptr cof_base nrec ncodeatom nelem nidxs_base ptr_base rcconst_base rcode_base "
         "rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base sp_base w wf64 wi32 wi64",
    # inner product with a sparse vector
    432: "oob unsorted vlimit vsub",
    433: "hassp nelem ptr_base rnnz sp_base vsub wi32 wi64",
    434: "cconst_base code_base code_pos codeptr_base cof_base hassp term_pos nelem nidxs_base ptr_base rcconst_base "
         "rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 hascode rnidxs_base sp_base vcof vsub wf64 wi32 wi64",
    # pattern and scalar products
    446: "outofrange unsorted msp limit",
    447: "codeptr_base hassp msp ncodeatom nelem ptr_base rncodeatom rnelem rnnz sp_base wi32 wi64",
    449: "cconst_base code_base codeptr_base cof_base hassp mcof msp ncodeatom nelem nidxs_base ptr_base rcconst_base "
         "rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rncodeatom rnd rnidxs_base rptr_base rshape_base "
         "rsp_base shape_base sp_base wf64 wi32 wi64",
    450: "alpha cconst_base code_base codeptr_base cof_base hassp ncodeatom nd nelem nidxs_base nnz ptr_base "
         "rcconst_base rcode_base rcodeptr_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rshape_base rsp_base "
         "shape_base sp_base wf64 wi32 wi64",
    # checks of triplet matrices
    440: "outofrange unsorted mrows mcols mnnz msubi msubj",
    445: "outofrange unsorted mrows mcols mnnz msubi msubj",
    452: "outofrange unsorted mrows mcols mnnz msubi msubj",
    461: "outofrange mrows mcols mnnz msubi msubj",
    462: "unsorted mnnz msubi msubj",
    469: "outofrange unsorted mrows mcols mnnz msubi msubj",
    483: "mrows mcols msubi msubj ok",
    484: "outofrange mrows mcols msubi msubj",
    485: "unsorted msubi msubj",
}.items()}


def call(px, entry, /, *sources, **kw):
    """Calls _c_closure_<entry> with its arguments taken by name from `kw` and then
    from the dicts in `sources` (first match wins)."""
    named = ChainMap(kw, *sources)
    missing = [name for name in ARGS[entry] if name not in named]
    if missing:
        raise KeyError("_c_closure_%d needs %r" % (entry, missing))
    return getattr(px, "_c_closure_%d" % entry)(*(named[name] for name in ARGS[entry]))


def blank(entry, value=0):
    """Every argument of _c_closure_<entry> set to `value` (arrays too: override them)."""
    return {name: value for name in ARGS[entry]}


def prefixed(p: Placed, prefix):
    """An operand's bases and counts under the names with `prefix` (a or b)."""
    return {prefix + k: v for k, v in dict(
        ptr_base=p.ptr_base, sp_base=p.sp_base, nidxs_base=p.nidxs_base, cof_base=p.cof_base,
        codeptr_base=p.codeptr_base, code_base=p.code_base, cconst_base=p.cconst_base, nelem=p.nelem,
        hascode=int(p.ncodeatom > 0)).items()}


# ---------------------------------------------------------------------------
# The weighted term copy
# ---------------------------------------------------------------------------

def rule(kind, operand_code, result_code=None):
    """(atoms, filler) of a code rule: "operand" (sum of two records), "result"
    (weighted sum of several), "product" (products with constants)."""
    if kind == "operand":
        return operand_code, (not operand_code) and bool(result_code)
    if kind == "result":
        return bool(result_code) and operand_code, bool(result_code) and not operand_code
    return operand_code, False


def weighted(t: Term, c, atoms, filler, mul_slot=SENT_F64):
    """The copy of term t with weight c.  `mul_slot` is what the result's cconst
    slot of the op_mul atom held before (it is left unwritten)."""
    if atoms:
        code = list(t.code or []) + [(OP_CONST, c), (OP_MUL, mul_slot)]
    elif filler:
        code = [(OP_CONST, 0.0)]
    else:
        code = None
    return Term(t.nidx, t.cof * c, code)


def weighted_elem(terms, c, atoms, filler):
    return [weighted(t, c, atoms, filler) for t in terms]


def code_of(rec):
    return rec.ncodeatom > 0


def weighted_atoms(rec, atoms, filler):
    """Atoms the copies of all of rec's terms add."""
    if atoms:
        return rec.ncodeatom + 2 * rec.nnz
    return rec.nnz if filler else 0


# ---------------------------------------------------------------------------
# Decoding to dense coefficient tensors
# ---------------------------------------------------------------------------

def all_nidx(*recs):
    return sorted({t.nidx for r in recs for e in r.elems for t in e})


def dense_tensor(rec: Record, index=None, params=None):
    """shape + (len(index),): the summed coefficient (cof plus program value) of
    native index index[k] in each position; missing positions are 0."""
    return tensor(rec, index, params)


values = dense_tensor


def int64_view(values, view):
    """An int64 array of format "q" ("q"), "l" ("l") or a strided "q" view ("strided")."""
    a = np.asarray(values, dtype=np.int_ if view == "l" else np.longlong)
    if view != "strided":
        return a
    big = np.full(max(len(a), 1) * 3, -7, dtype=a.dtype)
    big[::3][:len(a)] = a
    return big[::3][:len(a)]


def listed_positions(rng, rec, extra=2):
    """A random strictly increasing int64 list of positions of rec's shape (a
    sparse constant vector or pattern); for a sparse record it may also list
    positions the record does not hold, up to `extra` beyond the shape."""
    total = int(np.prod(rec.shape, dtype=np.int64)) if rec.shape else 1
    pool = np.arange(total if rec.sp is None else total + extra)
    k = int(rng.integers(0, len(pool) + 1))
    return np.sort(rng.choice(pool, size=k, replace=False)).astype(np.int64)


# ---------------------------------------------------------------------------
# Models
# ---------------------------------------------------------------------------

def model_sum_two(a, b, alpha, beta, rhascode, sparse_result=None):
    """alpha*A + beta*B: elements by position (both dense), A dense with B sparse
    (result dense over A's positions plus B-only keys), or both sparse (key union)."""
    ra, fa = rule("operand", code_of(a), rhascode)
    rb, fb = rule("operand", code_of(b), rhascode)
    if a.sp is None and b.sp is None:
        elems = [weighted_elem(x, alpha, ra, fa) + weighted_elem(y, beta, rb, fb) for x, y in zip(a.elems, b.elems)]
        return Record(a.shape, elems, None)
    ka = list(a.sp) if a.sp is not None else list(range(a.nelem))
    ma = dict(zip(ka, a.elems))
    mb = dict(zip(b.sp, b.elems))
    keys = sorted(set(ka) | set(mb))
    elems = [weighted_elem(ma.get(k, []), alpha, ra, fa) + weighted_elem(mb.get(k, []), beta, rb, fb) for k in keys]
    return Record(a.shape, elems, keys if a.sp is not None else None)


def model_weighted_sum(recs, w, hascode, sparse):
    """sum of w[i]*X[i]: sparse (key union, operands in index order per key) or
    dense over the common shape."""
    m = {}
    for rec, c in zip(recs, w):
        at, fi = rule("result", code_of(rec), hascode)
        for e in range(rec.nelem):
            m.setdefault(rec.linear(e), []).extend(weighted_elem(rec.elems[e], c, at, fi))
    shape = recs[0].shape
    if sparse:
        keys = sorted(m)
        return Record(shape, [m[k] for k in keys], keys)
    size = int(np.prod(shape, dtype=np.int64)) if shape else 1
    return Record(shape, [m.get(k, []) for k in range(size)], None)


def model_inner(rec, vsub, vcof):
    """The terms of sum over i of vcof[i] * X[vsub[i]], in increasing i."""
    code = code_of(rec)
    m = {rec.linear(e): rec.elems[e] for e in range(rec.nelem)}
    out = []
    for v, c in zip(vsub, vcof):
        out += weighted_elem(m.get(v, []), c, code, False)
    return out


def model_pattern(rec, msp, mcof):
    """Elementwise product with a linear pattern: one element per listed position E holds."""
    code = code_of(rec)
    m = {rec.linear(e): rec.elems[e] for e in range(rec.nelem)}
    keys, elems = [], []
    for v, c in zip(msp, mcof):
        if v in m:
            keys.append(v)
            elems.append(weighted_elem(m[v], c, code, False))
    return Record(rec.shape, elems, keys)


def model_scalar(rec, alpha):
    code = code_of(rec)
    return Record(rec.shape, [weighted_elem(e, alpha, code, False) for e in rec.elems],
                  list(rec.sp) if rec.sp is not None else None)


# ---------------------------------------------------------------------------
# Keys and positions past 2^31
# ---------------------------------------------------------------------------

WIDE_SHAPE = (2 ** 20, 2 ** 20, 4)  # 2^42 positions: keys on both sides of 2^31 and 2^32

# A sparse record's keys beside a list of positions (a sparse vector or a pattern) past 2^31: 3 and 2^33 + 3
# agree in their low 32 bits, 2^31 and 2^32 - 1 are negative in 32 bits.
WIDE_LISTS = [
    ([5, 2 ** 33 + 3], [3, 2 ** 33 + 3]),
    ([2 ** 31, 2 ** 32 - 1, 2 ** 40], [2 ** 31 - 1, 2 ** 32 - 1, 2 ** 40, 2 ** 41]),
    ([1, 2 ** 32 + 1], [1, 2 ** 32, 2 ** 32 + 1]),
]

# The int64 view (int64_view) of such a list on each stack layout of support.structure.
LIST_VIEW = {"plain": "q", "strided": "strided", "l": "l"}


def ptr_past_int32(stack, p):
    """A lazily mapped copy of a stack's int32 array with the ptr segment of the record placed at p moved to
    2^31 - 2, so that its entries lie on both sides of position 2^31: (the array, the new ptr base)."""
    high = 2 ** 31 - 2
    i32 = lazy_copy(stack.i32, high + p.nelem + 4)
    i32[high:high + p.nelem + 1] = stack.i32[p.ptr_base:p.ptr_base + p.nelem + 1]
    return i32, high
