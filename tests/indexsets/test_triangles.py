"""Packed triangles of an axis pair: gathers of the lower triangle and
expansions of packed triangles into full symmetric blocks."""
import numpy as np
import pytest

from support.index_structure import LAYOUTS, SENTINEL, Out, i32, i64, lazy, low32, random_pattern, row_major_strides


def packed_row_order(n):
    """Row-order packed position of every full-block entry (a, b)."""
    r, c = np.tril_indices(n)
    pos = np.empty((n, n), dtype=np.int64)
    pos[r, c] = np.arange(len(r))
    pos[c, r] = np.arange(len(r))
    return pos


# ---- expansion of row-ordered packed triangles ------------------------------

def test_expand_row_order_example(px):
    out = Out(4, np.int64)
    assert px._c_closure_145(2, 1, 3, 1, i64([10, 11, 12]), out.a, 0) == 4
    assert list(out.values) == [10, 11, 11, 12]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("n,blocks,run,gap", [(3, 2, 2, 0), (1, 3, 1, 0), (4, 2, 3, 2)])
def test_expand_row_order_matches_numpy(px, layout, n, blocks, run, gap):
    t = n * (n + 1) // 2
    blocklen = t + gap
    rng = np.random.default_rng(n)
    packed = rng.integers(-50, 50, size=blocks * blocklen * run)
    pos = 5
    out = Out(pos + blocks * n * n * run + 3, np.int64, layout)
    got = px._c_closure_145(n, blocks, blocklen, run, i64(packed, layout), out.a, pos)
    assert got == pos + blocks * n * n * run
    runs = packed.reshape(blocks, blocklen, run)
    expect = runs[:, packed_row_order(n), :].reshape(-1)
    vals = out.values
    assert (vals[pos:got] == expect).all()
    assert (vals[:pos] == SENTINEL).all() and (vals[got:] == SENTINEL).all()


@pytest.mark.parametrize("run", [0, -2])
def test_expand_row_order_empty_run(px, run):
    assert px._c_closure_145(2, 1, 3, run, None, None, 7) == 7


# ---- lower-triangle gather of a dense block ------------------------------------

def test_gather_dense_lower_example(px):
    out = Out(6, np.int64)
    assert px._c_closure_153(1, 2, 2, 2, 1, 3, i64(np.arange(8)), Out(9, np.int64).a) == 9
    assert px._c_closure_153(1, 2, 2, 2, 1, 0, i64(np.arange(8)), out.a) == 6
    assert list(out.values) == [0, 2, 4, 6, 5, 7]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape", [(2, 3, 2, 3, 2), (1, 1, 1, 1, 1), (3, 4, 1, 4, 1), (1, 2, 3, 2, 1)])
def test_gather_dense_lower_matches_numpy(px, layout, shape):
    d0, n, d2, _, d4 = shape
    block = np.arange(np.prod(shape)) * 7 - 3
    r, c = np.tril_indices(n)
    expect = block.reshape(shape)[:, r, :, c, :].transpose(1, 0, 2, 3).reshape(-1)
    out = Out(len(expect) + 2, np.int64, layout)
    assert px._c_closure_153(d0, n, d2, n, d4, 1, i64(block, layout), out.a) == 1 + len(expect)
    vals = out.values
    assert (vals[1:-1] == expect).all() and vals[0] == SENTINEL and vals[-1] == SENTINEL


def test_gather_dense_lower_empty(px):
    assert px._c_closure_153(2, 3, 2, 3, 0, 4, None, None) == 4
    assert px._c_closure_153(0, 3, 2, 3, 1, 4, None, None) == 4


# ---- sparse lower triangle: count, fill, caller's sort, gathers ------------------

def lower_pass(px, shape, sparsity, nativeidxs, layout="plain", count0=0):
    d0, n, d2, _, d4 = shape
    s = row_major_strides(shape)
    t = n * (n + 1) // 2
    rs = row_major_strides((d0, t, d2, d4))
    m = px._c_closure_157(n, n, count0, s[1], s[3], i64(sparsity, layout)) - count0
    rnidxs, rsp, perm = Out(count0 + m, np.int64, layout), Out(count0 + m, np.int64, layout), Out(m, np.int64)
    got = px._c_closure_158(n, d2, n, d4, count0, i64(nativeidxs, layout), m, perm.a, rnidxs.a,
                            *rs, rsp.a, *s, i64(sparsity, layout))
    assert got == count0 + m
    assert list(perm.values) == list(range(m))
    keys = rsp.values[count0:]
    vals = rnidxs.values[count0:]
    assert (rsp.values[:count0] == SENTINEL).all()
    order = np.argsort(keys, kind="stable")
    nidxs, sp = Out(m, np.int64, layout), Out(m, np.int64, layout)
    px._c_closure_159(m, nidxs.a, i64(order, layout), i64(vals, layout))
    px._c_closure_160(m, i64(order, layout), i64(keys, layout), sp.a)
    return keys, nidxs.values, sp.values


