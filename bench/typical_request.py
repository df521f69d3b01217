"""The typical request at model size: M x + b in a scalar domain, M a sparse
constant matrix from triplets in row-major order and x a variable whose native
indexes are shuffled, through every call its caller makes (matrix check,
variable push, product count and fill, constant push, sum, normalisation,
compressed rows, bounds), beside scipy building the same compressed rows from
the same triplets (coo -> csr, indices sorted) in the same run.  Results are
checked equal before timing.  Then the time of each step of the request, per
entry of M.

    /usr/bin/python3 bench/typical_request.py [BUILD] [--quick]
"""
import os
import sys
import time

import numpy as np
import scipy.sparse as sps

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from kernels import best_by_turns, load, options  # noqa: E402  (the loader, command line and timer of the others)
from support import pipeline  # noqa: E402
from support.pipeline import Stack, typical_request  # noqa: E402

# (rows, columns of M, entries per row, runs): the best of `runs` is taken.
CASES = [(10_000, 10_000, 10, 9), (100_000, 100_000, 10, 7), (100_000, 20_000, 30, 5), (1_000_000, 1_000_000, 10, 5)]
QUICK_CASES = [(1_000, 1_000, 10, 1), (1_000, 200, 30, 1)]

# The calls of the request in the order it makes them, named by what they do.
STEPS = [
    (469, "matrix check"),
    (139, "shape push of x and b"),
    (140, "variable push of x"),
    (465, "product count"),
    (468, "fill of M·x"),
    (387, "constant count of b"),
    (390, "constant fill of b"),
    (491, "sum b + M·x"),
    (380, "sortedness test"),
    (377, "largest term count"),
    (378, "x-stack sort"),
    (383, "merge count"),
    (386, "merge fill"),
    (69, "row counts"),
    (70, "rows"),
    (76, "bounds"),
]

LEGEND = """\
The request: M x + b in [0, 1], M sparse with triplets in row-major order and x's native indexes shuffled, so
that every row's terms must be sorted.  Beside it scipy builds the same compressed rows from the same triplets
(coo -> csr, then sorted indices).  scipy's side does less: it only converts triplets, while the request also
forms the product M·x, the sum with b, the normalisation (sort and merge of each row's terms), the row
constants and the bounds.
"stacks kept": the three work stacks are made once and reused from one request to the next, as a modelling
layer keeps them; "fresh stacks": made (zero-filled) anew for every request.
ratio = pendrix time / scipy time: below 1 the request is faster than scipy's conversion alone.
Times are per entry of M, the best of several runs, the request and scipy run by turns."""


def triplets(rng, mrows, mcols, per_row):
    """M's triplets in row-major order (about `per_row` distinct columns per row), x's shuffled indexes, b."""
    key = np.unique(rng.integers(0, mrows * mcols, size=mrows * per_row))
    msubi, msubj = (key // mcols).astype(np.int32), (key % mcols).astype(np.int32)
    return msubi, msubj, rng.normal(size=len(key)), rng.permutation(mcols) + 1, rng.normal(size=mrows)


class StepTimes:
    """The time of each entry point within one request, summed over its calls."""

    def __init__(self):
        self.now = {}

    def __call__(self, entry, seconds):
        self.now[entry] = self.now.get(entry, 0.0) + seconds


def measure(px, mrows, mcols, per_row, runs, rng):
    msubi, msubj, mval, xidx, b = triplets(rng, mrows, mcols, per_row)
    nnz = len(msubi)

    def request(stacks=None):
        return typical_request(px, mrows, mcols, msubi, msubj, mval, xidx, b, ("scalar", 0.0, 1.0), stacks)

    size = 2 * (nnz + mcols + mrows) + 64
    kept = Stack(size), Stack(size), Stack(size)

    def scipy_rows():
        a = sps.coo_matrix((mval, (msubi, xidx[msubj])), shape=(mrows, mcols + 1)).tocsr()
        a.sort_indices()
        return a

    want = scipy_rows()
    for got in (request(), request(kept)):
        if not (np.array_equal(got.rows.ptrb, want.indptr) and np.array_equal(got.rows.subj, want.indices)
                and np.array_equal(got.rows.cof, want.data) and np.array_equal(got.rows.bfix, b)
                and not got.was_sorted and np.all(got.bl == 0.0) and np.all(got.bu == 1.0)):
            sys.exit("typical request: rows differ from scipy's (%d rows, %d per row)" % (mrows, per_row))

    # Each step's best over the runs with kept stacks.
    steps = {}
    hook = StepTimes()

    def kept_request():
        hook.now = {}
        request(kept)
        for entry, t in hook.now.items():
            steps[entry] = min(steps.get(entry, float("inf")), t)

    pipeline.call_hook = hook
    try:
        fresh_t, kept_t, scipy_t = best_by_turns(request, kept_request, scipy_rows, repeat=runs)
    finally:
        pipeline.call_hook = None
    return nnz, fresh_t, kept_t, scipy_t, steps


def main():
    args = options(__doc__)
    px = load(args.module)
    rng = np.random.default_rng(0)
    print(LEGEND)
    print()
    print("%9s %7s %9s | %10s %10s %10s | %11s %10s" % ("rows", "per row", "entries", "fresh ns/e", "kept ns/e",
                                                       "scipy ns/e", "ratio fresh", "ratio kept"))
    columns = []
    started = time.perf_counter()
    for mrows, mcols, per_row, runs in QUICK_CASES if args.quick else CASES:
        nnz, fresh_t, kept_t, scipy_t, steps = measure(px, mrows, mcols, per_row, runs, rng)
        per = 1e9 / nnz
        print("%9d %7d %9d | %10.1f %10.1f %10.1f | %10.2fx %9.2fx" % (
            mrows, per_row, nnz, fresh_t * per, kept_t * per, scipy_t * per, fresh_t / scipy_t, kept_t / scipy_t))
        columns.append(("%.0e x %d" % (mrows, per_row), per, kept_t, scipy_t, steps))

    print()
    print("Each step of the request with stacks kept, ns per entry of M (the step's best over the runs; the")
    print("number after a name is its entry point _c_closure_<n>):")
    print("%-40s" % "step" + "".join("%13s" % c[0].replace("e+0", "e") for c in columns))
    for entry, name in STEPS:
        print("%-40s" % ("%s (%d)" % (name, entry)) + "".join("%13.2f" % (c[4].get(entry, 0.0) * c[1])
                                                           for c in columns))
    rows = [
        ("all steps", lambda c: sum(c[4].values())),
        ("the caller's own work (Python, arrays)", lambda c: c[2] - sum(c[4].values())),
        ("whole request (best run)", lambda c: c[2]),
        ("scipy coo -> csr, sorted", lambda c: c[3]),
    ]
    for label, value in rows:
        print("%-40s" % label + "".join("%13.2f" % (value(c) * c[1]) for c in columns))
    print("(total time of this benchmark: %.0f s)" % (time.perf_counter() - started))


if __name__ == "__main__":
    main()
