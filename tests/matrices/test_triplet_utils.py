"""Triplet utilities: dense conversions, block patterns, index maxima, range check,
zero dropping, row pointers of a row-sorted list and column-major block copies."""
import numpy as np
import pytest

from support.arrays import f64, i32, i64, reserved
from support.matrices import SENTINEL_F, SENTINEL_I, view


def outputs(n, step=1):
    return (view(np.full(n, SENTINEL_I, np.int32), step), view(np.full(n, SENTINEL_I, np.int32), step),
            view(np.full(n, SENTINEL_F), step))


@pytest.mark.parametrize("step", [1, 2])
def test_dense_to_triplets_keeps_zeros_in_row_major_order(px, step):
    data = np.array([[1.0, 0.0], [-0.0, 4.0]])
    subi, subj, val = outputs(8, step)
    assert px._c_closure_613(data, 2, 2, 3, subi, subj, val) == 7
    assert list(subi) == [SENTINEL_I] * 3 + [0, 0, 1, 1] + [SENTINEL_I]
    assert list(subj) == [SENTINEL_I] * 3 + [0, 1, 0, 1] + [SENTINEL_I]
    assert list(val[3:7]) == [1.0, 0.0, -0.0, 4.0] and np.signbit(val[5])
    assert val[7] == SENTINEL_F


def test_dense_to_triplets_against_numpy(px):
    data = np.random.default_rng(1).standard_normal((6, 5)).T  # strided rank-2 view
    subi, subj, val = outputs(30)
    assert px._c_closure_613(data, 5, 6, 0, subi, subj, val) == 30
    r, c = np.indices((5, 6))
    assert np.array_equal(subi, r.ravel()) and np.array_equal(subj, c.ravel())
    assert np.array_equal(val, data.ravel())
    assert px._c_closure_613(None, 0, 6, 4, None, None, None) == 4
    assert px._c_closure_613(None, 6, -1, 4, None, None, None) == 4


def test_full_block_pattern(px):
    subi, subj, _ = outputs(7)
    assert px._c_closure_617(2, 3, 1, subi, subj) == 7
    assert list(subi) == [SENTINEL_I, 0, 0, 0, 1, 1, 1] and list(subj) == [SENTINEL_I, 0, 1, 2, 0, 1, 2]
    assert px._c_closure_617(0, 3, 1, None, None) == 1


def test_diagonal_pattern_block(px):
    subi, subj, _ = outputs(4)
    px._c_closure_610(2, 1, i32([0, 2]), 10, 20, subi, subj)
    assert list(subi) == [SENTINEL_I, 10, 12, SENTINEL_I] and list(subj) == [SENTINEL_I, 20, 22, SENTINEL_I]
    px._c_closure_610(0, 5, None, 1, 1, None, None)


@pytest.mark.parametrize("n", [614, 615])
def test_largest_indexes(px, n):
    f = getattr(px, "_c_closure_%d" % n)
    assert f(-1, -1, 3, i32([4, 9, 2]), i32([7, 1, 8])) == (9, 8)
    assert f(20, 0, 3, i32([4, 9, 2]), i32([7, 1, 8])) == (20, 8)
    assert f(-5, -6, 0, None, None) == (-5, -6)       # seeds of an empty list
    assert f(-2**31, -2**31, 2, i32([-7, -3]), i32([-9, -2**31])) == (-3, -9)
    assert f(0, 0, 2, i32([5, 6, 99]), i32([1, 2, 99])) == (6, 2)  # only nnz entries


@pytest.mark.parametrize("subi,subj,flag,expected", [
    ([0, 2], [0, 3], 0, False),
    ([0, 3], [0, 3], 0, True),    # a row equal to nrow
    ([0, 1], [-1, 0], 0, True),   # a negative column
    ([0, 1], [0, 4], 0, True),
    ([-1, 1], [0, 0], 0, True),
    ([0], [0], 1, True),          # a set flag stays set
])
def test_range_check(px, subi, subj, flag, expected):
    assert px._c_closure_618(3, 4, len(subi), flag, i32(subi), i32(subj)) is expected