def test_sparse_lower_example(px):
    shape = (1, 2, 2, 2, 1)
    assert px._c_closure_157(2, 2, 0, 4, 1, i64(np.arange(8))) == 6
    assert px._c_closure_157(2, 2, 3, 4, 1, None) == 3
    keys, nidxs, sp = lower_pass(px, shape, np.arange(8), np.arange(8) + 100)
    assert list(keys) == [0, 1, 2, 4, 3, 5]
    assert list(sp) == list(range(6))
    assert list(nidxs) == [100, 102, 104, 106, 105, 107]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape", [(2, 3, 2, 3, 2), (1, 4, 1, 4, 1), (3, 1, 2, 1, 2), (2, 3, 3, 3, 1)])
def test_sparse_lower_matches_dense_gather(px, layout, shape):
    d0, n, d2, _, d4 = shape
    rng = np.random.default_rng(sum(shape))
    sparsity = random_pattern(rng, int(np.prod(shape)))
    nativeidxs = rng.integers(-(2 ** 40), 2 ** 40, size=len(sparsity))
    marker = np.full(int(np.prod(shape)), -1, dtype=np.int64)
    marker[sparsity] = np.arange(len(sparsity))
    r, c = np.tril_indices(n)
    packed = marker.reshape(shape)[:, r, :, c, :].transpose(1, 0, 2, 3).reshape(-1)
    keep = np.flatnonzero(packed >= 0)
    _, nidxs, sp = lower_pass(px, shape, sparsity, nativeidxs, layout, count0=3)
    assert (sp == keep).all()
    assert (nidxs == nativeidxs[packed[keep]]).all()


def test_sparse_lower_empty_pattern(px):
    perm = Out(2, np.int64)
    assert px._c_closure_158(2, 1, 2, 1, 4, None, 2, perm.a, None, 3, 1, 1, 1, None, 4, 2, 1, 1, 1,
                             i64([])) == 4
    assert list(perm.values) == [0, 1]


def test_identity_permutation(px):
    perm = Out(5, np.int64, "strided")
    px._c_closure_146(4, perm.a)
    assert list(perm.values) == [0, 1, 2, 3, SENTINEL]
    px._c_closure_146(0, None)


# ---- symmetric expansion with complement ------------------------------------------

def restricted_sequence(d0, n, d2, d4, upper):
    """Block positions (i, j, k, l, m) in the order of the restricted sequence:
    axis-3 index >= axis-1 index when `upper`, else <=."""
    return [(i, j, k, l, m) for i in range(d0) for j in range(n) for k in range(d2)
            for l in range(n) if (l >= j if upper else l <= j) for m in range(d4)]


def test_expand_complemented_example(px):
    out = Out(4, np.int64)
    px._c_closure_195(1, 2, 1, 2, 1, i64([4, 5, 6]), out.a, 4, 2, 2, 1)
    assert list(out.values) == [-5, -6, -6, -7]
    out = Out(1, np.int64)
    px._c_closure_195(1, 1, 1, 1, 1, i64([0]), out.a, 1, 1, 1, 1)
    assert list(out.values) == [-1]


def test_expand_complemented_column_order(px):
    # Element records of one semidefinite variable in column order of the lower triangle.
    n = 4
    rows, cols = np.triu_indices(n)  # (j, i) upper row by row = lower (i, j) column by column
    p = np.arange(len(rows)) + 10
    out = Out(n * n, np.int64)
    px._c_closure_195(1, n, 1, n, 1, i64(p), out.a, n * n, n, n, 1)
    full = out.values.reshape(n, n)
    expect = np.empty((n, n), dtype=np.int64)
    expect[rows, cols] = ~p
    expect[cols, rows] = ~p
    assert (full == expect).all()


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape", [(2, 3, 2, 3, 2), (1, 1, 3, 1, 2), (3, 2, 1, 2, 1)])
def test_expand_complemented_matches_model(px, layout, shape):
    d0, n, d2, _, d4 = shape
    seq = restricted_sequence(d0, n, d2, d4, upper=True)
    values = np.random.default_rng(3).integers(-(2 ** 62), 2 ** 62, size=len(seq))
    expect = np.full(shape, SENTINEL, dtype=np.int64)
    for (i, j, k, l, m), x in zip(seq, values):
        expect[i, j, k, l, m] = expect[i, l, k, j, m] = ~x
    s = row_major_strides(shape)
    out = Out(int(np.prod(shape)), np.int64, layout)
    px._c_closure_195(d0, n, d2, n, d4, i64(values, layout), out.a, *s[:4])
    assert (out.values == expect.reshape(-1)).all()


