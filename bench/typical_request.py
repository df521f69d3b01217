"""The typical request at model size: M x + b with M of 10^5 rows from random
triplets, through every call a caller makes (check, product count and fill,
constant push, sum, normalisation, compressed rows, bounds), beside scipy
building the same compressed rows from the same triplets.

    /usr/bin/python3 bench/typical_request.py [BUILD_DIR]
"""
import os
import sys

import numpy as np
import scipy.sparse as sps

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from kernels import best, load  # noqa: E402  (the loader and timer of the other benchmarks)
from support.pipeline import Stack, typical_request  # noqa: E402


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build")
    px = load(os.path.join(build, "pendrix.abi3.so"))
    rng = np.random.default_rng(0)
    print("%-36s %10s %12s %12s %8s" % ("typical request", "entries", "pendrix ms", "scipy ms", "ratio"))
    for mrows, mcols, per_row in ((100_000, 100_000, 10), (100_000, 20_000, 30)):
        nnz = mrows * per_row
        key = np.unique(rng.integers(0, mrows * mcols, size=nnz))
        msubi, msubj = (key // mcols).astype(np.int32), (key % mcols).astype(np.int32)
        mval = rng.normal(size=len(key))
        xidx = rng.permutation(mcols) + 1
        b = rng.normal(size=mrows)
        run = lambda stacks=None: typical_request(px, mrows, mcols, msubi, msubj, mval, xidx, b,
                                                  ("scalar", 0.0, 1.0), stacks)
        size = 2 * (len(key) + mcols + mrows) + 64
        kept = Stack(size), Stack(size), Stack(size)

        def scipy_rows():
            a = sps.coo_matrix((mval, (msubi, xidx[msubj])), shape=(mrows, mcols + 1)).tocsr()
            a.sort_indices()
            return a

        got, want = run(), scipy_rows()
        assert got.rows.ptrb.tolist() == want.indptr.tolist() and np.array_equal(got.rows.subj, want.indices)
        assert np.array_equal(got.rows.cof, want.data) and np.array_equal(got.rows.bfix, b)
        t, kept_t, ref = best(run), best(lambda: run(kept)), best(scipy_rows)
        case = "M x + b, %d rows, %d per row" % (mrows, per_row)
        print("%-36s %10d %12.2f %12.2f %7.2fx" % (case, len(key), t * 1e3, ref * 1e3, t / ref))
        print("%-36s %10d %12.2f %12.2f %7.2fx" % ("  the same, stacks kept", len(key), kept_t * 1e3, ref * 1e3,
                                                   kept_t / ref))


if __name__ == "__main__":
    main()
