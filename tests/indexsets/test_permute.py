"""Transpose of two-dimensional index sets and axis permutation of dense ones."""
import itertools

import numpy as np
import pytest

from support.index_structure import LAYOUTS, SENTINEL, Out, i32, i64, lazy, low32, random_pattern, row_major_strides


# ---- two-dimensional transpose --------------------------------------------------

def test_transpose_sparse_example(px):
    idxs, sp = Out(3, np.int64), Out(3, np.int64)
    px._c_closure_164(idxs.a, i64([10, 11, 12]), i32([2, 3]), sp.a, i64([1, 3, 5]))
    assert list(idxs.values) == [11, 10, 12]
    assert list(sp.values) == [1, 2, 5]


def test_transpose_dense_example(px):
    idxs, sp = Out(6, np.int64), Out(2, np.int64)
    px._c_closure_164(idxs.a, i64([1, 2, 3, 4, 5, 6]), i32([2, 3]), sp.a, None)
    assert list(idxs.values) == [1, 4, 2, 5, 3, 6]
    assert (sp.values == SENTINEL).all()


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape", [(4, 5), (1, 7), (6, 1), (3, 3)])
def test_transpose_sparse_matches_numpy(px, layout, shape):
    rng = np.random.default_rng(shape[0] * 10 + shape[1])
    sparsity = random_pattern(rng, shape[0] * shape[1], 0.5)
    nativeidxs = rng.integers(-(2 ** 50), 2 ** 50, size=len(sparsity))
    marker = np.full(shape[0] * shape[1], -1, dtype=np.int64)
    marker[sparsity] = np.arange(len(sparsity))
    t = marker.reshape(shape).T.reshape(-1)
    keep = np.flatnonzero(t >= 0)
    idxs, sp = Out(len(sparsity), np.int64, layout), Out(len(sparsity), np.int64, layout)
    px._c_closure_164(idxs.a, i64(nativeidxs, layout), i32(shape, layout), sp.a, i64(sparsity, layout))
    assert (sp.values == keep).all()
    assert (idxs.values == nativeidxs[t[keep]]).all()


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape", [(4, 5), (1, 3), (3, 1)])
def test_transpose_dense_matches_numpy(px, layout, shape):
    nativeidxs = np.arange(shape[0] * shape[1]) * 3 - 5
    idxs = Out(len(nativeidxs), np.int64, layout)
    px._c_closure_164(idxs.a, i64(nativeidxs, layout), i32(shape), None, None)
    assert (idxs.values == nativeidxs.reshape(shape).T.reshape(-1)).all()


def test_transpose_empty_pattern_and_required_shape(px):
    idxs = Out(2, np.int64)
    px._c_closure_164(idxs.a, i64([]), i32([2, 3]), None, i64([]))
    assert (idxs.values == SENTINEL).all()
    with pytest.raises(TypeError):
        px._c_closure_164(None, None, None, None, None)


BIG_VALUES = [2 ** 40, -(2 ** 40), ~(2 ** 33), 2 ** 31, -(2 ** 31) - 1, 7]


def transpose_model(shape, sparsity, nativeidxs):
    """The transposed entries as (native index, key), by column and within a column in input order."""
    d0, d1 = shape
    entries = sorted(range(len(sparsity)), key=lambda k: sparsity[k] % d1)
    return [(nativeidxs[k], (sparsity[k] % d1) * d0 + sparsity[k] // d1) for k in entries]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape,sparsity", [
    ((2 ** 30, 3), [2]),  # element (0, 2) becomes (2, 0): key 2^31
    ((2 ** 30, 3), [0, 2, 4, 3 * 2 ** 30 - 1]),
    ((2 ** 12, 2 ** 20), [5, 2 ** 20 + 5, 2 ** 31 + 7, 2 ** 32 - 1]),
    ((100000, 100000), [5, 7 * 10 ** 5 + 5, 10 ** 10 - 1]),
    ((2 ** 31 - 1, 2), [1, 2 ** 32 - 3]),
])
def test_transpose_sparse_keys_beyond_int32(px, layout, shape, sparsity):
    nativeidxs = BIG_VALUES[:len(sparsity)]
    want = transpose_model(shape, sparsity, nativeidxs)
    idxs, sp = Out(len(sparsity) + 1, np.int64, layout), Out(len(sparsity) + 1, np.int64, layout)
    px._c_closure_164(idxs.a, i64(nativeidxs, layout), i32(shape, layout), sp.a, i64(sparsity, layout))
    assert list(sp.values) == [key for _, key in want] + [SENTINEL]
    assert list(idxs.values) == [nidx for nidx, _ in want] + [SENTINEL]


@pytest.mark.parametrize("layout", LAYOUTS)
def test_transpose_dense_keeps_int64_values(px, layout):
    idxs = Out(6, np.int64, layout)
    px._c_closure_164(idxs.a, i64(BIG_VALUES, layout), i32([2, 3]), None, None)
    assert list(idxs.values) == list(np.array(BIG_VALUES).reshape(2, 3).T.reshape(-1))


