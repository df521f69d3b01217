"""Throughput of two bulk kernels beside numpy's own copy and fill of the same
bytes (the memory-speed reference), on contiguous and strided stacks, with
every result checked first: the record copy (542) of a record of 4,000,000
one-term elements (76 MiB read, 76 MiB written) and the coefficient zero fill
(319) of 2^25 doubles (256 MiB).  Both are sized well above the last-level
cache, so that both sides run at the speed of memory, not of the cache.

Also the loader, the command line and the timers of the other benchmarks.

    /usr/bin/python3 bench/kernels.py [BUILD] [--quick]
"""
import argparse
import ctypes
import glob
import importlib.machinery
import importlib.util
import os
import sys
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))

RECORD_ELEMENTS = 4_000_000
FILL_DOUBLES = 1 << 25
QUICK_SIZE = 4096


def options(doc):
    """The command line every benchmark takes: the build folder or the module file, and --quick."""
    p = argparse.ArgumentParser(description=doc.strip().split("\n\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "build"),
                   help="the build folder holding pendrix.abi3.so, or the module file itself (default: build/)")
    p.add_argument("--quick", action="store_true",
                   help="the smallest sizes and one run of each timing, every call and check still made: "
                        "a test that the benchmark runs and calls legally, its figures mean nothing")
    args = p.parse_args()
    args.module = args.build if os.path.isfile(args.build) else os.path.join(args.build, "pendrix.abi3.so")
    args.runs = 1 if args.quick else 7
    return args


def load(path, name="pendrix"):
    loader = importlib.machinery.ExtensionFileLoader(name, path)
    spec = importlib.util.spec_from_file_location(name, path, loader=loader)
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


def last_level_cache():
    """(level, bytes) of this machine's largest cache as Linux reports it, or None."""
    found = []
    for d in glob.glob("/sys/devices/system/cpu/cpu0/cache/index*"):
        try:
            with open(os.path.join(d, "level")) as f:
                level = int(f.read())
            with open(os.path.join(d, "size")) as f:
                size = f.read().strip()
        except (OSError, ValueError):
            continue
        scale = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}.get(size[-1:], 1)
        found.append((level, int(size.rstrip("KMG")) * scale))
    return max(found) if found else None


FILL = -7  # what the stacks hold where no kernel writes


def stacks(n, step):
    """One stack triple of n entries per array, as views with element stride `step`, every slot FILL."""
    return (np.full(n * step, FILL, np.int32)[::step], np.full(n * step, FILL, np.int64)[::step],
            np.full(n * step, FILL, np.float64)[::step])


def written_exactly(arrays, segments):
    """Each (array, base, values, mask) of `segments` holds `values` from `base` on (where `mask`; None: all of
    them), and every other slot of `arrays`, and of the arrays under them where they are views, holds FILL."""
    written = 0
    for a, base, values, mask in segments:
        values = np.asarray(values)
        mask = np.ones(len(values), bool) if mask is None else mask
        if len(a) < base + len(values) or not np.array_equal(a[base:base + len(values)][mask], values[mask]):
            return False
        written += np.count_nonzero(values[mask] != FILL)
    wholes = {id(w): w for w in (a if a.base is None else a.base for a in arrays)}
    return written == sum(np.count_nonzero(w != FILL) for w in wholes.values())


