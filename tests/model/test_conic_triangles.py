"""Packed triangles of conic constraints: off-diagonal scales, packing, expansion, and the
moved-axis map of constant terms."""
import numpy as np
import pytest

from support.arrays import reserved
from support.model_storage import KINDS, SENT_F, SENT_I, call, filled, margins_intact, place

A = [100, 101, 102, 103, 104, 105]  # a0 .. a5


def dims(d0, n, d2, d4):
    return dict(d0=d0, d1=n, d2=d2, d3=n, d4=d4)


def symmetric_labels(rng, d0, n, d2, d4):
    """Distinct labels on a (d0, n, d2, n, d4) block, symmetric in the pair axes."""
    lab = rng.permutation(10 ** 6)[:d0 * n * n * d2 * d4].reshape(d0, n, d2, n, d4)
    i = np.arange(n)[None, :, None, None, None]
    j = np.arange(n)[None, None, None, :, None]
    return np.where(i >= j, lab, lab.transpose(0, 3, 2, 1, 4))


def triangle_part(lab, upper):
    """The entries j <= i (lower) or j >= i (upper) in row-major order of (i0, i, f, j, k)."""
    n = lab.shape[1]
    i = np.arange(n)[None, :, None, None, None]
    j = np.arange(n)[None, None, None, :, None]
    mask = np.broadcast_to((j >= i) if upper else (j <= i), lab.shape)
    return lab[mask]


def packed_table(lab, tstride):
    """Each block's lower triangle column by column, block after block at the block stride."""
    d0, n, d2, _, d4 = lab.shape
    out = np.full(tstride * d0 * d2 * d4, SENT_I)
    for i0 in range(d0):
        for f in range(d2):
            for k in range(d4):
                m = lab[i0, :, f, :, k]
                blk = (i0 * d2 + f) * d4 + k
                col = np.concatenate([m[c:, c] for c in range(n)])
                out[tstride * blk:tstride * blk + len(col)] = col
    return out


def pack(px, part, tstride, shape, pos, upper, kind="plain"):
    d0, n, d2, d4 = shape
    table = filled(tstride * d0 * d2 * d4, np.int32, kind)
    got = call(px, 82, afeidxs=place(part, np.int32, kind), afetrilperm=table, tstride=tstride, pos=pos,
               upper=upper, **dims(d0, n, d2, d4))
    return got, table


def expand(px, table, tstride, shape, upper=0, kind="plain"):
    d0, n, d2, d4 = shape
    full = filled(d0 * n * n * d2 * d4, np.int32, kind)
    assert call(px, 83, afeidxs=place(table, np.int32, kind), tstride=tstride, pafeidxs=full, upper=upper,
                **dims(d0, n, d2, d4)) is None
    assert margins_intact(full)
    return np.asarray(full)


# ---------------------------------------------------------------------------
# Off-diagonal scales
# ---------------------------------------------------------------------------

def test_scales_example(px):
    scale = place(np.ones(6), np.float64)
    got = call(px, 81, acon_elm_scale=scale, aconidxs=place(range(6), np.int32), pos=0, value=0.5,
               **dims(1, 3, 1, 1))
    assert got == 6
    assert list(scale) == [1.0, 0.5, 0.5, 1.0, 0.5, 1.0]


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("d0, n, d2, d4", [(2, 3, 1, 2), (1, 4, 3, 1), (1, 1, 2, 2)])
def test_scales_random(px, kind, d0, n, d2, d4):
    rng = np.random.default_rng(n + d2)
    nblk, tri, pos = d0 * d2 * d4, n * (n + 1) // 2, 3
    total = pos + nblk * tri
    aconidxs = rng.permutation(total + 5)[:total]
    scale = filled(total + 5, np.float64, kind)
    got = call(px, 81, acon_elm_scale=scale, aconidxs=place(aconidxs, np.int32, kind), pos=pos, value=-2.0,
               **dims(d0, n, d2, d4))
    assert got == total
    off_diag = np.concatenate([np.arange(c, n) > c for c in range(n)])  # column by column
    marked = np.tile(off_diag, nblk)
    want = np.full(total + 5, SENT_F)
    want[aconidxs[pos:][marked]] = -2.0
    np.testing.assert_array_equal(scale, want)
    assert margins_intact(scale)


@pytest.mark.parametrize("d0, d1, d2, d4", [(0, 3, 1, 1), (1, 0, 1, 1), (1, 3, -1, 1), (2, -1, 1, 1),
                                            (-1, 2, 1, 1)])
def test_scales_without_blocks_keep_pos(px, d0, d1, d2, d4):
    assert call(px, 81, pos=7, value=2.0, d0=d0, d1=d1, d2=d2, d3=d1, d4=d4) == 7


