"""The axis radix sort of a shuffled sparsity pattern in a three-axis shape, as
its caller runs it (identity, then clear, count, prefix and scatter per axis,
last axis first), beside numpy's stable argsort of the linear indexes and its
lexsort of the coordinates; the permutations are checked equal first.

    /usr/bin/python3 bench/axis_sort.py [BUILD] [--quick]
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from kernels import best, load, options  # noqa: E402  (the loader, command line and timer of the other benchmarks)

# (entries, shape) of each measurement, and the small one of a quick run.
CASES = [(10**5, (40, 50, 60)), (10**6, (100, 120, 100))]
QUICK = [(2000, (10, 12, 30))]


def radix_sort(px, sp, rshape, s, a, b, ptr):
    """Returns the area written last."""
    m = len(sp)
    px._c_closure_213(a, m)
    for axis in range(len(rshape) - 1, -1, -1):
        px._c_closure_214(axis, ptr, rshape)
        px._c_closure_215(axis, ptr, m, rshape, sp, s)
        px._c_closure_216(axis, ptr, rshape)
        px._c_closure_217(a, axis, ptr, m, rshape, sp, s, b)
        a, b = b, a
    return a


def main():
    args = options(__doc__)
    px = load(args.module)
    rng = np.random.default_rng(0)
    print("radix: identity (213), then per axis clear (214), count (215), prefix (216) and scatter (217);")
    print("ns per entry, beside numpy's stable argsort of the linear indexes and its lexsort of the coordinates.")
    print("ratio = radix time / the faster numpy time: below 1 the radix sort is faster.")
    print("%-10s %-16s %12s %14s %14s %10s" % ("entries", "shape", "radix ns/e", "argsort ns/e", "lexsort ns/e",
                                              "ratio"))
    for m, shape in QUICK if args.quick else CASES:
        size = int(np.prod(shape))
        sp = rng.choice(size, size=m, replace=False).astype(np.int64)
        rshape = np.asarray(shape, dtype=np.int32)
        s = np.asarray([shape[1] * shape[2], shape[2], 1], dtype=np.int64)
        a, b = np.empty(m, np.int32), np.empty(m, np.int32)
        ptr = np.empty(max(shape) + 1, np.int32)
        c = np.unravel_index(sp, shape)
        keys = (c[2], c[1], c[0])  # last key most significant
        want = np.argsort(sp, kind="stable")
        got = radix_sort(px, sp, rshape, s, a, b, ptr)
        if not (np.array_equal(got, want) and np.array_equal(np.lexsort(keys), want)):
            sys.exit("axis radix sort: permutation differs from numpy's")
        t = best(lambda: radix_sort(px, sp, rshape, s, a, b, ptr), args.runs)
        ta = best(lambda: np.argsort(sp, kind="stable"), args.runs)
        tl = best(lambda: np.lexsort(keys), args.runs)
        ref = min(ta, tl)
        print("%-10d %-16s %12.2f %14.2f %14.2f %9.3fx" % (m, "x".join(map(str, shape)), t / m * 1e9,
                                                         ta / m * 1e9, tl / m * 1e9, t / ref))


if __name__ == "__main__":
    main()
