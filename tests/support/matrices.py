"""Triplet lists and the callers' step sequences of the sparse-matrix kernels."""
import numpy as np

from support.arrays import f64, i32, i64

SENTINEL_I = -99
SENTINEL_F = -777.0


def random_triplets(rng, nnz, nrow, ncol, repeats=0.3):
    """Random entries with about `repeats` of them repeating an earlier pair."""
    i = rng.integers(0, nrow, nnz).astype(np.int32)
    j = rng.integers(0, ncol, nnz).astype(np.int32)
    if nnz:
        again = rng.random(nnz) < repeats
        src = rng.integers(0, nnz, nnz)
        i[again], j[again] = i[src[again]], j[src[again]]
    return i, j, rng.standard_normal(nnz)


def merged_by_loop(subi, subj, val):
    """Distinct pairs in (row, column) order, each value summed left to right in input order."""
    sums = {}
    for a, b, v in zip(subi.tolist(), subj.tolist(), val.tolist()):
        key = (a, b)
        sums[key] = sums[key] + v if key in sums else v
    keys = sorted(sums)
    return (i32([k[0] for k in keys]), i32([k[1] for k in keys]), f64([sums[k] for k in keys]))


def view(a, step):
    """`a` itself (step 1) or the same values as a view with element stride `step`."""
    if step == 1:
        return a
    big = np.full(max(len(a), 1) * step, SENTINEL_I if a.dtype.kind == "i" else SENTINEL_F, dtype=a.dtype)
    v = big[::step][: len(a)]
    v[:] = a
    return v


def sort_steps(px, subi, subj, val, nrow, ncol, fmt="q", step=1):
    """The whole sort of an unsorted list with its repeats merged; every array it writes."""
    nnz = len(subi)
    subi, subj, val = view(subi, step), view(subj, step), view(val, step)
    cptrb = view(i64(np.zeros(ncol + 2), fmt), step)
    rptrb = view(i64(np.zeros(nrow + 2), fmt), step)
    cols = view(np.full(nnz, SENTINEL_I, np.int32), step)
    rows = view(np.full(nnz, SENTINEL_I, np.int32), step)
    px._c_closure_115(cptrb, nnz, subj)
    col_counts = cptrb.copy()
    px._c_closure_116(cptrb, ncol)
    px._c_closure_117(cols, cptrb, nnz, subj)
    px._c_closure_118(nnz, rptrb, subi)
    px._c_closure_119(nrow, rptrb)
    px._c_closure_120(cols, cptrb, ncol, rows, rptrb, subi)
    count = px._c_closure_121(nnz, 1 if nnz else 0, rows, subi, subj)
    room = count + 2  # two sentinel slots past the merged list
    tsubi = view(np.full(room, SENTINEL_I, np.int32), step)
    tsubj = view(np.full(room, SENTINEL_I, np.int32), step)
    tval = view(np.full(room, SENTINEL_F), step)
    merged = 0
    if nnz:
        g = rows[0]
        tsubi[0], tsubj[0], tval[0] = subi[g], subj[g], val[g]
        merged = px._c_closure_122(1, nnz, rows, subi, subj, tsubi, tsubj, tval, val)
    return dict(cptrb=cptrb, rptrb=rptrb, cols=cols, rows=rows, count=count, merged=merged,
                tsubi=tsubi, tsubj=tsubj, tval=tval, col_counts=col_counts)


def transpose_steps(px, subi, subj, val, nrow, ncol, wide=True, fmt="q", step=1):
    """The transposition of a list in row order, 110 (int64 output) or 114 (int32 output)."""
    nnz = len(subi)
    count, rowsum, colsum, scatter = ((px._c_closure_107, px._c_closure_108, px._c_closure_109, px._c_closure_110)
                                      if wide else
                                      (px._c_closure_111, px._c_closure_112, px._c_closure_113, px._c_closure_114))
    subi, subj, val = view(subi, step), view(subj, step), view(val, step)
    rptrb = view(i64(np.zeros(nrow + 2), fmt), step)
    cptrb = view(i64(np.zeros(ncol + 2), fmt), step)
    out = np.int64 if wide else np.int32
    tsubi = view(np.full(nnz + 1, SENTINEL_I, out), step)
    tsubj = view(np.full(nnz + 1, SENTINEL_I, out), step)
    tval = view(np.full(nnz + 1, SENTINEL_F), step)
    count(cptrb, nnz, rptrb, subi, subj)
    rowsum(nrow + 1, rptrb)
    colsum(cptrb, ncol)
    scatter(cptrb[1:], nrow, rptrb[1:], subj, tsubi, tsubj, tval, val)
    return dict(cptrb=cptrb, rptrb=rptrb, tsubi=tsubi, tsubj=tsubj, tval=tval)
