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


# Linux's MAP_NORESERVE: the mapping reserves address space only, no memory up front.
_MAP_NORESERVE = getattr(mmap, "MAP_NORESERVE", 0x4000)


def lazy_zeros(n, dtype, step=1):
    """A writable zero array of n entries (a view with element stride `step`) over anonymous memory
    that the system commits page by page as it is touched, so an array of 2^32 entries whose kernel
    reads or writes a few positions past 2^31 costs a few pages.  Touch only the positions under
    test: anything that walks the whole array (printing it, comparing it whole) commits all of it."""
    dtype = np.dtype(dtype)
    size = max(n * step, 1) * dtype.itemsize
    buf = mmap.mmap(-1, size, flags=mmap.MAP_PRIVATE | mmap.MAP_ANONYMOUS | _MAP_NORESERVE)
    return np.frombuffer(buf, dtype=dtype)[::step][:n]
