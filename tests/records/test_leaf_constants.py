"""Leaf records of constants, constant matrices and affine rows."""
import math

import numpy as np
import pytest

from support.arrays import f64, i32, i64, reserved, strided
from support.records import STACK_IDS, STACK_LAYOUTS, Record, Stack, Term, segments, tensor

NAN = float("nan")


@pytest.fixture(params=STACK_LAYOUTS, ids=STACK_IDS)
def stack(request):
    return Stack(size=2048, **request.param)


def same(a, b):
    """Term lists equal, NaN matching NaN."""
    return len(a) == len(b) and all(
        x.nidx == y.nidx and (x.cof == y.cof or (math.isnan(x.cof) and math.isnan(y.cof))) and x.code == y.code
        for x, y in zip(a, b))


# ---------------------------------------------------------------------------
# Constant vector: count pass _c_closure_387, fill pass _c_closure_390

def fill_vector(px, stack, bfix, nnz, nelem=None, p=None):
    nelem = len(bfix) if nelem is None else nelem
    return px._c_closure_390(bfix, nelem, nnz, p.cof_base, stack.f64, stack.i32, stack.i64, p.nidxs_base,
                             p.ptr_base)


def test_count_worked_example(px):
    assert px._c_closure_387(f64([0.0, 2.5, NAN, -0.0]), 0) == 2
    assert px._c_closure_387(f64([0.0, 2.5, NAN, -0.0]), 40) == 42
    assert px._c_closure_387(None, 17) == 17


def test_fill_worked_example(px, stack):
    bfix = f64([0.0, 2.5, NAN, -0.0])
    p = stack.reserve(nelem=4, nnz=2)
    stack.i32[p.ptr_base] = 0                    # pointer slot 0 is the caller's
    assert fill_vector(px, stack, bfix, 0, p=p) == 2
    assert same([t for e in stack.get(p).elems for t in e], [Term(0, 2.5), Term(0, NAN)])
    assert list(stack.i32[p.ptr_base:p.ptr_base + 5]) == [0, 0, 1, 2, 2]
    assert stack.untouched_outside(segments(p))


def test_fill_leaves_pointer_slot_0_alone(px, stack):
    p = stack.reserve(nelem=2, nnz=1)
    fill_vector(px, stack, f64([0.0, 1.0]), 0, p=p)
    assert stack.untouched_outside({"i32": [(p.ptr_base + 1, 2)], "i64": [(p.nidxs_base, 1)],
                                    "f64": [(p.cof_base, 1)]})


@pytest.mark.parametrize("nelem", [0, -2])
def test_fill_of_no_elements_takes_none(px, nelem):
    assert px._c_closure_390(None, nelem, 9, 0, None, None, None, 0, 0) == 9


def test_count_reserves_what_fill_writes_and_two_calls_equal_one(px, stack):
    rng = np.random.default_rng(11)
    for _ in range(20):
        n = int(rng.integers(1, 40))
        bfix = rng.choice([0.0, -0.0, 1.5, -3.0, NAN, np.inf], n)
        cut = int(rng.integers(0, n + 1))
        a, b = strided(f64(bfix[:cut]), step=2), f64(bfix[cut:])
        total = px._c_closure_387(b, px._c_closure_387(a, 0))
        assert total == int(np.count_nonzero((bfix != 0) | np.isnan(bfix)))

        whole = stack.reserve(nelem=n, nnz=total)
        stack.i32[whole.ptr_base] = 0
        assert fill_vector(px, stack, f64(bfix), 0, p=whole) == total

        # The same record in two pieces: the second continues at the first's
        # term count and element position.
        pieces = stack.reserve(nelem=n, nnz=total)
        stack.i32[pieces.ptr_base] = 0
        mid = fill_vector(px, stack, a, 0, p=pieces)
        second = pieces.__class__(**{**pieces.__dict__, "ptr_base": pieces.ptr_base + cut})
        assert fill_vector(px, stack, b, mid, p=second) == total
        assert all(same(x, y) for x, y in zip(stack.get(whole).elems, stack.get(pieces).elems))
        assert list(stack.i32[whole.ptr_base:whole.ptr_base + n + 1]) == \
            list(stack.i32[pieces.ptr_base:pieces.ptr_base + n + 1])
        rec = stack.get(whole)
        rec.shape = (n,)
        dense = np.nan_to_num(tensor(rec, [0]).ravel(), nan=7.0)
        assert np.array_equal(dense, np.nan_to_num(bfix, nan=7.0))


