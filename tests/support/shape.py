"""Helpers for the shape and stride tests: wrapping integer arithmetic in
Python, calls by argument name, array layouts and object lists."""
import numpy as np

from support.arrays import i32, i64, strided

SENTINEL = -99


def wrap32(x):
    x &= 0xFFFFFFFF
    return x - (1 << 32) if x >= 1 << 31 else x


def wrap64(x):
    x &= 0xFFFFFFFFFFFFFFFF
    return x - (1 << 64) if x >= 1 << 63 else x


WRAP = {32: wrap32, 64: wrap64}


def tdiv(a, b):
    """Quotient truncated toward zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def trem(a, b):
    return a - b * tdiv(a, b)


def call(px, number, order, **values):
    """Calls _c_closure_<number> with the arguments named in `order`, taken
    from `values` (an argument missing from `values` is passed as None)."""
    fn = getattr(px, "_c_closure_%d" % number)
    return fn(*[values.get(name) for name in order])


# Layouts of one int32 vector: contiguous, every third element of a larger
# buffer, and reversed (a negative element stride).
def contiguous(a):
    return i32(a).copy()


def every_third(a):
    return strided(i32(a), step=3, fill=SENTINEL)


def reversed_view(a):
    a = i32(a)
    big = np.full(2 * len(a) + 1, SENTINEL, dtype=np.int32)
    view = big[::-2][: len(a)]
    view[:] = a
    return view


LAYOUTS = [contiguous, every_third, reversed_view]
LAYOUT_IDS = ["contiguous", "strided", "reversed"]

# int64 arrays in both accepted formats, contiguous and strided.
INT64_LAYOUTS = [
    lambda a: i64(a, "q"),
    lambda a: i64(a, "l"),
    lambda a: strided(i64(a, "q"), step=2, fill=SENTINEL),
    lambda a: strided(i64(a, "l"), step=3, fill=SENTINEL),
]
INT64_LAYOUT_IDS = ["q", "l", "q-strided", "l-strided"]


def stack_with(segment, base, size=None, fill=SENTINEL):
    """A stack array holding `segment` at `base`, every other slot `fill`."""
    size = size if size is not None else base + len(segment) + 3
    st = np.full(size, fill, dtype=np.int32)
    st[base: base + len(segment)] = segment
    return st


def random_shape(rng, nd, lo=-3, hi=9):
    return [int(x) for x in rng.integers(lo, hi, size=nd)]


def random_big_shape(rng, nd):
    """Extents that overflow int32 and int64 products now and then."""
    pool = [0, 1, -1, 2, 3, 65536, 65535, -65536, 2 ** 31 - 1, -2 ** 31, 46341, 7]
    return [int(pool[j]) for j in rng.integers(0, len(pool), size=nd)]
