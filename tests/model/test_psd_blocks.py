"""Semidefinite variable blocks: numbering and element records."""
import numpy as np
import pytest

from support.arrays import i32, reserved, strided
from support.model import SENT_I32, SENT_I64, column_order_offset, sentinel_like


def create(px, *, p0, dimension, first, nvar, nrec=None, blockidx=1, fmt="q", step=1, ndim_slots=None):
    """Run the block creator on fresh sentinel-filled tables; returns them."""
    n = max(nvar, 0) * max(dimension, 0) * (max(dimension, 0) + 1) // 2
    nrec = nrec if nrec is not None else p0 + n + 3
    ndim_slots = ndim_slots if ndim_slots is not None else first + max(nvar, 0) + 2
    t = dict(barj=sentinel_like(nrec, "i32"), i=sentinel_like(nrec, "i32"), j=sentinel_like(nrec, "i32"),
             dim=sentinel_like(ndim_slots, "i32"), nat=sentinel_like(n + 2, "i64", fmt))
    if step > 1:
        t = {k: strided(v, step, fill=v[0] if len(v) else 0) for k, v in t.items()}
    ptr = i32([-1] * (blockidx + 2))
    ptr[blockidx] = p0
    px._c_closure_8(t["barj"], t["i"], t["j"], ptr, t["dim"], blockidx, dimension, first, t["nat"], nvar)
    return t


def expected_records(p0, dimension, first, nvar):
    """(position, barj, i, j) of every record, from the column-order formula."""
    out = []
    d = dimension
    for b in range(nvar):
        start = p0 + b * d * (d + 1) // 2
        for j in range(d):
            for i in range(j, d):
                out.append((start + column_order_offset(i, j, d), first + b, i, j))
    return sorted(out)


def test_worked_example(px):
    t = create(px, p0=10, dimension=2, first=5, nvar=2)
    got = [(int(t["barj"][p]), int(t["i"][p]), int(t["j"][p])) for p in range(10, 16)]
    assert got == [(5, 0, 0), (5, 1, 0), (5, 1, 1), (6, 0, 0), (6, 1, 0), (6, 1, 1)]
    assert list(t["nat"][:6]) == list(range(10, 16))
    assert t["dim"][5] == 2 and t["dim"][6] == 2
    out = sentinel_like(4, "i32")
    px._c_closure_7(out, 5, 2)
    assert list(out) == [5, 6, SENT_I32, SENT_I32]


def test_dimension_three_column_order(px):
    t = create(px, p0=0, dimension=3, first=0, nvar=1)
    assert [(int(t["i"][p]), int(t["j"][p])) for p in range(6)] == [(0, 0), (1, 0), (2, 0), (1, 1), (2, 1), (2, 2)]


@pytest.mark.parametrize("layout", [dict(fmt="q"), dict(fmt="l"), dict(step=3, fmt="q")], ids=["q", "l", "strided"])
@pytest.mark.parametrize("p0,dimension,first,nvar", [(0, 1, 0, 4), (7, 3, 2, 3), (4, 5, 9, 2), (1, 4, 0, 1)])
def test_records_against_formula(px, p0, dimension, first, nvar, layout):
    t = create(px, p0=p0, dimension=dimension, first=first, nvar=nvar, **layout)
    want = expected_records(p0, dimension, first, nvar)
    n = len(want)
    assert [p for p, *_ in want] == list(range(p0, p0 + n))
    for p, barj, i, j in want:
        assert (t["barj"][p], t["i"][p], t["j"][p]) == (barj, i, j)
    # Nothing outside the block's records, its nativeidxs and its barvar_dim slots.
    for k in ("barj", "i", "j"):
        assert np.all(np.delete(np.asarray(t[k]), np.arange(p0, p0 + n)) == SENT_I32)
    assert list(t["nat"][:n]) == list(range(p0, p0 + n))
    assert np.all(np.asarray(t["nat"][n:]) == SENT_I64)
    dim = np.asarray(t["dim"])
    assert np.all(dim[first:first + nvar] == dimension)
    assert np.all(np.delete(dim, np.arange(first, first + nvar)) == SENT_I32)