def test_scales_block_count_is_formed_in_64_bits(px):
    # d0*d2*d4 = 2^64 wraps to 0: no block, nothing touched
    assert call(px, 81, pos=1, value=2.0, d0=2 ** 32, d1=3, d2=2 ** 16, d3=3, d4=2 ** 16) == 1


# ---------------------------------------------------------------------------
# Packing and expansion
# ---------------------------------------------------------------------------

def test_pack_lower_example(px):
    got, table = pack(px, A, 6, (1, 3, 1, 1), 0, 0)
    assert got == 6
    assert list(table) == [A[0], A[1], A[3], A[2], A[4], A[5]]


def test_pack_upper_example_keeps_the_upper_sequence(px):
    # the upper entries (0,0) (0,1) (0,2) (1,1) (1,2) (2,2) mirror the lower (0,0) (1,0) (2,0) (1,1)
    # (2,1) (2,2), which is column order already
    got, table = pack(px, A, 6, (1, 3, 1, 1), 0, 1)
    assert got == 6
    assert list(table) == A


def test_expand_example(px):
    table = [A[0], A[1], A[3], A[2], A[4], A[5]]
    full = expand(px, table, 6, (1, 3, 1, 1))
    assert list(full) == [A[0], A[1], A[3], A[1], A[2], A[4], A[3], A[4], A[5]]


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("upper", [0, 1, 5])
@pytest.mark.parametrize("shape", [(1, 1, 1, 1), (1, 4, 1, 1), (2, 3, 2, 2), (1, 5, 1, 3), (3, 2, 2, 1)])
def test_pack_matches_column_order(px, kind, upper, shape):
    rng = np.random.default_rng(sum(shape) + upper)
    d0, n, d2, d4 = shape
    lab = symmetric_labels(rng, *shape)
    part = triangle_part(lab, upper != 0)
    pos, tstride = 4, n * (n + 1) // 2 + 2  # two unused slots per block stay untouched
    head = rng.integers(0, 10, size=pos)
    got, table = pack(px, np.concatenate([head, part]), tstride, shape, pos, upper, kind)
    assert got == pos + len(part)
    np.testing.assert_array_equal(table, packed_table(lab, tstride))
    assert margins_intact(table)


@pytest.mark.parametrize("shape", [(1, 3, 1, 1), (1, 4, 1, 1), (2, 3, 2, 2), (1, 6, 2, 1)])
def test_upper_and_lower_tables_expand_to_the_same_block(px, shape):
    rng = np.random.default_rng(sum(shape))
    lab = symmetric_labels(rng, *shape)
    tstride = shape[1] * (shape[1] + 1) // 2
    tables = [pack(px, triangle_part(lab, up), tstride, shape, 0, int(up))[1] for up in (False, True)]
    fulls = [expand(px, t, tstride, shape, upper=up) for up, t in enumerate(tables)]
    np.testing.assert_array_equal(fulls[0], fulls[1])
    np.testing.assert_array_equal(fulls[0], lab.ravel())


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("shape", [(2, 3, 2, 2), (1, 4, 3, 1)])
def test_expand_of_a_lower_pack_is_the_block(px, kind, shape):
    rng = np.random.default_rng(3)
    lab = symmetric_labels(rng, *shape)
    tstride = shape[1] * (shape[1] + 1) // 2 + 1
    table = packed_table(lab, tstride)
    for upper in (0, 1):  # the flag has no effect
        np.testing.assert_array_equal(expand(px, table, tstride, shape, upper, kind), lab.ravel())


@pytest.mark.parametrize("entry", [82, 83])
@pytest.mark.parametrize("d0, n, d2, d4", [(0, 3, 1, 1), (1, 0, 1, 1), (1, 3, 0, 1), (1, 3, 1, 0)])
def test_empty_blocks_touch_nothing(px, entry, d0, n, d2, d4):
    got = call(px, entry, tstride=6, upper=0, **dims(d0, n, d2, d4), **({"pos": 5} if entry == 82 else {}))
    assert got == (5 if entry == 82 else None)


# ---------------------------------------------------------------------------
# Moved-axis map and constant terms
# ---------------------------------------------------------------------------

def test_moved_axis_example(px):
    perm = filled(6, np.int32)
    g = filled(16, np.float64)
    ofs = [0.5, 1.5, 2.5, 3.5, 4.5, 5.5]
    got = call(px, 90, nb=2, na=1, nc=3, nofs=6, g=g, pos=10, ofs=place(ofs, np.float64), perm=perm)
    assert got == 16
    assert list(perm) == [10, 12, 14, 11, 13, 15]
    assert [g[p] for p in (10, 12, 14, 11, 13, 15)] == ofs
    assert np.all(np.asarray(g[:10]) == SENT_F)