def test_fill_reads_only_nelem_entries(px, stack):
    p = stack.reserve(nelem=2, nnz=1)
    stack.i32[p.ptr_base] = 0
    assert fill_vector(px, stack, f64([0.0, 4.0, 9.0, 9.0]), 0, nelem=2, p=p) == 1
    assert stack.untouched_outside(segments(p))


# ---------------------------------------------------------------------------
# Constant matrix times one variable index (_c_closure_486)

def push_matrix(px, stack, subi, subj, cof, ncols, varidx, hassp=1):
    n = len(cof)
    p = stack.reserve(nelem=n, nnz=n, hassp=hassp)
    px._c_closure_486(p.cof_base, stack.f64, hassp, stack.i32, stack.i64, f64(cof), ncols, subi, subj, n,
                      p.nidxs_base, n, p.ptr_base, p.sp_base, varidx)
    return p


def test_matrix_terms(px, stack):
    p = push_matrix(px, stack, i32([0, 1, 2]), strided(i32([2, 0, 1])), [1.5, -2.0, 4.0], 3, 2**33 + 1)
    p.nd = 0
    assert stack.get(p) == Record((), [[Term(2**33 + 1, 1.5)], [Term(2**33 + 1, -2.0)], [Term(2**33 + 1, 4.0)]],
                                  [2, 3, 7])
    assert stack.untouched_outside(segments(p))


def test_matrix_terms_dense_leaves_sp_area_alone(px, stack):
    sp_area = stack.alloc("i64", 4)
    p = stack.reserve(nelem=2, nnz=2)
    px._c_closure_486(p.cof_base, stack.f64, 0, stack.i32, stack.i64, f64([1.0, 2.0]), 2, i32([0, 0]),
                      i32([0, 1]), 2, p.nidxs_base, 2, p.ptr_base, sp_area, 0)
    assert list(stack.i32[p.ptr_base:p.ptr_base + 3]) == [0, 1, 2]
    assert stack.untouched_outside(segments(p))


def test_matrix_beyond_2_31_positions_keeps_increasing_pattern(px, stack):
    """A sparse 100000 x 100000 matrix: positions up to 10^10 - 1."""
    rows = i32([0, 0, 21474, 21474, 21475, 99999, 99999])
    cols = i32([0, 99999, 83647, 83648, 0, 3, 99999])
    p = push_matrix(px, stack, rows, cols, [1.0] * 7, 100000, 5)
    sp = stack.i64[p.sp_base:p.sp_base + 7]
    expected = rows.astype(np.int64) * 100000 + cols
    assert list(sp) == list(expected)
    assert expected[2] == 2**31 - 1 and expected[3] == 2**31      # the int32 edge
    assert np.all(np.diff(sp) > 0)


def test_matrix_terms_with_no_entries(px, stack):
    base = stack.alloc("i32", 1)
    px._c_closure_486(0, None, 1, stack.i32, None, None, 5, None, None, 0, 0, 0, base, 0, 0)
    assert stack.i32[base] == 0 and stack.untouched_outside({"i32": [(base, 1)]})


def test_matrix_terms_random_against_dense(px, stack):
    rng = np.random.default_rng(5)
    for _ in range(8):
        nr, nc = int(rng.integers(1, 9)), int(rng.integers(1, 9))
        mask = rng.random((nr, nc)) < 0.4
        r, c = np.nonzero(mask)
        val = rng.standard_normal(len(r))
        p = push_matrix(px, stack, i32(r), i32(c), val, nc, -7)
        rec = stack.get(p)
        rec.shape = (nr, nc)
        want = np.zeros((nr, nc))
        want[r, c] = val
        got = tensor(rec, [-7])[..., 0] if len(r) else np.zeros((nr, nc))
        assert np.array_equal(got, want)


# ---------------------------------------------------------------------------
# Affine rows with constants (_c_closure_585)

def push_affine(px, stack, shape, ptrb, subj, cof_v, bfix):
    nelem = len(bfix)
    nnz = sum(max(int(ptrb[r + 1]) - int(ptrb[r]), 0) for r in range(nelem)) + nelem
    p = stack.reserve(nd=len(shape), nelem=nelem, nnz=nnz)
    px._c_closure_585(bfix, p.cof_base, cof_v, stack.f64, stack.i32, stack.i64, len(shape), nelem, p.nidxs_base,
                      p.ptr_base, ptrb, i32(shape), p.shape_base, subj)
    return p


