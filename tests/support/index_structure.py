"""Arrays for the index-set kernels: inputs in several layouts, and outputs
pre-filled with a sentinel whose untouched slots (gaps of strided views
included) can be checked afterwards."""
import numpy as np

from support.arrays import lazy_zeros, low32  # noqa: F401  (low32 for the index-set tests)
from support.structure import coords

SENTINEL = -777

# Layouts an array argument is passed in: contiguous, int64 with the format
# "l" instead of "q", and a view with element stride 3 into a larger array.
LAYOUTS = ("plain", "l", "strided")


def _dtype(dtype, layout):
    if np.dtype(dtype) == np.int64 and layout == "l":
        return np.dtype(np.int_)
    if np.dtype(dtype) == np.int64:
        return np.dtype(np.longlong)
    return np.dtype(dtype)


def arr(values, dtype, layout="plain"):
    """An input array holding `values` in the given layout."""
    values = np.asarray(values)
    dt = _dtype(dtype, layout)
    if layout != "strided":
        return np.array(values, dtype=dt)
    big = np.full(max(len(values), 1) * 3, SENTINEL, dtype=dt)
    view = big[::3][: len(values)]
    view[:] = values
    return view


class Out:
    """An output array of n entries, all SENTINEL, in the given layout."""

    def __init__(self, n, dtype, layout="plain", fill=SENTINEL):
        dt = _dtype(dtype, layout)
        step = 3 if layout == "strided" else 1
        self.step = step
        self.big = np.full(max(n, 1) * step, fill, dtype=dt)
        self.fill = fill
        self.a = self.big[::step][:n]

    def __array__(self, dtype=None, copy=None):
        return np.asarray(self.a, dtype=dtype)

    @property
    def values(self):
        # Every slot outside the view keeps the sentinel.
        mask = np.ones(len(self.big), dtype=bool)
        mask[::self.step][: len(self.a)] = False
        assert (self.big[mask] == self.fill).all(), "written outside the view"
        return np.array(self.a)


def i32(values, layout="plain"):
    return arr(values, np.int32, layout)


def i64(values, layout="plain"):
    return arr(values, np.int64, layout)


def row_major_strides(shape):
    s = [1] * len(shape)
    for k in range(len(shape) - 2, -1, -1):
        s[k] = s[k + 1] * shape[k + 1]
    return s


def random_pattern(rng, size, density=0.4):
    """A strictly ascending random pattern below `size`."""
    return np.flatnonzero(rng.random(size) < density).astype(np.int64)


def lazy(n, dtype, layout="plain"):
    """A zero array of n entries in the given layout whose memory is committed only where it is
    touched (support.arrays.lazy_zeros): positions past 2^31 with a few pages of memory."""
    return lazy_zeros(n, _dtype(dtype, layout), 3 if layout == "strided" else 1)


def box_model(shape, sp, first, last):
    """The entries of the pattern `sp` (exact integers) inside the box first <= x < last of `shape`,
    as pairs (entry number, row-major linear index of x - first in the box's own shape)."""
    bst = row_major_strides([b - a for a, b in zip(first, last)])
    kept = []
    for i, v in enumerate(sp):
        x = coords(int(v), shape)
        if all(a <= c < b for a, c, b in zip(first, x, last)):
            kept.append((i, sum((c - a) * s for c, a, s in zip(x, first, bst))))
    return kept

