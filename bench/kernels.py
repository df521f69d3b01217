"""Throughput of a few bulk kernels against numpy's own copy and fill of the
same bytes (the memory-speed reference), on contiguous and strided stacks.

    /usr/bin/python3 bench/kernels.py [BUILD_DIR]
"""
import importlib.machinery
import importlib.util
import os
import sys
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def load(path):
    loader = importlib.machinery.ExtensionFileLoader("pendrix", path)
    spec = importlib.util.spec_from_file_location("pendrix", path, loader=loader)
    mod = importlib.util.module_from_spec(spec)
    loader.exec_module(mod)
    return mod


def best(fn, repeat=7):
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return min(times)


def best_by_turns(*fns, repeat=7):
    """The best time of each function, the functions run by turns so that all see the same machine."""
    times = [float("inf")] * len(fns)
    for _ in range(repeat):
        for k, fn in enumerate(fns):
            t = time.perf_counter()
            fn()
            times[k] = min(times[k], time.perf_counter() - t)
    return times


def stacks(n, step):
    """One stack triple of n entries per array, as views with element stride `step`."""
    return (np.zeros(n * step, np.int32)[::step], np.zeros(n * step, np.int64)[::step],
            np.zeros(n * step, np.float64)[::step])


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build")
    px = load(os.path.join(build, "pendrix.abi3.so"))
    nnz = 4_000_000
    print("ms for %d entries; numpy ms: numpy copying or filling the same bytes (copyto, fill)" % nnz)
    print("ratio = pendrix time / numpy time: below 1 pendrix is faster.")
    print("%-34s %-10s %10s %14s %8s" % ("kernel", "layout", "ms", "numpy ms", "ratio"))
    for step, layout in ((1, "contiguous"), (2, "strided")):
        wi32, wi64, wf64 = stacks(nnz + 16, step)
        ri32, ri64, rf64 = stacks(nnz + 16, step)
        wi32[1:nnz + 1] = np.arange(1, nnz + 1)  # ptr 0..nnz: one term per element
        # record copy: shape (nnz,), nnz elements of one term each, no code
        call = _record_copy_call(px, wi32, wi64, wf64, ri32, ri64, rf64, nnz)
        t = best(call)
        ref = best(lambda: (np.copyto(ri32, wi32), np.copyto(ri64, wi64), np.copyto(rf64, wf64)))
        print("%-34s %-10s %10.2f %14.2f %7.2fx" % ("record copy (542: ptr, nidxs, cof)", layout, t * 1e3,
                                                  ref * 1e3, t / ref))
        t = best(lambda: px._c_closure_319(0, rf64, nnz))
        ref = best(lambda: rf64.fill(0.0))
        print("%-34s %-10s %10.2f %14.2f %7.2fx" % ("coefficient zero fill (319)", layout, t * 1e3, ref * 1e3,
                                                  t / ref))


def _record_copy_call(px, wi32, wi64, wf64, ri32, ri64, rf64, nnz):
    # _c_closure_542: cconst_base, code_base, codeptr_base, cof_base, hassp, ncodeatom, nd, nelem,
    # nidxs_base, nnz, ptr_base, rcconst_base, rcode_base, rcodeptr_base, rcof_base, rf64, ri32, ri64,
    # rnelem, rnidxs_base, rptr_base, rshape_base, shape_base, sp_base, wf64, wi32, wi64
    return lambda: px._c_closure_542(0, 0, 0, 0, 0, 0, 1, nnz, 0, nnz, 1, 0, 0, 0, 0, rf64, ri32, ri64,
                                     nnz, 0, 1, 0, 0, 0, wf64, wi32, wi64)


if __name__ == "__main__":
    main()
