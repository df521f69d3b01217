"""Structural operations on records whose code is a single atom in all.

Such a record carries code like any other (its atom count is 1), so each
operation must count, copy and suffix its code, and give no filler for it;
an operand table with one such operand beside operands without code gets
filler atoms for the others only.
"""
import numpy as np
import pytest

from support.arrays import i32, i64
from support.one_atom import one_atom, operands
from support.structure import (LAYOUTS, Stacks, call, model_lookup, model_offdiag, model_permute, model_pick,
                               model_repeat, model_slice, model_stack, model_sum, model_symmetric, model_triangle,
                               operand_args, pair_block, reserve, result_args, run_dense_symmetric,
                               run_sparse_symmetric, run_stack, run_triangle, segments, size, strides)


# ---------------------------------------------------------------------------
# One operand: each operation's count (where it has one) and fill
# ---------------------------------------------------------------------------
# Each runner places the operand, runs the caller's sequence and returns the
# result's placement and the record the model says it must hold.

def pick(px, st, rec, fmt, idxs):
    p = st.put(rec)
    ops, arr, ix = operand_args(p), st.arrays(), i64(idxs, fmt)
    rnca, rnnz = call(px, 395, ops, arr, idxs=ix, rncodeatom=0, rnnz=0)
    q = reserve(st.r, (len(idxs),), len(idxs), rnnz, rnca, False)
    assert call(px, 396, ops, result_args(q), arr, idxs=ix, code_pos=0, term_pos=0) == (rnca, rnnz)
    return q, model_pick(rec, idxs)


def lookup(px, st, rec, fmt, keys):
    p = st.put(rec)
    ops, arr, ix = operand_args(p), st.arrays(), i64(keys, fmt)
    xpos = st.x.alloc("i32", len(keys))
    rnca, rnnz = call(px, 397, ops, arr, idxs=ix, rncodeatom=0, rnnz=0, xpos_base=xpos)
    q = reserve(st.r, (len(keys),), len(keys), rnnz, rnca, False)
    assert call(px, 398, ops, result_args(q), arr, idxs=ix, code_pos=0, term_pos=0, xpos_base=xpos) == (rnca, rnnz)
    return q, model_lookup(rec, keys)


def slice_box(px, st, rec, fmt, first, last):
    p = st.put(rec)
    ops, arr = operand_args(p), st.arrays()
    box = dict(first=i32(first), last=i32(last), st=i64(strides(rec.shape), fmt))
    counts = call(px, 400, ops, arr, box, rncodeatom=0, rnelem=0, rnnz=0)
    shape = [b - a for a, b in zip(first, last)]
    q = reserve(st.r, shape, counts[1], counts[2], counts[0], rec.hassp)
    assert call(px, 403, ops, result_args(q), arr, box, rst=i64(strides(shape), fmt), code_pos=0, elem_pos=0,
                term_pos=0) == counts
    return q, model_slice(rec, first, last)


def permute(px, st, rec, fmt, axes):
    """Sparse: result linear indexes, the caller's argsort, the fill; dense: the fill alone."""
    p = st.put(rec)
    ops, arr = operand_args(p), st.arrays()
    rshape = [rec.shape[a] for a in axes]
    q = reserve(st.r, rshape, rec.nelem, rec.nnz, rec.ncodeatom, rec.hassp, preset=rec.hassp)
    inv = [axes.index(k) for k in range(len(axes))]
    if rec.hassp:
        sp = i64(np.full(rec.nelem, -1), fmt)
        call(px, 405, ops, arr, dperm=i32(inv), dstride=i32(strides(rshape)), sp=sp,
             stride=i64(strides(rec.shape), fmt))
        perm = i64(np.argsort(sp, kind="stable"), fmt)
        assert call(px, 406, ops, result_args(q), arr, perm=perm, sp=sp, code_pos=0, elem_pos=0,
                    term_pos=0) == (rec.ncodeatom, rec.nelem, rec.nnz)
    else:
        rst, ost = strides(rshape), strides(rec.shape)
        call(px, 407, ops, result_args(q), arr, dperm=i32(axes), dstride=i32([ost[a] for a in axes]),
             stride=i64([rst[inv[k]] for k in range(len(axes))], fmt))
    return q, model_permute(rec, axes)