def record_copy(px, nnz, step, runs):
    """The copy of a record of shape (nnz,) with one term per element; returns (pendrix, numpy) seconds."""
    rng = np.random.default_rng(542)
    wi32, wi64, wf64 = stacks(nnz + 16, step)
    ri32, ri64, rf64 = stacks(nnz + 16, step)
    # shape (nnz,) at 0, ptr 0..nnz from 1, the native indexes and coefficients from 0
    wi32[0] = nnz
    wi32[1:nnz + 2] = np.arange(nnz + 1)
    wi64[:nnz] = rng.integers(1, 1 << 40, nnz)
    wf64[:nnz] = rng.standard_normal(nnz)

    # _c_closure_542: cconst_base, code_base, codeptr_base, cof_base, hassp, ncodeatom, nd, nelem,
    # nidxs_base, nnz, ptr_base, rcconst_base, rcode_base, rcodeptr_base, rcof_base, rf64, ri32, ri64,
    # rnelem, rnidxs_base, rptr_base, rshape_base, shape_base, sp_base, wf64, wi32, wi64
    def call():
        px._c_closure_542(0, 0, 0, 0, 0, 0, 1, nnz, 0, nnz, 1, 0, 0, 0, 0, rf64, ri32, ri64,
                          nnz, 0, 1, 0, 0, 0, wf64, wi32, wi64)

    call()
    if not written_exactly((ri32, ri64, rf64), [(ri32, 0, wi32[:nnz + 2], None), (ri64, 0, wi64[:nnz], None),
                                                 (rf64, 0, wf64[:nnz], None)]):
        sys.exit("record copy (542): the result is not the operand's shape, ptr, nidxs and cof")
    t = best(call, runs)
    ref = best(lambda: (np.copyto(ri32, wi32), np.copyto(ri64, wi64), np.copyto(rf64, wf64)), runs)
    return t, ref


def zero_fill(px, n, step, runs):
    """The zero fill of n doubles; returns (pendrix, numpy, C memset or None) seconds."""
    rf64 = stacks(n, step)[2]
    px._c_closure_319(0, rf64, n)
    if not written_exactly((rf64,), [(rf64, 0, np.zeros(n), None)]):
        sys.exit("zero fill (319): not exactly the %d doubles set to 0.0" % n)
    t, ref = best_by_turns(lambda: px._c_closure_319(0, rf64, n), lambda: rf64.fill(0.0), repeat=runs)
    if step != 1:
        return t, ref, None
    memset = ctypes.CDLL(None).memset
    memset.argtypes = (ctypes.c_void_p, ctypes.c_int, ctypes.c_size_t)
    return t, ref, best(lambda: memset(rf64.ctypes.data, 0, rf64.nbytes), runs)


def size_text(nbytes):
    return "%.0f MiB" % (nbytes / 2**20) if nbytes >= 2**20 else "%.0f KiB" % (nbytes / 2**10)


def main():
    args = options(__doc__)
    px = load(args.module)
    nrec, nfill = (QUICK_SIZE, QUICK_SIZE) if args.quick else (RECORD_ELEMENTS, FILL_DOUBLES)
    cache = last_level_cache()
    print("record copy (542): %d elements of one term each, their shape, ptr, nidxs and cof copied: %s read"
          % (nrec, size_text(nrec * 20)))
    print("and as much written; numpy copies the same three arrays (copyto).")
    print("zero fill (319): %d doubles, %s (strided: every other double of twice that span); numpy fills the"
          % (nfill, size_text(nfill * 8)))
    print("same array (fill); C's memset of the contiguous array is the machine's best write speed.")
    if cache:
        print("This machine's last-level cache (L%d) holds %s: a size well above it measures memory speed, a size"
              % (cache[0], size_text(cache[1])))
        print("within it the cache's.")
    print("ratio = pendrix time / numpy time: below 1 pendrix is faster.")
    print("%-34s %-10s %10s %14s %8s" % ("kernel", "layout", "ms", "numpy ms", "ratio"))
    memsets = []
    for step, layout in ((1, "contiguous"), (2, "strided")):
        t, ref = record_copy(px, nrec, step, args.runs)
        print("%-34s %-10s %10.2f %14.2f %7.2fx" % ("record copy (542: ptr, nidxs, cof)", layout, t * 1e3,
                                                  ref * 1e3, t / ref))
        t, ref, memset = zero_fill(px, nfill, step, args.runs)
        print("%-34s %-10s %10.2f %14.2f %7.2fx" % ("coefficient zero fill (319)", layout, t * 1e3, ref * 1e3,
                                                  t / ref))
        if memset is not None:
            memsets.append("memset of the contiguous %s: %.2f ms, %.0f GB/s; the zero fill (319): %.0f GB/s"
                           % (size_text(nfill * 8), memset * 1e3, nfill * 8 / memset / 1e9, nfill * 8 / t / 1e9))
    print("\n".join(memsets))


if __name__ == "__main__":
    main()