def affine_model(shape, ptrb, subj, cof_v, bfix):
    elems = []
    for r in range(len(bfix)):
        terms = [Term(int(subj[k]), float(cof_v[k])) for k in range(int(ptrb[r]), int(ptrb[r + 1]))]
        elems.append(terms + [Term(0, float(bfix[r]))])
    return Record(tuple(shape), elems)


def test_affine_row_of_no_entries(px, stack):
    p = push_affine(px, stack, (1,), i64([0, 0]), None, None, f64([0.0]))
    assert stack.get(p) == Record((1,), [[Term(0, 0.0)]])
    assert stack.untouched_outside(segments(p))


def test_affine_rows_start_anywhere(px, stack):
    subj = i64([9, 9, 9, 9, 9, 2**31, -4, 9])
    cof = f64([0, 0, 0, 0, 0, 1.5, 2.5, 0])
    p = push_affine(px, stack, (1,), i64([5, 7]), subj, cof, f64([3.0]))
    assert stack.get(p) == Record((1,), [[Term(2**31, 1.5), Term(-4, 2.5), Term(0, 3.0)]])


def test_affine_row_whose_end_is_below_its_start(px, stack):
    p = push_affine(px, stack, (2,), i64([4, 2, 3]), i64([1, 2, 3, 4]), f64([1, 2, 3, 4]), f64([5.0, 6.0]))
    assert stack.get(p) == Record((2,), [[Term(0, 5.0)], [Term(3, 3.0), Term(0, 6.0)]])


def test_affine_rows_random(px, stack):
    rng = np.random.default_rng(9)
    for _ in range(10):
        nelem = int(rng.integers(1, 7))
        counts = rng.integers(0, 4, nelem)
        start = int(rng.integers(0, 5))
        ptrb = i64(np.concatenate([[0], np.cumsum(counts)]) + start, fmt="l")
        total = int(ptrb[-1])
        subj = i64(rng.integers(-2**40, 2**40, total))
        cof_v = strided(f64(rng.standard_normal(total)), step=3)
        bfix = f64(rng.standard_normal(nelem))
        shape = (nelem,)
        fresh = Stack(size=256, step=stack.step, fmt=stack.i64.dtype.char)
        p = push_affine(px, fresh, shape, ptrb, subj, cof_v, bfix)
        assert fresh.get(p) == affine_model(shape, ptrb, subj, cof_v, bfix)
        assert fresh.untouched_outside(segments(p))


@pytest.mark.parametrize("first", [2**31 - 2, 2**32 + 3])
def test_affine_rows_at_positions_beyond_int32(px, stack, first):
    """Row pointers are int64 positions into the entry arrays: rows of 3, 0 and 2 entries from 2^31 - 2 (across
    2^31) or from 2^32 + 3 (the positions 3 on of their low 32 bits hold other entries)."""
    n = first + 8
    subj, cof_v = reserved("i64", n, fmt=stack.i64.dtype.char), reserved("f64", n, step=2)
    values = [2**40, -(2**40), ~(2**33), 2**32 + 5, 2**31]
    subj[first:first + 5] = values
    cof_v[first:first + 5] = [1.5, 2.5, 3.5, 4.5, 5.5]
    subj[:8], cof_v[:8] = 99, 9.0                # where positions narrowed to int32 would read
    ptrb = i64([first, first + 3, first + 3, first + 5], fmt="l")
    p = push_affine(px, stack, (3,), ptrb, subj, cof_v, f64([1.0, 2.0, 3.0]))
    t = [Term(v, c) for v, c in zip(values, [1.5, 2.5, 3.5, 4.5, 5.5])]
    assert stack.get(p) == Record((3,), [t[:3] + [Term(0, 1.0)], [Term(0, 2.0)], t[3:] + [Term(0, 3.0)]])
    assert stack.untouched_outside(segments(p))


@pytest.mark.parametrize("varidx", [2**40, -(2**40), ~(2**33), 2**32 + 5, -(2**31) - 1])
def test_matrix_terms_variable_beyond_int32(px, stack, varidx):
    p = push_matrix(px, stack, i32([0, 1]), i32([1, 0]), [1.5, -2.0], 2, varidx)
    assert list(stack.i64[p.nidxs_base:p.nidxs_base + 2]) == [varidx] * 2
    assert list(stack.i64[p.sp_base:p.sp_base + 2]) == [1, 2]


def test_affine_rows_of_nothing(px, stack):
    base = stack.alloc("i32", 1)
    px._c_closure_585(None, 0, None, None, stack.i32, None, 0, 0, 0, base, None, None, 0, None)
    assert stack.i32[base] == 0 and stack.untouched_outside({"i32": [(base, 1)]})