def transpose(px, st, rec, fmt):
    p = st.put(rec)
    d0, d1 = rec.shape
    q = reserve(st.r, (d1, d0), rec.nelem, rec.nnz, rec.ncodeatom, rec.hassp, preset=False)
    st.r.i32[q.codeptr_base] = 0  # the caller's
    if rec.hassp:
        call(px, 408, operand_args(p), result_args(q), st.arrays(), d0=d0, d1=d1,
             xptr_base=st.x.alloc("i32", d1 + 1), xperm_base=st.x.alloc("i32", rec.nelem))
    else:
        call(px, 409, operand_args(p), result_args(q), st.arrays(), d0=d0, d1=d1)
    return q, model_permute(rec, (1, 0))


def repeat(px, st, rec, fmt, axis, reps):
    p = st.put(rec)
    d0, d1, d2 = size(rec.shape[:axis]), rec.shape[axis], size(rec.shape[axis + 1:])
    rshape = rec.shape[:axis] + (d1 * reps,) + rec.shape[axis + 1:]
    rnca = rec.ncodeatom * reps
    q = reserve(st.r, rshape, rec.nelem * reps, rec.nnz * reps, rnca, rec.hassp, preset=False, write_shape=False)
    call(px, 412, operand_args(p), result_args(q), st.arrays(), d0=d0, d1=d1, d2=d2, axis=axis, reps=reps,
         rd1=d1 * reps, rncodeatom=rnca)
    return q, model_repeat(rec, axis, reps)


def axis_sum(px, st, rec, fmt, axis):
    """Dense: the fill; sparse: identity order, axis sort, group count, fill."""
    p = st.put(rec)
    ops, arr = operand_args(p), st.arrays()
    d0, d1, d2 = size(rec.shape[:axis]), rec.shape[axis], size(rec.shape[axis + 1:])
    rshape = rec.shape[:axis] + rec.shape[axis + 1:]
    pos = dict(code_pos=0, elem_pos=0, term_pos=0, rncodeatom=rec.ncodeatom, s0=d1 * d2)
    if not rec.hassp:
        q = reserve(st.r, rshape, d0 * d2, rec.nnz, rec.ncodeatom, False)
        call(px, 524, ops, result_args(q), arr, pos, d0=d0, d1=d1, d2=d2, s1=d2)
        return q, model_sum(rec, axis)
    x = st.x
    a, b, xptr = x.alloc("i32", rec.nelem), x.alloc("i32", rec.nelem), x.alloc("i32", max(rec.shape) + 1)
    call(px, 512, xperm_base=a, nelem=rec.nelem, xi32=x.i32)
    xperm = call(px, 513, ops, arr, xperm_base=a, axis=axis, xptr_base=xptr, xperm2_base=b)[0]
    common = dict(xperm_base=xperm, d0=d0, d2=d2)
    rnelem = call(px, 516, ops, arr, common, pos, prev_hi=-1, prev_lo=-1, rnelem=0)[2]
    q = reserve(st.r, rshape, rnelem, rec.nnz, rec.ncodeatom, True)
    call(px, 519, ops, result_args(q), arr, common, pos, done=0, end=rec.nelem)
    return q, model_sum(rec, axis)


