"""Normalisation of a record (sort each element's terms by native index, merge
duplicates) as a caller runs it: sortedness test, largest term count, x-stack
sort, merge count, merge fill.  Beside it the same job in numpy: one stable
argsort of a combined (element, index) key followed by np.add.reduceat, and
np.lexsort on (index, element).  Results are checked equal before timing.

Two records: random native indexes with about 30% duplicates (merge sort
path) and narrow key ranges within each element (counting path).  Also the
work-stack counting sort by column beside np.argsort(kind="stable").

    /usr/bin/python3 bench/normalisation.py [BUILD] [--quick]
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from kernels import best, load, options  # noqa: E402  (the loader, command line and timer of the other benchmarks)

# (terms, elements) of the records, and of a quick run's
RECORD, QUICK_RECORD = (1_000_000, 100_000), (20_000, 2_000)
NVARS = 1 << 20
# (keys, columns) of the counting sorts by column, and of a quick run's
COLUMN_SORTS = ((1_000_000, 1000), (1_000_000, 100_000), (100_000, 10))
QUICK_COLUMN_SORTS = ((10_000, 10), (10_000, 1000), (1_000, 10))


def element_sizes(rng, nnz, nelem):
    """nelem element sizes summing to nnz, about ten on average (cut points at random)."""
    cuts = np.sort(rng.choice(np.arange(1, nnz), nelem - 1, replace=False))
    ptr = np.concatenate(([0], cuts, [nnz])).astype(np.int32)
    return ptr


def wide_record(rng, nnz, nelem):
    """Random native indexes; about 30% of the terms repeat an index of their element."""
    ptr = element_sizes(rng, nnz, nelem)
    keys = rng.integers(0, NVARS, nnz, dtype=np.int64)
    sizes = np.diff(ptr)
    elem = np.repeat(np.arange(nelem), sizes)
    dup = rng.random(nnz) < 0.3
    # A duplicate copies the key of a random term of its own element.
    src = ptr[elem] + (rng.random(nnz) * sizes[elem]).astype(np.int64)
    keys[dup] = keys[src[dup]]
    return ptr, keys


def narrow_record(rng, nnz, nelem):
    """Each element's keys lie in a range narrower than its term count."""
    ptr = element_sizes(rng, nnz, nelem)
    sizes = np.diff(ptr)
    elem = np.repeat(np.arange(nelem), sizes)
    base = rng.integers(0, NVARS, nelem, dtype=np.int64)
    keys = base[elem] + (rng.random(nnz) * np.maximum(sizes[elem] - 1, 1)).astype(np.int64)
    return ptr, keys


def coefficients(rng, nnz):
    # Non-zero and never -0.0, so every run is kept and the sums agree bit for bit.
    return rng.integers(1, 1000, nnz).astype(np.float64) / 8.0


