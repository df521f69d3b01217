"""Unsorted triplets with repeated pairs to compressed rows with the pairs merged,
through the caller's whole sequence of steps (count and sum the columns, scatter by
column, count and sum the rows, scatter by row, count the distinct pairs, merge),
beside scipy's coo -> csr conversion with sum_duplicates(); and compressed rows by
counting sort beside scipy's construction of the same matrix without repeats.
Results are checked equal before timing; times are ns per input entry, the best of
seven runs, the two sides run by turns so that both see the same machine.  Both sides
allocate their outputs in the first figure of each pair; the second reuses the
caller's work arrays (scipy has no such form, its figure is the same).  Two more lines
split the reused-array sequence into its steps and give the cost of one plain gather
at random positions, the unit those steps are made of.

    /usr/bin/python3 bench/triplets_to_rows.py [BUILD] [--quick]
"""
import os
import sys
import time

import numpy as np
import scipy.sparse as sps

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from kernels import best_by_turns, load, options  # noqa: E402  (the loader, command line and timer of the others)

# Rows and columns of the matrix, and the entries of each conversion; a quick run's below.
NKEYS, SIZES = 100_000, (1_000_000, 4_000_000)
QUICK_NKEYS, QUICK_SIZES = 1_000, (10_000,)


def triplets(nnz, nkeys, rng):
    """Random entries over nkeys rows and columns, about one in five a repeat of an earlier pair."""
    i = rng.integers(0, nkeys, nnz, dtype=np.int32)
    j = rng.integers(0, nkeys, nnz, dtype=np.int32)
    again = rng.random(nnz) < 0.2
    src = rng.integers(0, nnz, nnz)
    i[again], j[again] = i[src[again]], j[src[again]]
    return i, j, rng.standard_normal(nnz)


class Workspace:
    """Arrays a caller keeps from one conversion to the next (its work stacks)."""

    def __init__(self, nnz, nkeys):
        self.nkeys = nkeys
        self.cols, self.rows = np.empty(nnz, np.int32), np.empty(nnz, np.int32)
        self.tsubi, self.tsubj, self.tval = np.empty(nnz, np.int32), np.empty(nnz, np.int32), np.empty(nnz)
        self.cptrb, self.rptrb = np.zeros(nkeys + 2, np.int64), np.zeros(nkeys + 2, np.int64)


def sorted_merged(px, nkeys, subi, subj, val, ws=None):
    """The sort of an unsorted list over nkeys rows and columns with its repeated pairs merged, as its
    caller runs it: with fresh arrays, or with the arrays of a workspace `ws` reused."""
    nnz = len(subi)
    if ws is None:
        cptrb, rptrb = np.zeros(nkeys + 2, np.int64), np.zeros(nkeys + 2, np.int64)
        cols, rows = np.empty(nnz, np.int32), np.empty(nnz, np.int32)
    else:
        cptrb, rptrb, cols, rows = ws.cptrb, ws.rptrb, ws.cols, ws.rows
        cptrb.fill(0)
        rptrb.fill(0)
    px._c_closure_115(cptrb, nnz, subj)
    px._c_closure_116(cptrb, nkeys)
    px._c_closure_117(cols, cptrb, nnz, subj)
    px._c_closure_118(nnz, rptrb, subi)
    px._c_closure_119(nkeys, rptrb)
    px._c_closure_120(cols, cptrb, nkeys, rows, rptrb, subi)
    count = px._c_closure_121(nnz, 1, rows, subi, subj)
    if ws is None:
        tsubi, tsubj, tval = np.empty(count, np.int32), np.empty(count, np.int32), np.empty(count)
    else:
        tsubi, tsubj, tval = ws.tsubi[:count], ws.tsubj[:count], ws.tval[:count]
    g = rows[0]
    tsubi[0], tsubj[0], tval[0] = subi[g], subj[g], val[g]
    px._c_closure_122(1, nnz, rows, subi, subj, tsubi, tsubj, tval, val)
    return tsubi, tsubj, tval


def step_times(px, subi, subj, val, ws, runs):
    """The best time of each step of the sort with the work arrays of `ws`, each step
    given the state the steps before it leave."""
    nnz, nkeys = len(subi), ws.nkeys
    cptrb, rptrb, cols, rows = ws.cptrb, ws.rptrb, ws.cols, ws.rows
    steps = [
        ("count columns", lambda: px._c_closure_115(cptrb, nnz, subj)),
        ("prefix", lambda: px._c_closure_116(cptrb, nkeys)),
        ("scatter by column", lambda: px._c_closure_117(cols, cptrb, nnz, subj)),
        ("count rows", lambda: px._c_closure_118(nnz, rptrb, subi)),
        ("prefix", lambda: px._c_closure_119(nkeys, rptrb)),
        ("scatter by row", lambda: px._c_closure_120(cols, cptrb, nkeys, rows, rptrb, subi)),
        ("distinct count", lambda: px._c_closure_121(nnz, 1, rows, subi, subj)),
        ("merge", lambda: px._c_closure_122(1, nnz, rows, subi, subj, ws.tsubi, ws.tsubj, ws.tval, val)),
    ]
    best = [float("inf")] * len(steps)
    for _ in range(runs):
        cptrb.fill(0)
        rptrb.fill(0)
        for k, (_, fn) in enumerate(steps):
            if k == len(steps) - 1:
                g = rows[0]
                ws.tsubi[0], ws.tsubj[0], ws.tval[0] = subi[g], subj[g], val[g]
            t = time.perf_counter()
            fn()
            best[k] = min(best[k], time.perf_counter() - t)
    return [(name, t) for (name, _), t in zip(steps, best)]