def offdiag(px, st, rec, fmt, a, b, scale):
    """The caller's copy of ptr, nidxs, cof (and sp), then the coefficient and code steps."""
    p = st.put(rec)
    q = reserve(st.r, rec.shape, rec.nelem, rec.nnz, rec.ncodeatom + 2 * rec.nnz, rec.hassp, preset=False)
    w, r = st.w, st.r
    for kind, src, dst, n in (("i32", p.ptr_base, q.ptr_base, rec.nelem + 1), ("i64", p.nidxs_base, q.nidxs_base,
                              rec.nnz), ("f64", p.cof_base, q.cof_base, rec.nnz), ("i64", p.sp_base, q.sp_base,
                              rec.nelem if rec.hassp else 0)):
        getattr(r, kind)[dst:dst + n] = getattr(w, kind)[src:src + n]
    d = dict(zip(("d0", "d1", "d2", "d3", "d4"), pair_block(rec.shape, a, b)))
    ops, res, arr = operand_args(p), result_args(q), st.arrays()
    call(px, 530, ops, res, arr, d, scale=scale)
    call(px, 531, ops, res, arr, d, scale=scale)
    return q, model_offdiag(rec, a, b, scale)


def triangle(px, st, rec, fmt, a, b, lower):
    q, counts, pos = run_triangle(px, st, rec, a, b, lower)
    assert pos == counts
    return q, model_triangle(rec, a, b, lower)


def symmetric(px, st, rec, fmt, a, b):
    run = run_sparse_symmetric if rec.hassp else run_dense_symmetric
    return run(px, st, rec, a, b, fmt)[0], model_symmetric(rec, a, b)


SP = [1, 2, 6, 7, 11]  # of a (3, 4) record
SP3 = [0, 2, 3, 5, 7, 8]  # of a (3, 3) pair

# name: (runner, shape, sparsity pattern or None, the stored element with the atom, the runner's arguments)
OPERATIONS = {
    "pick": (pick, (3, 4), None, 5, dict(idxs=[5, 0, 5, 11])),
    "lookup": (lookup, (3, 4), SP, 2, dict(keys=[6, 0, 6, 11])),
    "slice-dense": (slice_box, (3, 4), None, 6, dict(first=(1, 1), last=(3, 3))),
    "slice-sparse": (slice_box, (3, 4), SP, 2, dict(first=(1, 1), last=(3, 3))),
    "permute-dense": (permute, (2, 3, 2), None, 7, dict(axes=(2, 0, 1))),
    "permute-sparse": (permute, (2, 3, 2), [1, 4, 7, 8, 11], 2, dict(axes=(2, 0, 1))),
    "transpose-dense": (transpose, (3, 4), None, 6, {}),
    "transpose-sparse": (transpose, (3, 4), SP, 3, {}),
    "repeat-dense": (repeat, (2, 3), None, 4, dict(axis=1, reps=2)),
    "repeat-sparse": (repeat, (3, 4), SP, 1, dict(axis=0, reps=3)),
    "repeat-once": (repeat, (3, 4), SP, 4, dict(axis=1, reps=1)),  # alone: one atom in the result too
    "sum-dense": (axis_sum, (3, 4), None, 9, dict(axis=0)),
    "sum-sparse": (axis_sum, (3, 4), SP, 3, dict(axis=0)),
    "offdiag-dense": (offdiag, (3, 3), None, 5, dict(a=0, b=1, scale=2.5)),
    "offdiag-sparse": (offdiag, (3, 3), SP3, 1, dict(a=0, b=1, scale=2.5)),
    "tril-dense": (triangle, (3, 3), None, 3, dict(a=0, b=1, lower=True)),
    "triu-sparse": (triangle, (3, 3), SP3, 1, dict(a=0, b=1, lower=False)),
    "symmetric-dense": (symmetric, (3, 3), None, 1, dict(a=0, b=1)),
    "symmetric-sparse": (symmetric, (3, 3), SP3, 2, dict(a=0, b=1)),
    # on the diagonal the atom is copied without the halving suffix: alone, the result has one atom
    "symmetric-dense-diagonal": (symmetric, (3, 3), None, 4, dict(a=0, b=1)),
    "symmetric-sparse-diagonal": (symmetric, (3, 3), SP3, 5, dict(a=0, b=1)),
}


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("alone", [True, False], ids=["alone", "among-plain-terms"])
@pytest.mark.parametrize("name", list(OPERATIONS))
def test_operation_keeps_the_one_atom(px, layout, alone, name):
    run, shape, sp, at, kw = OPERATIONS[name]
    rec = one_atom(shape, at, sp, alone)
    assert rec.ncodeatom == 1
    st = Stacks(layout)
    q, want = run(px, st, rec, st.fmt, **kw)
    got = st.r.get(q)
    assert got == want
    assert want.ncodeatom > 0 and q.ncodeatom == want.ncodeatom
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