class Normalise:
    """The module's sequence on stacks with element stride `step`; with `code` every term
    carries a program of one atom (op_const, its cof)."""

    def __init__(self, px, ptr, keys, cof, step=1, code=False):
        self.px = px
        nelem, nnz = len(ptr) - 1, len(keys)
        m = int(np.diff(ptr).max())
        self.nelem, self.nnz = nelem, nnz
        self.ncodeatom = nnz if code else 0

        def stack(n, dtype):
            return np.zeros(n * step, dtype)[::step]
        # wi32: ptr, then the permutation and the second area of the w-stack sort, then codeptr and
        # code; wf64: cof, then cconst.
        self.wi32, self.wi64, self.wf64 = (stack(nelem + 1 + 4 * nnz + 1, np.int32), stack(nnz, np.int64),
                                           stack(2 * nnz, np.float64))
        self.wi32[:nelem + 1] = ptr
        self.wi64[:] = keys
        self.wf64[:nnz] = cof
        self.codeptr_base, self.code_base, self.cconst_base = nelem + 1 + 2 * nnz, nelem + 2 + 3 * nnz, nnz
        if code:
            self.wi32[self.codeptr_base:self.codeptr_base + nnz + 1] = np.arange(nnz + 1)
            self.wi32[self.code_base:self.code_base + nnz] = 2  # op_const
            self.wf64[nnz:] = cof
        self.xi32 = stack(nnz + 2 * m, np.int32)
        # ri32: ptr, then codeptr and code (at most one op_sum atom per term more); rf64: cof, then cconst.
        self.ri32, self.ri64 = stack(nelem + 3 * nnz + 2, np.int32), stack(nnz, np.int64)
        self.rf64 = stack(3 * nnz, np.float64)
        self.rcodeptr_base, self.rcode_base, self.rcconst_base = nelem + 1, nelem + nnz + 2, nnz

    def sort(self):
        px, w32, w64, x32 = self.px, self.wi32, self.wi64, self.xi32
        nelem, nnz = self.nelem, self.nnz
        flag = px._c_closure_380(1, nelem, 0, 0, w32, w64)
        if flag:
            return False
        m = px._c_closure_377(0, nelem, 0, w32)
        px._c_closure_378(nelem, 0, 0, 0, w32, w64, nnz, x32)
        return m

    def wsort(self):
        """The merge-sort variant on the w-stack (_c_closure_379)."""
        nelem, nnz = self.nelem, self.nnz
        self.px._c_closure_379(nelem, 0, nnz, nelem + 1, nelem + 1 + nnz, 0, self.wi32, self.wi64)

    def count(self):
        px = self.px
        return px._c_closure_383(0, self.ncodeatom, self.nelem, 0, 0, 0, self.ncodeatom, 0, self.wf64, self.wi32,
                                 self.wi64, self.xi32)

    def fill(self, rncodeatom):
        px = self.px
        return px._c_closure_386(self.cconst_base, self.code_base, 0, self.codeptr_base, 0, self.ncodeatom,
                                 self.nelem, 0, 0, 0, 0, self.rcconst_base, self.rcode_base, self.rcodeptr_base, 0,
                                 self.rf64, self.ri32, self.ri64, rncodeatom, 0, 0, self.wf64, self.wi32, self.wi64,
                                 self.xi32)

    def __call__(self):
        self.sort()
        rncodeatom, rnnz = self.count()
        self.fill(rncodeatom)
        return rnnz

    def result(self):
        rnnz = self()
        return self.ri32[:self.nelem + 1].copy(), self.ri64[:rnnz].copy(), self.rf64[:rnnz].copy()


def numpy_merge(order, elem, keys, cof, nelem):
    """Merge the runs of equal (element, key) in the sorted order; drop all-zero runs."""
    e, k, c = elem[order], keys[order], cof[order]
    start = np.flatnonzero(np.concatenate(([True], (e[1:] != e[:-1]) | (k[1:] != k[:-1]))))
    sums = np.add.reduceat(c, start)
    keep = np.logical_or.reduceat(c != 0.0, start)
    start, sums = start[keep], sums[keep]
    ptr = np.zeros(nelem + 1, np.int32)
    np.cumsum(np.bincount(e[start], minlength=nelem), out=ptr[1:])
    return ptr, k[start], sums


def numpy_argsort(ptr, keys, cof):
    nelem = len(ptr) - 1
    elem = np.repeat(np.arange(nelem, dtype=np.int64), np.diff(ptr))
    lo = keys.min()
    span = int(keys.max() - lo) + 1
    combined = elem * span + (keys - lo)
    return numpy_merge(np.argsort(combined, kind="stable"), elem, keys, cof, nelem)


def numpy_lexsort(ptr, keys, cof):
    nelem = len(ptr) - 1
    elem = np.repeat(np.arange(nelem, dtype=np.int64), np.diff(ptr))
    return numpy_merge(np.lexsort((keys, elem)), elem, keys, cof, nelem)


def same(a, b):
    return all(np.array_equal(x, y) for x, y in zip(a, b))


