"""Domains to bounds: scalar, dense and sparse domains, and the single scattered bound."""
import numpy as np
import pytest

from support.arrays import f64, i32, reserved, strided
from support.model import SENT_F64, sentinel_like
from support.records import STACK_IDS, STACK_LAYOUTS, Stack


def shape_on_stack(shape, layout=None):
    st = Stack(**(layout or {}))
    base = st.alloc("i32", len(shape))
    st.i32[base:base + len(shape)] = shape
    return st, base


def bounds(px, bl, bu, *, nobounds=0, domlb=None, scalardom=0, domsp=None, domub=None, nd=0, n=0, ri32=None,
           shape_base=0):
    px._c_closure_76(bl, bu, nobounds, domlb, scalardom, domsp, domub, nd, n, ri32, shape_base)


def expected_sparse(size, shape, keys, lb, ub):
    """Bounds by numpy: positions by ravel_multi_index, plain assignment (the last duplicate wins)."""
    bl, bu = np.full(size, SENT_F64), np.full(size, SENT_F64)
    if len(keys):
        h = np.ravel_multi_index(tuple(np.asarray(keys).T), shape)
        bl[h], bu[h] = lb, ub
    return bl, bu


@pytest.mark.parametrize("nobounds", [0, 1])
def test_scalar_domain(px, nobounds):
    bl, bu = sentinel_like(4, "f64"), sentinel_like(4, "f64")
    bounds(px, bl, bu, nobounds=nobounds, scalardom=1, domlb=f64([-1.0, 7.0]), domub=f64([2.0, 8.0]), n=3)
    assert list(bl) == [-1.0, -1.0, -1.0, SENT_F64] and list(bu) == [2.0, 2.0, 2.0, SENT_F64]


def test_scalar_domain_with_no_elements_reads_nothing(px):
    bounds(px, None, None, scalardom=1, n=0)


def test_no_bounds_leaves_everything(px):
    bl, bu = sentinel_like(3, "f64"), sentinel_like(3, "f64")
    st, base = shape_on_stack((3,))
    bounds(px, bl, bu, nobounds=1, domlb=f64([1, 2, 3]), domub=f64([4, 5, 6]), domsp=i32([[0], [1]]), nd=1, n=3,
           ri32=st.i32, shape_base=base)
    assert np.all(bl == SENT_F64) and np.all(bu == SENT_F64)


def test_sparse_worked_example(px):
    st, base = shape_on_stack((2, 3))
    bl, bu = sentinel_like(6, "f64"), sentinel_like(6, "f64")
    bounds(px, bl, bu, domlb=f64([10.0, 20.0]), domub=f64([30.0, 40.0]), domsp=i32([[1, 2], [0, 1]]), nd=2, n=999,
           ri32=st.i32, shape_base=base)
    assert list(bl) == [SENT_F64, 20.0, SENT_F64, SENT_F64, SENT_F64, 10.0]
    assert list(bu) == [SENT_F64, 40.0, SENT_F64, SENT_F64, SENT_F64, 30.0]


def test_sparse_duplicates_last_wins(px):
    st, base = shape_on_stack((3, 2))
    bl, bu = sentinel_like(6, "f64"), sentinel_like(6, "f64")
    bounds(px, bl, bu, domlb=f64([1.0, 2.0, 3.0]), domub=f64([4.0, 5.0, 6.0]), domsp=i32([[2, 1], [0, 0], [2, 1]]),
           nd=2, ri32=st.i32, shape_base=base)
    assert bl[5] == 3.0 and bu[5] == 6.0 and bl[0] == 2.0 and bu[0] == 5.0


