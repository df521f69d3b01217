"""Helpers for the index-set tests: layouts of int32 tables and int64 arrays,
row-major strides, random patterns and a Python model of the axis radix sort.

Additive only: other index-set tests import from here.
"""
import numpy as np

from support.arrays import lazy_zeros
from support.structure import strides  # noqa: F401  (row-major strides, last 1)

# Ways to hand over a rank-1 array: contiguous or as a strided view.
LAYOUTS = ("contiguous", "strided")
# Buffer formats of an int64 array.
INT64_FORMATS = ("q", "l")
# Ways to hand over a rank-2 table.
TABLE_LAYOUTS = ("rowmajor", "transposed", "padded")


def int64_dtype(fmt):
    return np.dtype(np.longlong) if fmt == "q" else np.dtype(np.int_)


def laid(values, dtype, layout="contiguous", fill=-7):
    """`values` as a rank-1 array of `dtype`, contiguous or as a view with element stride 3
    (None stays None: an absent array)."""
    if values is None:
        return None
    a = np.asarray(values, dtype=dtype)
    if layout == "contiguous":
        return a.copy()
    big = np.full(max(len(a), 1) * 3, fill, dtype=dtype)
    view = big[::3][: len(a)]
    view[:] = a
    return view


def i64v(values, fmt="q", layout="contiguous", fill=-7):
    return laid(values, int64_dtype(fmt), layout, fill)


def i32v(values, layout="contiguous", fill=-7):
    return laid(values, np.int32, layout, fill)


def table(rows, ncols=None, layout="rowmajor", fill=-7):
    """A rank-2 int32 table with the given rows, row-major, as a transposed view
    of a column-major array, or with padded rows (a column slice of a wider array)."""
    a = np.asarray(rows, dtype=np.int32)
    if a.size == 0:
        a = a.reshape(len(rows), ncols or 0)
    n, c = a.shape
    if layout == "rowmajor":
        return a.copy()
    if layout == "transposed":
        t = np.full((c, n), fill, dtype=np.int32)
        t[:] = a.T
        return t.T
    big = np.full((n, c + 3), fill, dtype=np.int32)
    big[:, 1:c + 1] = a
    return big[:, 1:c + 1]


def coords(lin, shape):
    """Coordinates of the linear indexes `lin` (an array) in `shape`, one column per axis."""
    lin = np.asarray(lin, dtype=np.int64)
    st = strides(shape)
    return np.stack([(lin // st[k]) % shape[k] for k in range(len(shape))], axis=1) if len(shape) else \
        np.zeros((len(lin), 0), np.int64)


def random_pattern(rng, shape, m, ordered=False):
    """m distinct linear indexes of `shape`, shuffled unless `ordered`."""
    size = int(np.prod(shape, dtype=np.int64))
    sp = rng.choice(size, size=m, replace=False).astype(np.int64)
    return np.sort(sp) if ordered else sp


def radix_order(sp, shape, axes=None):
    """The entry numbers after one stable pass per axis of `axes`, in that order
    (default: the last axis first), so the axis listed last is the most significant."""
    axes = list(range(len(shape) - 1, -1, -1)) if axes is None else list(axes)
    c = coords(sp, shape)
    order = np.arange(len(sp))
    for a in axes:
        order = order[np.argsort(c[order, a], kind="stable")]
    return order


def sentinel(n, dtype, value=-99):
    return np.full(n, value, dtype=dtype)


def lazy_v(n, dtype, layout="contiguous"):
    """A zero array of n entries of `dtype` in the given layout whose memory is committed only where it
    is touched (support.arrays.lazy_zeros): positions past 2^31 with a few pages of memory."""
    return lazy_zeros(n, dtype, 3 if layout == "strided" else 1)