# ---- N-dimensional permutation ------------------------------------------------------

def permutation_args(shape, perm):
    pshape = [shape[p] for p in perm]
    return i32(perm), i64(row_major_strides(pshape))


def test_position_map_example(px):
    ressp = Out(6, np.int64)
    px._c_closure_203(2, 6, i32([1, 0]), i64([2, 1]), ressp.a, i32([2, 3]))
    assert list(ressp.values) == [0, 2, 4, 1, 3, 5]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape", [(2, 3, 4), (3, 1, 2, 2), (5,), (1, 1)])
def test_permutation_matches_numpy(px, layout, shape):
    n = int(np.prod(shape))
    nativeidxs = np.arange(n, dtype=np.int64) * 11 - 40
    for perm in itertools.permutations(range(len(shape))):
        p, pstrides = permutation_args(shape, perm)
        expect = np.transpose(nativeidxs.reshape(shape), perm).reshape(-1)
        residxs = Out(n, np.int64, layout)
        px._c_closure_202(i64(nativeidxs, layout), len(shape), n, i32(perm, layout), i64(pstrides, layout),
                          residxs.a, i32(shape, layout))
        assert (residxs.values == expect).all()
        ressp = Out(n, np.int64, layout)
        px._c_closure_203(len(shape), n, i32(perm, layout), i64(pstrides, layout), ressp.a, i32(shape, layout))
        # Old linear index i goes to ressp[i]: the inverse of the gather above.
        where = np.transpose(np.arange(n).reshape(shape), perm).reshape(-1)
        inv = np.empty(n, dtype=np.int64)
        inv[where] = np.arange(n)
        assert (ressp.values == inv).all()


def test_permutation_partial_count(px):
    residxs = Out(6, np.int64)
    p, pstrides = permutation_args((2, 3), (1, 0))
    px._c_closure_202(i64([1, 2, 3, 4, 5, 6]), 2, 2, p, pstrides, residxs.a, i32([2, 3]))
    assert list(residxs.values) == [1, SENTINEL, 2] + [SENTINEL] * 3


def test_permutation_without_axes(px):
    # No axes: every element goes to position 0; the empty digit array is fine.
    residxs = Out(2, np.int64)
    px._c_closure_202(i64([7, 8, 9]), 0, 3, i32([]), i64([]), residxs.a, i32([]))
    assert list(residxs.values) == [9, SENTINEL]
    ressp = Out(3, np.int64)
    px._c_closure_203(0, 3, None, None, ressp.a, None)
    assert list(ressp.values) == [0, 0, 0]
    px._c_closure_203(0, 0, None, None, None, None)
    px._c_closure_202(None, 3, 0, None, None, None, None)


def test_permutation_uses_low_32_bits_of_strides(px):
    ressp = Out(6, np.int64)
    px._c_closure_203(2, 6, i32([1, 0]), i64([2 + (1 << 32), 1 - (3 << 33)]), ressp.a, i32([2, 3]))
    assert list(ressp.values) == [0, 2, 4, 1, 3, 5]


# Positions at the top of the int32 range (the caller keeps them there).
PERMUTATIONS_AT_LIMIT = [
    ((2, 2), (1, 0), (1, 2 ** 31 - 2)),
    ((2, 2), (1, 0), (1 + 2 ** 32, 2 ** 31 - 2 - 2 ** 33)),  # the low 32 bits of each stride
    ((2, 2), (0, 1), (2 ** 30, 2 ** 30 - 1)),
    ((2, 3, 2), (2, 0, 1), (2 ** 30, 2 ** 29, 2 ** 28 - 1)),
]


def permuted_positions(shape, perm, pstrides):
    """Position of each element i of `shape` after the permutation, with the low 32 bits of each stride."""
    st = row_major_strides(shape)
    out = []
    for i in range(int(np.prod(shape))):
        digit = [(i // st[j]) % shape[j] for j in range(len(shape))]
        out.append(sum(digit[p] * low32(s) for p, s in zip(perm, pstrides)))
    return out


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape,perm,pstrides", PERMUTATIONS_AT_LIMIT)
def test_permutation_positions_at_int32_limit(px, layout, shape, perm, pstrides):
    g = permuted_positions(shape, perm, pstrides)
    assert max(g) >= 2 ** 31 - 2 and max(g) <= 2 ** 31 - 1
    n, nd = len(g), len(shape)
    ressp = Out(n + 1, np.int64, layout)
    px._c_closure_203(nd, n, i32(perm, layout), i64(pstrides, layout), ressp.a, i32(shape, layout))
    assert list(ressp.values) == g + [SENTINEL]
    values = [2 ** 40 + i for i in range(n)]
    residxs = lazy(2 ** 31, np.int64, layout)
    px._c_closure_202(i64(values, layout), nd, n, i32(perm, layout), i64(pstrides, layout), residxs,
                      i32(shape, layout))
    assert [residxs[p] for p in g] == values