@pytest.mark.parametrize("dimension", [0, -2])
def test_empty_dimension_still_sets_orders(px, dimension):
    t = create(px, p0=3, dimension=dimension, first=1, nvar=2, nrec=6)
    for k in ("barj", "i", "j"):
        assert np.all(t[k] == SENT_I32)
    assert np.all(t["nat"] == SENT_I64)
    assert list(t["dim"]) == [SENT_I32, dimension, dimension, SENT_I32, SENT_I32]


def test_empty_dimension_needs_no_record_arrays(px):
    dim = sentinel_like(3, "i32")
    px._c_closure_8(None, None, None, i32([0]), dim, 0, 0, 1, None, 2)
    assert list(dim) == [SENT_I32, 0, 0]


@pytest.mark.parametrize("nvar", [0, -1])
def test_no_variables_touches_nothing(px, nvar):
    px._c_closure_8(None, None, None, None, None, 0, 3, 0, None, nvar)
    px._c_closure_7(None, 4, nvar)


def test_numbering_matches_block(px):
    first, nvar, d = 11, 4, 3
    t = create(px, p0=2, dimension=d, first=first, nvar=nvar)
    out = strided(sentinel_like(nvar, "i32"), 2)
    px._c_closure_7(out, first, nvar)
    assert list(out) == list(range(first, first + nvar))
    assert sorted(set(int(v) for v in t["barj"] if v != SENT_I32)) == list(out)


def test_numbering_wraps_in_int32(px):
    out = sentinel_like(3, "i32")
    px._c_closure_7(out, 2**31 - 2, 3)
    assert list(out) == [2**31 - 2, 2**31 - 1, -2**31]



def test_positions_past_int32(px):
    # A block that starts at the last int32 positions: record positions and nativeidxs are
    # 64-bit and keep counting past 2^31.  The record arrays are zero-stride views, so every
    # position of a huge table lands on one element.
    cell = np.zeros(1, np.int32)
    table = np.lib.stride_tricks.as_strided(cell, shape=(2**31 + 8,), strides=(0,), writeable=True)
    nat, dim = sentinel_like(7, "i64"), sentinel_like(2, "i32")
    px._c_closure_8(table, table, table, i32([2**31 - 2]), dim, 0, 2, 0, nat, 2)
    assert list(nat) == [2**31 - 2 + k for k in range(6)] + [SENT_I64]
    assert list(dim) == [2, 2]


@pytest.mark.parametrize("fmt,step", [("q", 1), ("l", 1), ("q", 2)])
@pytest.mark.parametrize("p0,dimension,first,nvar", [(2**31 - 2, 2, 5, 2), (2**31 - 1, 3, 0, 1),
                                                     (2**31 - 7, 1, 2**31 - 4, 3)])
def test_records_at_positions_past_int32(px, p0, dimension, first, nvar, fmt, step):
    # p0 is the int32 slot of barvar_block_elm_ptr, p0 + k is int64: the records of a block that
    # starts near 2^31 lie past it, at their own positions of record arrays that large.
    want = expected_records(p0, dimension, first, nvar)
    n = len(want)
    table = [reserved("i32", p0 + n + 1, step=step) for _ in range(3)]
    nat = strided(sentinel_like(n + 1, "i64", fmt), step) if step > 1 else sentinel_like(n + 1, "i64", fmt)
    dim = reserved("i32", first + nvar + 1)
    px._c_closure_8(*table, i32([-1, p0]), dim, 1, dimension, first, nat, nvar)
    assert [(p, int(table[0][p]), int(table[1][p]), int(table[2][p])) for p, *_ in want] == want
    assert [int(x) for x in nat] == [p for p, *_ in want] + [SENT_I64]
    assert [int(dim[v]) for v in range(first, first + nvar)] == [dimension] * nvar
    assert int(table[0][p0 + n]) == 0 and int(dim[first + nvar]) == 0