def test_sparse_with_empty_values_writes_nothing(px):
    st, base = shape_on_stack((4,))
    bl, bu = sentinel_like(4, "f64"), sentinel_like(4, "f64")
    bounds(px, bl, bu, domlb=f64([]), domub=f64([]), domsp=np.zeros((0, 1), np.int32), nd=1, ri32=st.i32,
           shape_base=base)
    assert np.all(bl == SENT_F64) and np.all(bu == SENT_F64)
    # with no entries the shape is not read at all: the stack may be absent
    bounds(px, bl, bu, domlb=f64([]), domub=f64([]), domsp=np.zeros((0, 3), np.int32), nd=3, ri32=None,
           shape_base=5)
    assert np.all(bl == SENT_F64) and np.all(bu == SENT_F64)


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("shape", [(7,), (3, 4), (2, 3, 5), (4, 1, 3, 2)])
def test_sparse_against_numpy(px, shape, layout):
    rng = np.random.default_rng(sum(shape) * 7 + STACK_LAYOUTS.index(layout))
    st, base = shape_on_stack(shape, layout)
    size = int(np.prod(shape))
    for _ in range(5):
        e = int(rng.integers(0, 2 * size))
        keys = np.stack([rng.integers(0, d, size=e) for d in shape], axis=1).astype(np.int32)
        lb, ub = rng.standard_normal(e), rng.standard_normal(e)
        bl, bu = sentinel_like(size, "f64"), sentinel_like(size, "f64")
        domsp = keys if rng.random() < 0.5 else np.asfortranarray(keys)
        bounds(px, bl, bu, domlb=lb, domub=ub, domsp=domsp, nd=len(shape), ri32=st.i32, shape_base=base)
        want_l, want_u = expected_sparse(size, shape, keys, lb, ub)
        assert np.array_equal(bl, want_l) and np.array_equal(bu, want_u)


def test_sparse_strided_views(px):
    shape = (3, 4)
    st, base = shape_on_stack(shape)
    keys = i32([[2, 3], [0, 1], [1, 0], [0, 1]])
    big = np.full((8, 5), -1, np.int32)
    big[::2, 1::2][:, :2] = keys
    domsp = big[::2, 1::2][:, :2]
    lb, ub = strided(f64([1, 2, 3, 4]), 3), strided(f64([5, 6, 7, 8]), 2)
    bl, bu = strided(sentinel_like(12, "f64"), 2, fill=1.5), strided(sentinel_like(12, "f64"), 3, fill=2.5)
    bounds(px, bl, bu, domlb=lb, domub=ub, domsp=domsp, nd=2, ri32=st.i32, shape_base=base)
    want_l, want_u = expected_sparse(12, shape, keys, [1, 2, 3, 4], [5, 6, 7, 8])
    assert np.array_equal(bl, want_l) and np.array_equal(bu, want_u)
    assert np.all(np.delete(bl.base, np.arange(0, 24, 2)) == 1.5)


def test_sparse_scalar_shape_writes_position_zero(px):
    # No axes: no stride is written and every entry names the one element, position 0.
    bl, bu = sentinel_like(2, "f64"), sentinel_like(2, "f64")
    bounds(px, bl, bu, domlb=f64([1.0, 2.0]), domub=f64([3.0, 4.0]), domsp=np.zeros((2, 0), np.int32), nd=0,
           ri32=i32([]), shape_base=0)
    assert list(bl) == [2.0, SENT_F64] and list(bu) == [4.0, SENT_F64]


@pytest.mark.parametrize("n", [0, 5])
def test_dense_domain(px, n):
    lb, ub = np.arange(5.0), -np.arange(5.0)
    bl, bu = sentinel_like(6, "f64"), sentinel_like(6, "f64")
    bounds(px, bl, bu, domlb=strided(lb, 2), domub=ub, n=n)
    assert np.array_equal(bl[:n], lb[:n]) and np.array_equal(bu[:n], ub[:n])
    assert np.all(bl[n:] == SENT_F64) and np.all(bu[n:] == SENT_F64)


def test_dense_domain_empty_needs_no_arrays(px):
    bounds(px, None, None, n=0)


def test_wrong_rank_of_domsp(px):
    with pytest.raises(ValueError, match="argument 'domsp'"):
        bounds(px, None, None, domsp=i32([1, 2]), nd=1)


