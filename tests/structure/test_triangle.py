"""Triangular part of an axis pair."""
import numpy as np
import pytest

from support.arrays import i32, i64
from support.records import Record, Term
from support.structure import (LAYOUTS, Stacks, all_nidx, blank, call, model_lookup, model_triangle, operand_args,
                               pair_block, rand_rec, reserve, result_args, run_triangle, segments, strides, values,
                               wide_record)


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape, a, b", [((3, 3), 0, 1), ((2, 3, 4, 3), 1, 3), ((4, 2, 4, 2), 0, 2),
                                         ((1, 1), 0, 1)])
@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("lower", [True, False])
def test_triangle_matches_numpy(px, layout, shape, a, b, sparse, lower):
    rng = np.random.default_rng(sum(shape) + a + 2 * b + sparse)
    rec = rand_rec(rng, shape, sparse=sparse, code=True)
    st = Stacks(layout)
    q, counts, pos = run_triangle(px, st, rec, a, b, lower)
    assert pos == counts
    got = st.r.get(q)
    assert got == model_triangle(rec, a, b, lower)
    params = rng.normal(size=4)
    index = all_nidx(rec)
    v = values(rec, params, index)
    n = shape[a]
    tri = np.tril(np.ones((n, n), bool)) if lower else np.triu(np.ones((n, n), bool))
    mask_shape = [1] * len(shape)
    mask_shape[a] = mask_shape[b] = n
    mask = tri.reshape(mask_shape)
    np.testing.assert_allclose(values(got, params, index), v * mask[..., None])
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


@pytest.mark.parametrize("entry, keys", [(538, [0, 3, 4, 6, 7, 8]), (539, [0, 1, 2, 4, 5, 8])])
def test_keys_of_a_3x3_pair(px, entry, keys):
    ri = i64([-1] * 8)
    assert call(px, entry, dim=i32([1, 3, 1, 3, 1]), elem_pos=1, ri64=ri, rsp_base=1,
                stride=i32([9, 3, 3, 1, 1])) == 7
    assert ri.tolist() == [-1, -1] + keys


def test_lower_keys_do_not_read_dim3(px):
    # i3 runs from 0 to i1: a wrong dim[3] changes nothing
    ri = i64([-1] * 3)
    assert call(px, 538, dim=i32([1, 2, 1, 99, 1]), elem_pos=0, ri64=ri, rsp_base=0,
                stride=i32([4, 2, 2, 1, 1])) == 3
    assert ri.tolist() == [0, 2, 3]


@pytest.mark.parametrize("dim", [[0, 2, 1, 2, 1], [1, 2, 1, 2, 0], [1, 0, 1, 0, 1]])
def test_zero_extent_writes_no_key(px, dim):
    for entry in (538, 539):
        assert call(px, entry, blank(entry, "stride"), dim=i32(dim), elem_pos=5) == 5


def test_diagonal_is_in_both_triangles(px):
    rng = np.random.default_rng(2)
    rec = rand_rec(rng, (3, 3), sparse=True, density=0.7)
    got = []
    for lower in (True, False):
        st = Stacks()
        q, _, _ = run_triangle(px, st, rec, 0, 1, lower)
        r = st.r.get(q)
        got.append({k: e for k, e in zip(r.sp, r.elems) if e})
    common = set(got[0]) & set(got[1])
    assert common == {rec.sp[e] for e in range(rec.nelem) if rec.sp[e] % 4 == 0 and rec.elems[e]}


def test_sparse_operand_without_elements(px):
    rec = Record((2, 2), [], [])
    st = Stacks()
    q, counts, pos = run_triangle(px, st, rec, 0, 1, True)
    assert counts == (0, 0) and pos == (0, 0)
    assert st.r.get(q).elems == [[], [], []]


def test_elements_outside_triangle_are_skipped(px):
    rec = Record((3, 3), [[Term(1, 1.0)], [Term(2, 2.0)], [Term(3, 3.0)]], [1, 2, 5])
    st = Stacks()
    q, counts, _ = run_triangle(px, st, rec, 0, 1, True)
    assert counts == (0, 0) and st.r.get(q).elems == [[]] * 6


def test_fill_carries_positions(px):
    rec = Record((2, 2), [[Term(1, 1.0)], [Term(2, 2.0)], [Term(3, 3.0)]], [0, 1, 3])
    st = Stacks()
    p = st.put(rec)
    q = reserve(st.r, (2, 2), 3, 9, 0, True)
    st.r.i64[q.sp_base:q.sp_base + 3] = [0, 2, 3]
    got = call(px, 540, operand_args(p), result_args(q), st.arrays(), code_pos=7, rnelem=3, term_pos=4,
               rncodeatom=0)
    assert got == (7, 6)
    assert st.r.i32[q.ptr_base + 1:q.ptr_base + 4].tolist() == [5, 5, 6]