def test_moved_axis_without_constants_builds_perm_only(px):
    perm = filled(6, np.int32)
    assert call(px, 90, nb=2, na=1, nc=3, nofs=6, pos=10, perm=perm) == 16
    assert list(perm) == [10, 12, 14, 11, 13, 15]


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("na, nb, nc", [(2, 3, 4), (3, 1, 2), (1, 4, 1)])
def test_moved_axis_matches_numpy(px, kind, na, nb, nc):
    rng = np.random.default_rng(na * nb * nc)
    size, pos = na * nb * nc, 3
    perm = filled(size, np.int32, kind)
    g = filled(size + pos + 2, np.float64, kind)
    ofs = rng.normal(size=size)
    nofs = size - 1  # the last constant stays out
    got = call(px, 90, nb=nb, na=na, nc=nc, nofs=nofs, g=g, pos=pos, ofs=place(ofs, np.float64, kind), perm=perm)
    assert got == pos + size
    want_perm = (np.arange(size).reshape(na, nc, nb) + pos).transpose(0, 2, 1).ravel()
    np.testing.assert_array_equal(perm, want_perm)
    want_g = np.full(size + pos + 2, SENT_F)
    want_g[want_perm[:nofs]] = ofs[:nofs]
    np.testing.assert_array_equal(g, want_g)
    assert margins_intact(perm, g)


@pytest.mark.parametrize("na, nb, nc", [(0, 2, 2), (2, 0, 2), (2, 2, 0), (-1, 2, 2)])
def test_moved_axis_empty_block_keeps_pos(px, na, nb, nc):
    assert call(px, 90, nb=nb, na=na, nc=nc, nofs=0, pos=9, ofs=place([1.0], np.float64)) == 9


# ---------------------------------------------------------------------------
# Packed positions beyond int32
# ---------------------------------------------------------------------------

def packed_positions(shape, tstride, upper):
    """The table position of each entry of the triangle part, in the part's order, in Python ints:
    the column-order position of the lower entry (an upper entry's mirror) plus the block's."""
    d0, n, d2, d4 = shape
    out = []
    for i0 in range(d0):
        for i in range(n):
            for f in range(d2):
                for j in (range(i, n) if upper else range(i + 1)):
                    r, c = max(i, j), min(i, j)
                    out += [r + c * (2 * n - c - 1) // 2 + tstride * ((i0 * d2 + f) * d4 + k) for k in range(d4)]
    return out


FAR_TABLES = [((1, 2, 3, 1), 2**31 - 1), ((2, 2, 1, 2), 2**30 + 1), ((1, 3, 2, 2), 2**30 - 1)]


@pytest.mark.parametrize("upper", [0, 1])
@pytest.mark.parametrize("shape,tstride", FAR_TABLES)
@pytest.mark.parametrize("step", [1, 2])
def test_pack_at_positions_beyond_int32(px, shape, tstride, upper, step):
    # t + tstride * blk is int64 from the int32 stride: the later blocks of a table with a
    # stride near 2^31 lie past 2^31 and 2^32.
    d0, n, d2, d4 = shape
    lab = symmetric_labels(np.random.default_rng(tstride % 97), *shape)
    part = triangle_part(lab, upper != 0)
    where = packed_positions(shape, tstride, upper)
    table = reserved("i32", max(where) + 2, step=step)
    got = call(px, 82, afeidxs=place(part, np.int32), afetrilperm=table, tstride=tstride, pos=0, upper=upper,
               **dims(d0, n, d2, d4))
    assert got == len(part)
    assert [int(table[h]) for h in where] == list(part)
    assert table[max(where) + 1] == 0


@pytest.mark.parametrize("shape,tstride", FAR_TABLES)
@pytest.mark.parametrize("step", [1, 2])
def test_expand_from_positions_beyond_int32(px, shape, tstride, step):
    d0, n, d2, d4 = shape
    lab = symmetric_labels(np.random.default_rng(tstride % 89), *shape)
    where = packed_positions(shape, tstride, False)
    table = reserved("i32", max(where) + 1, step=step)
    for h, x in zip(where, triangle_part(lab, False)):
        table[h] = x
    full = filled(lab.size + 1, np.int32)
    assert call(px, 83, afeidxs=table, tstride=tstride, pafeidxs=full, upper=0, **dims(d0, n, d2, d4)) is None
    assert np.array_equal(full[:-1], lab.ravel()) and full[-1] == SENT_I