# ---------------------------------------------------------------------------
# One bound array with the caller's strides
# ---------------------------------------------------------------------------

def test_scatter_worked_example(px):
    b = sentinel_like(6, "f64")
    px._c_closure_94(b, f64([7.0, 8.0]), i32([[1, 2], [0, 1]]), 2, i32([3, 1]))
    assert list(b) == [SENT_F64, 8.0, SENT_F64, SENT_F64, SENT_F64, 7.0]


def test_scatter_without_table(px):
    px._c_closure_94(None, None, None, 2, None)


@pytest.mark.parametrize("shape", [(5,), (2, 6), (3, 2, 4)])
def test_scatter_against_numpy(px, shape):
    rng = np.random.default_rng(94 + len(shape))
    size = int(np.prod(shape))
    stride = i32([int(np.prod(shape[k + 1:])) for k in range(len(shape))])
    keys = np.stack([rng.integers(0, d, size=3 * size) for d in shape], axis=1).astype(np.int32)
    vals = rng.standard_normal(3 * size)
    b = strided(sentinel_like(size, "f64"), 2)
    px._c_closure_94(b, vals, keys, len(shape), strided(stride, 3))
    want = np.full(size, SENT_F64)
    want[np.ravel_multi_index(tuple(keys.T), shape)] = vals
    assert np.array_equal(b, want)


def test_scatter_uses_caller_strides(px):
    # Column-major strides of (2, 3) put (1, 2) at 1 + 2*2 = 5 and (1, 0) at 1.
    b = sentinel_like(6, "f64")
    px._c_closure_94(b, f64([1.0, 2.0]), i32([[1, 2], [1, 0]]), 2, i32([1, 2]))
    assert b[5] == 1.0 and b[1] == 2.0 and np.sum(b != SENT_F64) == 2


# ---------------------------------------------------------------------------
# Positions at the top of int32
# ---------------------------------------------------------------------------

TOP_DOMAINS = [  # shape, multi-indexes: positions and partial sums stay below 2^31, the last at 2^31 - 1
    ((2**16, 2**15), [(2**16 - 1, 2**15 - 1), (1, 0), (0, 5)]),
    ((2**31 - 1,), [(2**31 - 2,), (3,)]),
    ((2, 2**15, 2**15), [(1, 2**15 - 1, 2**15 - 1), (1, 0, 0), (0, 3, 7)]),
]


def row_major_position(shape, cell):
    h = 0
    for d, x in zip(shape, cell):
        h = h * d + x
    return h


@pytest.mark.parametrize("layout", STACK_LAYOUTS[:2], ids=STACK_IDS[:2])
@pytest.mark.parametrize("shape,cells", TOP_DOMAINS)
def test_sparse_domain_at_the_top_of_int32(px, shape, cells, layout):
    # The positions are int32 sums of int32 products with int32 strides; the caller keeps them
    # below 2^31, which reaches the last element of a bound array of 2^31 entries.
    st, base = shape_on_stack(shape, layout)
    where = [row_major_position(shape, c) for c in cells]
    assert max(where) >= 2**31 - 2
    bl, bu = reserved("f64", 2**31), reserved("f64", 2**31, step=2)
    lb, ub = [1.5 + k for k in range(len(cells))], [-1.5 - k for k in range(len(cells))]
    bounds(px, bl, bu, domlb=f64(lb), domub=f64(ub), domsp=i32(cells), nd=len(shape), ri32=st.i32, shape_base=base)
    assert [float(bl[h]) for h in where] == lb and [float(bu[h]) for h in where] == ub
    b = reserved("f64", 2**31)
    stride = [int(np.prod(shape[k + 1:], dtype=np.int64)) for k in range(len(shape))]
    px._c_closure_94(b, f64(lb), i32(cells), len(shape), i32(stride))
    assert [float(b[h]) for h in where] == lb