# ---------------------------------------------------------------------------
# Operand tables: one operand with one atom beside operands without code
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("n, ncodeatom, nelem, nnz, hascode, totals, want", [
    (2, [1, 0], [1, 1], [2, 2], 0, (0, 0, 0), (True, 3, 2, 4)),          # the atom and a filler per term
    (2, [0, 1], [1, 1], [2, 2], 0, (0, 0, 0), (True, 3, 2, 4)),
    (1, [1], [1], [1], 0, (0, 0, 0), (True, 1, 1, 1)),
    (3, [0, 0, 1], [2, 1, 1], [3, 0, 1], 0, (5, 1, 2), (True, 5 + 3 + 0 + 1, 5, 6)),
    (2, [1, 0], [1, 1], [2, 2], 1, (0, 0, 0), (True, 3, 2, 4)),          # hascode already set
    (2, [1, 1], [1, 1], [1, 1], 0, (0, 0, 0), (True, 2, 2, 2)),
])
def test_count_of_a_table_with_one_atom(px, n, ncodeatom, nelem, nnz, hascode, totals, want):
    t = dict(ncodeatom=i32(ncodeatom), nelem=i32(nelem), nnz=i32(nnz))
    got = call(px, 416, t, n=n, hascode=hascode, rncodeatom=totals[0], rnelem=totals[1], rnnz=totals[2])
    assert got == want


# (the operands' kinds, for support.one_atom.operands, axis, the fill the check picks).  With operands
# whose elements hold no terms beside an atom alone, the result has one atom in all.
STACKINGS = {
    "dense": ([("atom", (2, 3), None, 4), ("plain", (2, 2), None)], 1, 422),
    "dense-plain-first": ([("plain", (2, 2), None), ("atom", (2, 3), None, 1), ("plain", (2, 1), None)], 1, 422),
    "dense-new-axis": ([("plain", (3,), None), ("atom", (3,), None, 2)], 1, 422),
    "axis0-sparse": ([("atom", (2, 3), [1, 4, 5], 1), ("plain", (1, 3), None)], 0, 425),
    "axis0-plain-first": ([("plain", (1, 3), [0, 2]), ("atom", (2, 3), None, 5)], 0, 425),
    "inner-sparse": ([("plain", (2, 1), None), ("atom", (2, 2), [0, 3], 1)], 1, 429),
    "inner-atom-first": ([("atom", (2, 2), [1, 2, 3], 0), ("plain", (2, 3), [0, 4])], 1, 429),
    "dense-empty": ([("atom", (2, 3), None, 4), ("empty", (2, 2), None)], 1, 422),
    "axis0-empty": ([("empty", (1, 3), [0, 2]), ("atom", (2, 3), [1, 4, 5], 2)], 0, 425),
    "inner-empty": ([("empty", (2, 1), None), ("atom", (2, 2), [0, 3], 1)], 1, 429),
}


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("alone", [True, False], ids=["alone", "among-plain-terms"])
@pytest.mark.parametrize("name", list(STACKINGS))
def test_stacking_with_one_atom_operand(px, layout, alone, name):
    kinds, axis, fill = STACKINGS[name]
    recs = operands(kinds, alone)
    st = Stacks(layout)
    q, info = run_stack(px, st, recs, axis)
    assert info["fill"] == fill
    hascode, rnca = info["count"][:2]
    assert hascode is True and rnca == 1 + sum(r.nnz for r in recs if r.ncodeatom == 0)
    got = st.r.get(q)
    assert got == model_stack(recs, axis, got.shape)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()
