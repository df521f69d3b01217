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


def low32(v):
    """The low 32 bits of v read as a signed int32: exact for an integer (Python or numpy), element-wise
    for an int64 array."""
    if not isinstance(v, np.ndarray):
        v = int(v)
    return (v + 2**31) % 2**32 - 2**31


def strided(a, step=2, fill=-7):
    """The same values as `a`, as a view with element stride `step` into a larger array."""
    a = np.asarray(a)
    big = np.full(max(len(a), 1) * step, fill, dtype=a.dtype)
    view = big[::step][: len(a)]
    view[:] = a
    return view


# Positions past 2^31 with tiny arrays: the memory of a mapped array is made only a page at a
# time, where it is touched, so an array of 2^33 entries with a few entries written costs a few
# pages.  Linux's flag for a mapping that reserves nothing (this interpreter's mmap module does
# not name it).
_MAP_NORESERVE = getattr(mmap, "MAP_NORESERVE", 0x4000)
_KINDS = {"i32": np.int32, "f64": np.float64}
# Entries mapped before entry 0: a position narrowed to int32 that turns negative lands there,
# so a test sees the value missing from its place instead of the process ending.
_BELOW = 2**31 + 1


def lazy_zeros(n, dtype, step=1):
    """A writable zero array of n entries (a view with element stride `step`) whose memory is made
    only where it is touched.  Touch only the positions under test: anything that walks the whole
    array (printing it, copying it, comparing it whole) makes all of it."""
    dtype = np.dtype(dtype)
    m = mmap.mmap(-1, (_BELOW + max(n, 1)) * step * dtype.itemsize,
                  flags=mmap.MAP_PRIVATE | mmap.MAP_ANONYMOUS | _MAP_NORESERVE)
    return np.frombuffer(m, dtype=dtype)[_BELOW * step::step][:n]


def reserved(kind, n, fmt="q", step=1):
    """lazy_zeros of kind "i32", "i64" (format `fmt`) or "f64"."""
    return lazy_zeros(n, _KINDS[kind] if kind != "i64" else (np.longlong if fmt == "q" else np.int_), step)


def lazy_copy(a, n):
    """lazy_zeros of n entries of a's type that start with a copy of a (a stack with room for
    segments placed past position 2^31)."""
    out = lazy_zeros(n, a.dtype)
    out[:len(a)] = a
    return out