def test_nothing_stored_with_absent_arrays(px):
    assert call(px, 536, blank(536, "stride"), dim=i32([1, 2, 1, 2, 1]), hassp=1, ncodeatom=4, rncodeatom=3,
                rnnz=2, tril=1) == (3, 2)
    ri = i32([0, -1, -1, -1])
    assert call(px, 540, blank(540), ri32=ri, hassp=1, rnelem=3, term_pos=5, code_pos=6) == (6, 5)
    assert ri.tolist() == [0, 5, 5, 5]


# ---------------------------------------------------------------------------
# Keys at the top of their range: the triangle's keys are formed in int32, so
# a caller keeps every position below 2^31; these cases reach 2^31 - 1.
# ---------------------------------------------------------------------------

def triangle_tail(dim, lower, first_outer, first_row):
    """Block coordinates of the triangle positions from (first_outer, first_row) on, in row-major order."""
    out = []
    for i0 in range(first_outer, dim[0]):
        for i1 in range(first_row if i0 == first_outer else 0, dim[1]):
            for i2 in range(dim[2]):
                for i3 in (range(i1 + 1) if lower else range(i1, dim[3])):
                    out += [(i0, i1, i2, i3, i4) for i4 in range(dim[4])]
    return out


TOP_KEYS = [  # shape, pair axes, lower, the tail's first (outer, row), stored block coordinates
    ((2 ** 29, 2, 2), 1, 2, True, (2 ** 29 - 2, 0),
     [(0, 0, 0, 1, 0), (2 ** 29 - 2, 0, 0, 0, 0), (2 ** 29 - 2, 0, 0, 1, 0), (2 ** 29 - 1, 1, 0, 0, 0),
      (2 ** 29 - 1, 1, 0, 1, 0)]),
    ((2 ** 29, 2, 2), 1, 2, False, (2 ** 29 - 2, 0),
     [(0, 1, 0, 0, 0), (2 ** 29 - 2, 1, 0, 0, 0), (2 ** 29 - 2, 1, 0, 1, 0), (2 ** 29 - 1, 0, 0, 1, 0),
      (2 ** 29 - 1, 1, 0, 1, 0)]),
    ((2, 2 ** 15, 2 ** 15), 1, 2, False, (1, 2 ** 15 - 3),
     [(0, 5, 0, 3, 0), (1, 2 ** 15 - 3, 0, 2 ** 15 - 2, 0), (1, 2 ** 15 - 2, 0, 2 ** 15 - 3, 0),
      (1, 2 ** 15 - 1, 0, 2 ** 15 - 1, 0)]),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape, a, b, lower, first, stored", TOP_KEYS)
def test_sparse_triangle_keys_up_to_the_int32_limit(px, layout, shape, a, b, lower, first, stored):
    # The fill runs over the triangle's last keys only: the operand stores
    # nothing of the triangle before them, so the whole fill would close every
    # earlier element empty and end exactly like this.
    dim = pair_block(shape, a, b)
    stride = strides(dim)
    at = lambda c: sum(x * s for x, s in zip(c, stride))
    rec = wide_record(shape, sorted(at(c) for c in stored), code=True)
    keys = [at(c) for c in triangle_tail(dim, lower, *first)]
    assert keys[-1] <= 2 ** 31 - 1 and max(rec.sp) == 2 ** 31 - 1
    st = Stacks(layout)
    p = st.put(rec)
    ops, arr = operand_args(p), st.arrays()
    d, s = i32(dim), i32(stride)
    counts = call(px, 536, ops, arr, dim=d, stride=s, rncodeatom=0, rnnz=0, tril=int(lower))
    q = reserve(st.r, shape, len(keys), counts[1], counts[0], True)
    st.r.i64[q.sp_base:q.sp_base + len(keys)] = keys
    pos = call(px, 540, ops, result_args(q), arr, code_pos=0, rnelem=len(keys), term_pos=0, rncodeatom=counts[0])
    want = model_lookup(rec, keys)
    assert pos == counts == (want.ncodeatom, want.nnz)
    got = st.r.get(q)
    assert got.sp == keys and got.elems == want.elems
    assert st.r.untouched_outside(segments(q))


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("lower", [True, False])
def test_dense_triangle_keeps_wide_native_indexes(px, layout, lower):
    rec = wide_record((2, 3, 4, 3), None, code=True)
    st = Stacks(layout)
    q, _, _ = run_triangle(px, st, rec, 1, 3, lower)
    assert st.r.get(q) == model_triangle(rec, 1, 3, lower)
