"""Array helpers shared by the tests."""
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


def repeated(value, n, dtype=np.longlong):
    """A read-only array of n copies of one value held in a single element (element stride 0): positions
    past 2^31 in a buffer of a few bytes."""
    return np.broadcast_to(np.asarray(value, dtype=dtype), (n,))