# ---- symmetric expansion with int32 indexes ---------------------------------------

def test_expand_int32_example(px):
    dim = i32([1, 3, 1, 3, 1])
    stride = i32([9, 3, 3, 1, 1])
    for upper, at20, at11 in ((0, 3, 2), (1, 2, 3)):
        out = Out(9, np.int32)
        assert px._c_closure_261(dim, 0, i32(np.arange(6)), out.a, stride, upper) == 6
        full = out.values.reshape(3, 3)
        assert full[2, 0] == at20 and full[1, 1] == at11
        assert (full == full.T).all()


@pytest.mark.parametrize("upper", [0, 1, 5])
@pytest.mark.parametrize("shape", [(2, 3, 2, 3, 2), (1, 1, 1, 1, 3), (2, 4, 1, 4, 1)])
def test_expand_int32_matches_model(px, upper, shape):
    d0, n, d2, _, d4 = shape
    seq = restricted_sequence(d0, n, d2, d4, upper != 0)
    count0 = 4
    values = np.random.default_rng(5).integers(-(2 ** 31), 2 ** 31, size=count0 + len(seq))
    expect = np.full(shape, SENTINEL, dtype=np.int32)
    for (i, j, k, l, m), x in zip(seq, values[count0:]):
        expect[i, j, k, l, m] = expect[i, l, k, j, m] = x
    out = Out(int(np.prod(shape)), np.int32, "strided")
    got = px._c_closure_261(i32(shape), count0, i32(values, "strided"), out.a, i32(row_major_strides(shape)), upper)
    assert got == count0 + len(seq)
    assert (out.values == expect.reshape(-1)).all()


def test_expand_int32_reads_dim_only_when_empty(px):
    assert px._c_closure_261(i32([0, 3, 1, 3, 1]), 7, None, None, None, 1) == 7
    assert px._c_closure_261(i32([2, 0, 1, 0, 1]), 7, None, None, None, 0) == 7
    with pytest.raises(TypeError):
        px._c_closure_261(None, 0, None, None, None, 0)


def test_sparse_lower_keys_past_int32(px):
    # Block (2^21, 2, 1, 2, 1024): keys and packed keys pass 2^31.
    shape = (2 ** 21, 2, 1, 2, 1024)
    s = row_major_strides(shape)
    rs = row_major_strides((2 ** 21, 3, 1, 1024))
    o = 2 ** 21 - 1
    entries = [(o, 0, 0, 1, 5), (o, 1, 0, 0, 7), (o, 1, 0, 1, 1023)]
    sparsity = [sum(x * st for x, st in zip(e, s)) for e in entries]
    assert sparsity[0] > 2 ** 31
    assert px._c_closure_157(2, 2, 0, s[1], s[3], i64(sparsity)) == 2
    rnidxs, rsp, perm = Out(2, np.int64), Out(2, np.int64), Out(2, np.int64)
    assert px._c_closure_158(2, 1, 2, 1024, 0, i64([1, 2, 3]), 2, perm.a, rnidxs.a, *rs, rsp.a, *s,
                             i64(sparsity)) == 2
    assert list(rnidxs.values) == [2, 3]
    assert list(rsp.values) == [o * rs[0] + 1 * rs[1] + 7, o * rs[0] + 2 * rs[1] + 1023]


# ---- keys and positions past 2^31 -------------------------------------------------

BIG_VALUES = [2 ** 40, -(2 ** 40), ~(2 ** 33), 2 ** 31, -(2 ** 31) - 1, 5]