def merged_row_pointers(tsubi, nkeys):
    """The row pointers of the merged list (its rows are already in order)."""
    return np.searchsorted(tsubi, np.arange(nkeys + 1)).astype(np.int64)


def scipy_csr(nkeys, subi, subj, val):
    m = sps.coo_matrix((val, (subi, subj)), shape=(nkeys, nkeys)).tocsr()
    m.sum_duplicates()
    return m


def counting_rows(px, nkeys, ii, idxs, ws=None):
    nnz = len(ii)
    ptrb = np.zeros(nkeys + 1, np.int64)
    subj = np.empty(nnz, np.int64) if ws is None else ws
    px._c_closure_577(ii, nnz, ptrb)
    px._c_closure_578(ptrb, nkeys)
    px._c_closure_579(idxs, ii, nnz, ptrb, subj)
    px._c_closure_580(ptrb, nkeys)
    ptrb[0] = 0
    return ptrb, subj


def main():
    args = options(__doc__)
    px = load(args.module)
    nkeys, sizes = (QUICK_NKEYS, QUICK_SIZES) if args.quick else (NKEYS, SIZES)
    runs = args.runs
    rng = np.random.default_rng(7)
    print("ns per input entry beside scipy's conversion of the same triplets; ratio = pendrix time / scipy time:")
    print("below 1 pendrix is faster.  Steps: count columns (115), prefix (116), scatter by column (117), count")
    print("rows (118), prefix (119), scatter by row (120), distinct count (121), merge (122); compressed rows by")
    print("counting sort: count (577), prefix (578), scatter (579), shift back (580).")
    print("%-40s %10s %12s %12s %8s" % ("conversion", "entries", "ns/entry", "scipy ns/e", "ratio"))
    for nnz in sizes:
        subi, subj, val = triplets(nnz, nkeys, rng)
        ti, tj, tv = sorted_merged(px, nkeys, subi, subj, val)
        ref = scipy_csr(nkeys, subi, subj, val)
        assert np.array_equal(merged_row_pointers(ti, nkeys), ref.indptr)
        assert np.array_equal(tj, ref.indices)
        assert np.allclose(tv, ref.data, rtol=1e-12, atol=1e-12)
        ws = Workspace(nnz, nkeys)
        assert np.array_equal(sorted_merged(px, nkeys, subi, subj, val, ws)[2], tv)
        t, t2, s = best_by_turns(lambda: sorted_merged(px, nkeys, subi, subj, val),
                                 lambda: sorted_merged(px, nkeys, subi, subj, val, ws),
                                 lambda: scipy_csr(nkeys, subi, subj, val), repeat=runs)
        print("%-40s %10d %12.1f %12.1f %7.2fx" % ("triplets, repeats merged", nnz, t / nnz * 1e9,
                                                  s / nnz * 1e9, t / s))
        t = t2
        print("%-40s %10d %12.1f %12.1f %7.2fx" % ("  the same, work arrays reused", nnz, t / nnz * 1e9,
                                                  s / nnz * 1e9, t / s))
        print("  steps (ns/entry): " + ", ".join("%s %.1f" % (name, t / nnz * 1e9)
                                                 for name, t in step_times(px, subi, subj, val, ws, runs)))
        # The unit the steps are made of: one int32 read at a random position per entry,
        # without prefetching.  The steps make twelve accesses at random positions per
        # entry, four of them into the pointer arrays (0.8 MB each); scipy's conversion
        # makes four, two of them into its row pointers, and sorts each short row.
        rows, out = ws.rows.copy(), np.empty(nnz, np.int32)
        t = min(best_by_turns(lambda: np.take(subi, rows, out=out), repeat=runs))
        print("  one random int32 gather (numpy take): %.1f ns/entry" % (t / nnz * 1e9))

        # Compressed rows of unique pairs: the rows by counting sort, each row's
        # columns in input order, beside scipy's build of the same matrix.
        pairs = np.unique(subi.astype(np.int64) * nkeys + subj)
        order = rng.permutation(len(pairs))
        ii, jj = (pairs // nkeys)[order], (pairs % nkeys)[order]
        vv = rng.standard_normal(len(pairs))
        ptrb, cols = counting_rows(px, nkeys, ii, jj)
        ref = sps.csr_matrix((vv, (ii, jj)), shape=(nkeys, nkeys))
        assert np.array_equal(ptrb, ref.indptr)
        # each row's columns in input order: a stable sort of the entries by row
        assert np.array_equal(cols, jj[np.argsort(ii, kind="stable")])
        n = len(ii)
        out = np.empty(n, np.int64)
        t, t2, s = best_by_turns(lambda: counting_rows(px, nkeys, ii, jj),
                                 lambda: counting_rows(px, nkeys, ii, jj, out),
                                 lambda: sps.csr_matrix((vv, (ii, jj)), shape=(nkeys, nkeys)), repeat=runs)
        print("%-40s %10d %12.1f %12.1f %7.2fx" % ("compressed rows, no repeats", n, t / n * 1e9,
                                                  s / n * 1e9, t / s))
        t = t2
        print("%-40s %10d %12.1f %12.1f %7.2fx" % ("  the same, output reused", n, t / n * 1e9,
                                                  s / n * 1e9, t / s))


if __name__ == "__main__":
    main()