def normalisation(px, nnz, nelem, runs):
    rng = np.random.default_rng(16)
    cof = coefficients(rng, nnz)
    print("normalisation, %d terms over %d elements, ns per term" % (nnz, nelem))
    print("pendrix: the whole sequence; sort: sortedness test (380), largest term count (377) and x-stack sort")
    print("(378); count: merge count (383); fill: merge fill (386); w-sort: the w-stack sort (379) alone, not in")
    print("the sequence;")
    print("argsort, lexsort: the same job in numpy (stable argsort of a combined key or lexsort, then add.reduceat).")
    print("ratio = pendrix time / the faster numpy time: below 1 pendrix is faster.")
    print("wide+code: the wide record with a one-atom program per term (the merge then keeps every run and")
    print("joins the programs; numpy merges the coefficients only).")
    print("%-10s %-10s %9s %7s %7s %7s %7s %11s %11s %8s" % ("record", "stacks", "pendrix", "sort", "count", "fill",
                                                            "w-sort", "argsort", "lexsort", "ratio"))
    for label, make, code in (("wide", wide_record, False), ("narrow", narrow_record, False),
                              ("wide+code", wide_record, True)):
        if code:
            rng = np.random.default_rng(16)  # the same wide record again
            cof = coefficients(rng, nnz)
        ptr, keys = make(rng, nnz, nelem)
        want = numpy_argsort(ptr, keys, cof)
        if not same(want, numpy_lexsort(ptr, keys, cof)):
            raise SystemExit("numpy formulations disagree on the %s record" % label)
        ref_a = best(lambda: numpy_argsort(ptr, keys, cof), runs) / nnz * 1e9
        ref_l = best(lambda: numpy_lexsort(ptr, keys, cof), runs) / nnz * 1e9
        for step, layout in ((1, "contiguous"), (2, "strided")):
            run = Normalise(px, ptr, keys, cof, step, code)
            if not same(run.result(), want):
                raise SystemExit("pendrix and numpy disagree on the %s record (%s)" % (label, layout))
            run.wsort()
            start = run.nelem + 1
            if not np.array_equal(run.wi32[start:start + run.nnz], run.xi32[:run.nnz]):
                raise SystemExit("the two sorts disagree on the %s record (%s)" % (label, layout))
            t = best(run, runs) / nnz * 1e9
            ts = best(run.sort, runs) / nnz * 1e9
            tc = best(run.count, runs) / nnz * 1e9
            rnc = run.count()[0]
            tf = best(lambda: run.fill(rnc), runs) / nnz * 1e9
            tw = best(run.wsort, runs) / nnz * 1e9
            print("%-10s %-10s %9.1f %7.1f %7.1f %7.1f %7.1f %11.1f %11.1f %7.2fx" % (
                label, layout, t, ts, tc, tf, tw, ref_a, ref_l, t / min(ref_a, ref_l)))


def column_sort(px, cases, runs):
    """Counting sort of row-major linear indexes by column (clear, count, prefix, scatter)."""
    print()
    print("counting sort by column (clear, count, prefix and scatter: 325 to 328), ns per key, beside numpy's")
    print("stable argsort of the column numbers; ratio = pendrix time / numpy time: below 1 pendrix is faster.")
    print("%-22s %9s %14s %8s" % ("keys x columns", "pendrix", "np stable", "ratio"))
    rng = np.random.default_rng(325)
    for nkeys, m in cases:
        keys = np.sort(rng.choice(np.arange(m * max(1, 4 * nkeys // m), dtype=np.int64), nkeys, replace=False))
        wi64 = keys.copy()
        xi32 = np.zeros(nkeys + m + 1, np.int32)
        xptr, xperm = 0, m + 1

        def run():
            px._c_closure_325(m, xptr, xi32)
            px._c_closure_326(m, xptr, nkeys, 0, wi64, xi32)
            px._c_closure_327(m, xptr, xi32)
            px._c_closure_328(m, xperm, xptr, nkeys, 0, wi64, xi32)

        def ref():
            return np.argsort(keys % m, kind="stable")

        run()
        if not np.array_equal(xi32[xperm:xperm + nkeys], ref()):
            raise SystemExit("counting sort and numpy disagree (%d keys, %d columns)" % (nkeys, m))
        t = best(run, runs) / nkeys * 1e9
        r = best(ref, runs) / nkeys * 1e9
        print("%-22s %9.1f %14.1f %7.2fx" % ("%d x %d" % (nkeys, m), t, r, t / r))


def main():
    args = options(__doc__)
    px = load(args.module)
    normalisation(px, *(QUICK_RECORD if args.quick else RECORD), args.runs)
    column_sort(px, QUICK_COLUMN_SORTS if args.quick else COLUMN_SORTS, args.runs)


if __name__ == "__main__":
    main()