def test_zero_values_counted_and_dropped(px):
    val_ = f64([1.0, 0.0, -0.0, float("nan"), -2.5])
    subi_, subj_ = i32([1, 2, 3, 4, 5]), i32([6, 7, 8, 9, 10])
    assert px._c_closure_619(10, val_) == 12
    subi, subj, val = outputs(5)
    assert px._c_closure_620(1, subi, subi_, subj, subj_, val, val_) == 3
    assert list(subi) == [SENTINEL_I, 1, 5, SENTINEL_I, SENTINEL_I]
    assert list(subj) == [SENTINEL_I, 6, 10, SENTINEL_I, SENTINEL_I]
    assert list(val) == [SENTINEL_F, 1.0, -2.5, SENTINEL_F, SENTINEL_F]
    assert px._c_closure_619(4, None) == 4
    assert px._c_closure_620(4, None, None, None, None, None, None) == 4


def test_zero_drop_against_numpy(px):
    rng = np.random.default_rng(3)
    val_ = rng.standard_normal(300)
    val_[rng.random(300) < 0.3] = 0.0
    val_[rng.random(300) < 0.1] = -0.0
    val_[rng.random(300) < 0.1] = np.nan
    subi_, subj_ = view(i32(rng.integers(0, 9, 300)), 2), view(i32(rng.integers(0, 9, 300)), 3)
    keep = (val_ != 0) & ~np.isnan(val_)
    n = px._c_closure_619(0, view(f64(val_), 2))
    assert n == keep.sum()
    subi, subj, val = outputs(n + 1, 2)
    assert px._c_closure_620(0, subi, subi_, subj, subj_, val, view(f64(val_), 3)) == n
    assert np.array_equal(subi[:n], subi_[keep]) and np.array_equal(subj[:n], subj_[keep])
    assert np.array_equal(val[:n], val_[keep]) and val[n] == SENTINEL_F


@pytest.mark.parametrize("subi,nrow,pos,end,ptrb,ret", [
    ([0, 0, 2, 2, 2], 3, 0, 5, [0, 2, 2], 5),
    ([0, 2, 1], 3, 0, 3, [0, 1, 1], 2),          # the entry of row 1 after row 2 is never consumed
    ([9, 1, 1, 3], 4, 1, 4, [1, 1, 3, 3], 4),    # from a later start; row 2 empty
    ([0, 5, 1], 3, 0, 3, [0, 1, 1], 1),          # a row outside [0, nrow) stops the walk
    ([0, -1], 2, 0, 2, [0, 1], 1),
    ([0, 0], 2, 0, 1, [0, 1], 1),                # only up to end
])
def test_row_pointers_of_a_row_sorted_list(px, subi, nrow, pos, end, ptrb, ret):
    out = i64([SENTINEL_I] * (nrow + 1))
    assert px._c_closure_621(nrow, end, pos, out, i32(subi)) == ret
    assert list(out) == ptrb + [SENTINEL_I]  # slot nrow is the caller's


def test_row_pointers_against_scipy(px):
    import scipy.sparse as sps
    rng = np.random.default_rng(4)
    subi = np.sort(rng.integers(0, 50, 400)).astype(np.int32)
    out = view(i64(np.zeros(50), "l"), 2)
    assert px._c_closure_621(50, 400, 0, out, view(subi, 3)) == 400
    csr = sps.csr_matrix((np.ones(400), (subi, np.arange(400))), shape=(50, 400))
    assert np.array_equal(out, csr.indptr[:50])


def test_row_major_block_to_column_major(px):
    data = f64(np.arange(100.0, 112.0))
    newdata = f64(np.full(12, SENTINEL_F))
    assert px._c_closure_616(data, 2, 3, newdata, 6, 4) == 12
    block = data[6:12].reshape(2, 3)
    expect = np.full(12, SENTINEL_F)
    for i in range(2):
        for j in range(3):
            expect[i + 4 * j] = block[i, j]
    assert np.array_equal(newdata, expect)
    assert newdata[4] == data[7]   # row 0, column 1
    assert px._c_closure_616(None, 0, 3, None, 6, 4) == 6
    assert px._c_closure_616(None, 2, 0, None, 6, 4) == 6


def test_consecutive_blocks_read_on(px):
    data = view(f64(np.arange(8.0)), 2)
    first, second = f64(np.zeros(4)), f64(np.zeros(4))
    pos = px._c_closure_616(data, 2, 2, first, 0, 2)
    assert pos == 4 and list(first) == [0.0, 2.0, 1.0, 3.0]
    assert px._c_closure_616(data, 2, 2, second, pos, 2) == 8 and list(second) == [4.0, 6.0, 5.0, 7.0]