def lower_model(shape, sparsity, nativeidxs):
    """(packed key, native index) of the entries on or below the pair's diagonal, in input order."""
    d0, n, d2, _, d4 = shape
    s = row_major_strides(shape)
    rs = row_major_strides((d0, n * (n + 1) // 2, d2, d4))
    out = []
    for h, x in zip(sparsity, nativeidxs):
        o, r, v, c, w = h // s[0], (h // s[1]) % n, (h // s[2]) % d2, (h // s[3]) % n, h % d4
        if r >= c:
            out.append((o * rs[0] + (r * (r + 1) // 2 + c) * rs[1] + v * rs[2] + w * rs[3], x))
    return out


def block_key(shape, x):
    return sum(a * b for a, b in zip(x, row_major_strides(shape)))


LOWER_KEYS = [
    ((2 ** 21, 2, 1, 2, 1024), [(2 ** 21 - 1, 0, 0, 1, 5), (2 ** 21 - 1, 1, 0, 0, 7), (2 ** 21 - 1, 1, 0, 1, 1023)]),
    ((2 ** 20, 40000, 1, 40000, 1), [(0, 3, 0, 4, 0), (2 ** 20 - 1, 39998, 0, 0, 0), (2 ** 20 - 1, 39999, 0, 39998, 0),
                                     (2 ** 20 - 1, 39999, 0, 39999, 0)]),
    ((4, 2 ** 10, 2, 2 ** 10, 2 ** 9), [(0, 1, 0, 0, 5), (3, 2 ** 10 - 1, 1, 2 ** 10 - 2, 7), (3, 5, 1, 6, 0)]),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape,entries", LOWER_KEYS)
def test_sparse_lower_keys_beyond_int32_match_model(px, layout, shape, entries):
    sparsity = sorted(block_key(shape, x) for x in entries)
    assert sparsity[-1] >= 2 ** 31
    nativeidxs = BIG_VALUES[:len(sparsity)]
    want = lower_model(shape, sparsity, nativeidxs)
    keys, nidxs, sp = lower_pass(px, shape, sparsity, nativeidxs, layout, count0=2)
    assert list(keys) == [k for k, _ in want]
    assert list(sp) == sorted(k for k, _ in want)
    assert list(nidxs) == [x for _, x in sorted(want)]


@pytest.mark.parametrize("layout", LAYOUTS)
def test_sparse_lower_count_keys_beyond_int32(px, layout):
    # the count pass takes only the pair's strides: one pair of extent 50000 has keys past 2^31
    shape = (1, 50000, 1, 50000, 1)
    entries = [(0, 3, 0, 4, 0), (0, 49998, 0, 0, 0), (0, 49999, 0, 49998, 0), (0, 49999, 0, 49999, 0)]
    sparsity = [block_key(shape, x) for x in entries]
    s = row_major_strides(shape)
    assert px._c_closure_157(50000, 50000, 4, s[1], s[3], i64(sparsity, layout)) == 4 + 3


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("perm", [[2 ** 31 + 5, 5, 2 ** 32 + 1], [2 ** 32 + 7, 2 ** 31 - 1, 2 ** 31]])
def test_gathers_by_positions_beyond_int32(px, layout, perm):
    rnidxs, rsp = lazy(2 ** 32 + 8, np.int64, layout), lazy(2 ** 32 + 8, np.int64, layout)
    for q, p in enumerate(perm):
        rnidxs[p], rsp[p] = BIG_VALUES[q], 2 ** 33 + q
    for p in perm:  # the low 32 bits name other entries, which must not be read
        if low32(p) not in perm and low32(p) >= 0:
            rnidxs[low32(p)] = rsp[low32(p)] = -1
    nidxs, sp = Out(len(perm) + 1, np.int64, layout), Out(len(perm) + 1, np.int64, layout)
    px._c_closure_159(len(perm), nidxs.a, i64(perm, layout), rnidxs)
    px._c_closure_160(len(perm), i64(perm, layout), rsp, sp.a)
    assert list(nidxs.values) == BIG_VALUES[:len(perm)] + [SENTINEL]
    assert list(sp.values) == [2 ** 33 + q for q in range(len(perm))] + [SENTINEL]


def expand_complemented_model(shape, strides, values):
    """Position -> value after the expansion, the writes applied in the kernel's order."""
    d0, n, d2, _, d4 = shape
    s0, s1, s2, s3 = strides
    out, t = {}, 0
    for i in range(d0):
        for j in range(n):
            for k in range(d2):
                for l in range(j, n):
                    for m in range(d4):
                        x = ~values[t + m]
                        out[i * s0 + l * s1 + k * s2 + j * s3 + m] = x
                        out[i * s0 + j * s1 + k * s2 + l * s3 + m] = x
                    t += d4
    return out


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape,strides", [
    ((2, 2, 1, 2, 1), (2 ** 31 - 1, 2, 1, 1)),
    ((2, 2, 2, 2, 2), (2 ** 31 - 1, 2 ** 30, 4, 2)),
    ((1, 3, 1, 3, 1), (0, 2 ** 31 - 1, 1, 1)),
    ((3, 2, 1, 2, 1), (2 ** 31 - 1, 2, 1, 1)),  # past 2^32
])
def test_expand_complemented_positions_beyond_int32(px, layout, shape, strides):
    d0, n, d2, _, d4 = shape
    values = [2 ** 40 + 3 * q for q in range(d0 * d2 * d4 * n * (n + 1) // 2)]
    want = expand_complemented_model(shape, strides, values)
    assert max(want) >= 2 ** 31
    residxs = lazy(max(want) + 1, np.int64, layout)
    px._c_closure_195(d0, n, d2, n, d4, i64(values, layout), residxs, *strides)
    assert all(residxs[p] == x for p, x in want.items())


# ---- int32 positions at the top of their range -------------------------------------

def test_expand_row_order_at_int32_limit(px):
    n, blocks, run = 2, 2, 2
    blocklen = 2 ** 30 - 3  # the last packed run of the last block ends at 2^31 - 1
    pos = 2 ** 31 - 1 - blocks * n * n * run
    packed = lazy(2 ** 31, np.int64)
    for h in range(blocks):
        for t in range(3):
            for j in range(run):
                packed[(h * blocklen + t) * run + j] = 2 ** 40 + 10 * h + 3 * t + j
    nidxs = lazy(2 ** 31, np.int64)
    assert px._c_closure_145(n, blocks, blocklen, run, packed, nidxs, pos) == 2 ** 31 - 1
    want = [2 ** 40 + 10 * h + 3 * (max(a, b) * (max(a, b) + 1) // 2 + min(a, b)) + j
            for h in range(blocks) for a in range(n) for b in range(n) for j in range(run)]
    assert [nidxs[pos + q] for q in range(len(want))] == want


def test_gather_dense_lower_at_int32_limit(px):
    shape = (1, 2, 2, 2, 1)
    pos = 2 ** 31 - 1 - 6
    nidxs = lazy(2 ** 31, np.int64)
    block = [2 ** 40 + q for q in range(8)]
    assert px._c_closure_153(*shape, pos, i64(block), nidxs) == 2 ** 31 - 1
    assert [nidxs[pos + q] for q in range(6)] == [block[q] for q in (0, 2, 4, 6, 5, 7)]


def test_sparse_lower_count_at_int32_limit(px):
    shape = (1, 2, 2, 2, 1)
    s = row_major_strides(shape)
    rs = row_major_strides((1, 3, 2, 1))
    count = 2 ** 31 - 1 - 6
    assert px._c_closure_157(2, 2, count, s[1], s[3], i64(np.arange(8))) == 2 ** 31 - 1
    rnidxs, rsp, perm = lazy(2 ** 31, np.int64), lazy(2 ** 31, np.int64), Out(6, np.int64)
    assert px._c_closure_158(2, 2, 2, 1, count, i64(BIG_VALUES + [7, 8]), 6, perm.a, rnidxs, *rs, rsp, *s,
                             i64(np.arange(8))) == 2 ** 31 - 1
    assert [rsp[count + q] for q in range(6)] == [0, 1, 2, 4, 3, 5]
    assert [rnidxs[count + q] for q in range(6)] == [(BIG_VALUES + [7, 8])[q] for q in (0, 2, 4, 5, 6, 7)]


@pytest.mark.parametrize("upper", [0, 1])
def test_expand_int32_at_int32_limit(px, upper):
    dim, stride = (2, 2, 1, 2, 1), (2 ** 31 - 4, 2, 1, 1, 1)  # the last position is 2^31 - 1
    seq = restricted_sequence(2, 2, 1, 1, upper != 0)
    values = [-(2 ** 31) + q for q in range(len(seq))]
    want = {}
    for (a, b, c, d, e), x in zip(seq, values):
        for p in (a * stride[0] + b * stride[1] + c * stride[2] + d * stride[3] + e * stride[4],
                  a * stride[0] + d * stride[1] + c * stride[2] + b * stride[3] + e * stride[4]):
            want[p] = x
    assert max(want) == 2 ** 31 - 1
    nidxs = lazy(2 ** 31, np.int32)
    assert px._c_closure_261(i32(dim), 0, i32(values), nidxs, i32(stride), upper) == len(seq)
    assert all(nidxs[p] == x for p, x in want.items())
