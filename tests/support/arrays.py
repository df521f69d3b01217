"""Array helpers shared by the tests."""
import mmap

import numpy as np


def i32(values):
    return np.asarray(values, dtype=np.int32)


def i64(values, fmt="q"):
    """An int64 array; fmt "l" gives a buffer whose format is "l" instead of "q"."""
    a = np.asarray(values, dtype=np.longlong if fmt == "q" else np.int_)
    return a


def f64(values):
    return np.asarray(values, dtype=np.float64)


def strided(a, step=2, fill=-7):
    """The same values as `a`, as a view with element stride `step` into a larger array."""
    a = np.asarray(a)
    big = np.full(max(len(a), 1) * step, fill, dtype=a.dtype)
    view = big[::step][: len(a)]
    view[:] = a
    return view


# Linux's flag for a mapping that reserves no swap; mmap names it from 3.12 on.
_MAP_NORESERVE = getattr(mmap, "MAP_NORESERVE", 0x4000)


def virtual_zeros(n, dtype=np.float64):
    """A writable array of n zeros in untouched virtual memory: only the pages
    written (or read) take memory, so a test can hand a kernel a real array
    with entries past position 2^31 (a dense matrix of 2^31 + 2 entries costs
    a few pages).  The mapping goes away with the array."""
    size = max(int(n), 1) * np.dtype(dtype).itemsize
    mm = mmap.mmap(-1, size, flags=mmap.MAP_PRIVATE | mmap.MAP_ANONYMOUS | _MAP_NORESERVE)
    return np.frombuffer(mm, dtype=dtype)[:n]


def virtual_copy(a, n):
    """A virtual array of n entries (see virtual_zeros) that starts with a copy of a."""
    out = virtual_zeros(n, a.dtype)
    out[:len(a)] = a
    return out