def test_diagonal_block_offsets_wrap_in_32_bits(px):
    subi, subj, _ = outputs(2)
    px._c_closure_610(2, 0, i32([0, 1]), 2**31 - 1, -2**31, subi, subj)
    assert list(subi) == [2**31 - 1, -2**31] and list(subj) == [-2**31, -2**31 + 1]


# ---------------------------------------------------------------------------
# Positions beyond int32
# ---------------------------------------------------------------------------

def wrap32(x):
    return (x + 2**31) % 2**32 - 2**31


@pytest.mark.parametrize("pos", [2**31 - 1, 2**32 + 3])
@pytest.mark.parametrize("rowoff,coloff", [(10, 20), (2**31 - 3, -2**31)])
def test_diagonal_block_at_positions_beyond_int32(px, pos, rowoff, coloff):
    # pos is int64 and pos + k runs past 2^31; the indexes themselves are int32 sums.
    msubi = [0, 2, 5]
    subi, subj = reserved("i32", pos + 4), reserved("i32", pos + 4)
    px._c_closure_610(3, pos, i32(msubi), rowoff, coloff, subi, subj)
    assert [int(x) for x in subi[pos - 1:pos + 4]] == [0] + [wrap32(m + rowoff) for m in msubi] + [0]
    assert [int(x) for x in subj[pos - 1:pos + 4]] == [0] + [wrap32(m + coloff) for m in msubi] + [0]


def row_starts_model(nrow, end, pos, subi):
    ptrb = []
    for j in range(nrow):
        ptrb.append(pos)
        while pos < end and subi[pos] == j:
            pos += 1
    return ptrb, pos


@pytest.mark.parametrize("pos,rows,nrow", [
    (2**31 - 2, [0, 0, 2, 2, 2], 3),      # the walk crosses 2^31
    (2**32 + 1, [0, 2, 1], 3),            # it stops at the entry of row 1 after row 2
    (2**40, [1, 1, 3], 4),
])
@pytest.mark.parametrize("fmt,step", [("q", 1), ("l", 2)])
def test_row_pointers_at_positions_beyond_int32(px, pos, rows, nrow, fmt, step):
    end = pos + len(rows)
    subi = reserved("i32", end, step=step)
    subi[pos:end] = rows
    out = view(i64([SENTINEL_I] * (nrow + 1), fmt), step)
    want, ret = row_starts_model(nrow, end, pos, dict(zip(range(pos, end), rows)))
    assert px._c_closure_621(nrow, end, pos, out, subi) == ret
    assert [int(x) for x in out] == want + [SENTINEL_I]


def test_column_major_copy_beyond_int32(px):
    # newdata[i + j*ld] is formed in int64: a leading dimension of 2^31 - 1 puts column 2 past
    # 2^32.  The int32 pos reads the block that ends at 2^31 - 2 and returns 2^31 - 1.
    nrow, ncol, ld, pos = 2, 3, 2**31 - 1, 2**31 - 7
    data, newdata = reserved("f64", 2**31), reserved("f64", 2 * ld + 3)
    data[pos:pos + 6] = np.arange(1.0, 7.0)
    assert px._c_closure_616(data, nrow, ncol, newdata, pos, ld) == 2**31 - 1
    want = {i + j * ld: float(data[pos + i * ncol + j]) for i in range(nrow) for j in range(ncol)}
    assert {h: float(newdata[h]) for h in want} == want
    assert newdata[2 * ld + 2] == 0.0 and newdata[2] == 0.0


@pytest.mark.parametrize("n", [613, 617])
def test_block_triplets_at_the_top_of_int32(px, n):
    # pos is int32: a block may end exactly at position 2^31 - 1.
    subi, subj, val = reserved("i32", 2**31), reserved("i32", 2**31), reserved("f64", 2**31)
    pos = 2**31 - 5
    data = np.array([[1.5, -2.5], [0.0, 4.5]])
    got = (px._c_closure_613(data, 2, 2, pos, subi, subj, val) if n == 613 else
           px._c_closure_617(2, 2, pos, subi, subj))
    assert got == 2**31 - 1
    assert [int(x) for x in subi[pos - 1:]] == [0, 0, 0, 1, 1, 0]
    assert [int(x) for x in subj[pos - 1:]] == [0, 0, 1, 0, 1, 0]
    if n == 613:
        assert list(val[pos:pos + 4]) == [1.5, -2.5, 0.0, 4.5]
