"""Lower and upper bound matrices: the merge of two sorted lists into one position
list with both values, the dense scatters, the flattening and the position table."""
import numpy as np
import pytest

from support.arrays import f64, i32, reserved
from support.matrices import SENTINEL_F, SENTINEL_I, view


def sorted_list(rng, n, nrow, ncol):
    cells = np.sort(rng.choice(nrow * ncol, n, replace=False))
    return (cells // ncol).astype(np.int32), (cells % ncol).astype(np.int32), rng.standard_normal(n)


def merge(px, lo, up, step=1, room=2):
    li, lj, lv = (view(a, step) for a in lo)
    ui, uj, uv = (view(a, step) for a in up)
    count = px._c_closure_275(li, lj, 0, ui, uj)
    inst = np.full((count + room, 2), SENTINEL_I, np.int32)
    if step != 1:
        inst = np.asfortranarray(inst)
    lbv, ubv = view(f64(np.full(count + room, SENTINEL_F)), step), view(f64(np.full(count + room, SENTINEL_F)), step)
    px._c_closure_276(inst, lbv, li, lj, lv, ubv, ui, uj, uv)
    return count, inst, lbv, ubv


def test_merge_worked_example(px):
    a, b, c, d = 1.5, 2.5, 3.5, 4.5
    lo = (i32([0, 1]), i32([1, 0]), f64([a, b]))
    up = (i32([0, 2]), i32([1, 2]), f64([c, d]))
    count, inst, lbv, ubv = merge(px, lo, up, room=1)
    assert count == 3
    assert inst.tolist() == [[0, 1], [1, 0], [2, 2], [SENTINEL_I, SENTINEL_I]]
    assert list(lbv) == [a, b, 0.0, SENTINEL_F] and list(ubv) == [c, 0.0, d, SENTINEL_F]


@pytest.mark.parametrize("nl,nu,step", [(0, 0, 1), (0, 5, 1), (7, 0, 2), (40, 60, 1), (200, 30, 3)])
def test_merge_against_key_union(px, nl, nu, step):
    rng = np.random.default_rng(nl * 100 + nu)
    nrow, ncol = 12, 25
    lo, up = sorted_list(rng, nl, nrow, ncol), sorted_list(rng, nu, nrow, ncol)
    keys = np.union1d(lo[0].astype(np.int64) * ncol + lo[1], up[0].astype(np.int64) * ncol + up[1])
    lower, upper = np.zeros(nrow * ncol), np.zeros(nrow * ncol)
    lower[lo[0].astype(np.int64) * ncol + lo[1]] = lo[2]
    upper[up[0].astype(np.int64) * ncol + up[1]] = up[2]
    count, inst, lbv, ubv = merge(px, lo, up, step)
    assert count == len(keys)
    assert np.array_equal(inst[:count, 0], keys // ncol) and np.array_equal(inst[:count, 1], keys % ncol)
    assert np.array_equal(lbv[:count], lower[keys]) and np.array_equal(ubv[:count], upper[keys])
    assert (inst[count:] == SENTINEL_I).all() and (lbv[count:] == SENTINEL_F).all()
    assert (ubv[count:] == SENTINEL_F).all()


def test_count_adds_to_its_seed(px):
    assert px._c_closure_275(None, None, 9, None, None) == 9
    assert px._c_closure_275(i32([0, 0]), i32([1, 2]), 2**40, None, None) == 2**40 + 2
    # a pair with the same row and a smaller column in the upper list comes first
    count, inst, lbv, ubv = merge(px, (i32([3]), i32([4]), f64([1.0])), (i32([3]), i32([2]), f64([2.0])))
    assert count == 2 and inst[:2].tolist() == [[3, 2], [3, 4]]
    assert list(lbv[:2]) == [0.0, 1.0] and list(ubv[:2]) == [2.0, 0.0]


def test_merge_of_empty_lists_writes_nothing(px):
    px._c_closure_276(None, None, None, None, None, None, None, None, None)


@pytest.mark.parametrize("n", [277, 278, 622])
def test_dense_scatter_last_value_wins(px, n):
    dense = f64(np.full(6, SENTINEL_F))
    subi, subj, v = i32([1, 0, 1]), i32([2, 0, 2]), f64([7.0, 8.0, 9.0])
    call = {277: lambda: px._c_closure_277(3, dense, subi, subj, v),
            278: lambda: px._c_closure_278(3, subi, subj, dense, v),
            622: lambda: px._c_closure_622(3, dense, subi, subj, v)}[n]
    call()
    assert list(dense) == [8.0, SENTINEL_F, SENTINEL_F, SENTINEL_F, SENTINEL_F, 9.0]


def test_dense_scatter_through_a_strided_view(px):
    dense = view(f64(np.full(12, SENTINEL_F)), 3)
    px._c_closure_622(4, dense, i32([2, 0]), i32([3, 1]), f64([5.0, 6.0]))
    assert dense[11] == 5.0 and dense[1] == 6.0 and (np.delete(dense, [1, 11]) == SENTINEL_F).all()
    px._c_closure_622(4, None, None, None, None)


def test_flatten_dense_bounds(px):
    lb, ub = np.array([[1.0, 2.0], [3.0, 4.0]]), np.array([[5.0, 6.0], [7.0, 8.0]])
    lval, uval = f64(np.full(9, SENTINEL_F)), f64(np.full(9, SENTINEL_F))
    assert px._c_closure_279(2, 2, 4, lb, lval, ub, uval) == 8
    assert list(lval) == [SENTINEL_F] * 4 + [1.0, 2.0, 3.0, 4.0, SENTINEL_F]
    assert list(uval) == [SENTINEL_F] * 4 + [5.0, 6.0, 7.0, 8.0, SENTINEL_F]
    # transposed (strided) bounds read element (i, j) through their strides
    lval[:] = SENTINEL_F
    assert px._c_closure_279(2, 2, 0, lb.T, lval, ub.T, uval) == 4
    assert list(lval[:4]) == [1.0, 3.0, 2.0, 4.0]
    assert px._c_closure_279(3, 0, 5, lb, lval, ub, uval) == 5
    assert px._c_closure_279(0, 3, 5, None, None, None, None) == 5


def test_position_table(px):
    inst = np.full((3, 2), SENTINEL_I, np.int32)
    px._c_closure_280(inst, i32([4, 5]), i32([6, 7]))
    assert inst.tolist() == [[4, 6], [5, 7], [SENTINEL_I, SENTINEL_I]]
    px._c_closure_280(None, None, None)


# ---------------------------------------------------------------------------
# Positions and counts beyond int32
# ---------------------------------------------------------------------------

SCATTERS = {277: lambda px, ncol, dense, subi, subj, v: px._c_closure_277(ncol, dense, subi, subj, v),
            278: lambda px, ncol, dense, subi, subj, v: px._c_closure_278(ncol, subi, subj, dense, v),
            622: lambda px, ncol, dense, subi, subj, v: px._c_closure_622(ncol, dense, subi, subj, v)}


@pytest.mark.parametrize("ncol,cells", [
    (2**20, [(2**12, 5), (2**11, 2**20 - 1), (0, 3), (2**12 + 1, 0)]),    # 2^32 + 5, 2^31 + 2^20 - 1, ...
    (2**31 - 1, [(1, 2**31 - 2), (2, 0), (1, 1), (0, 2**31 - 2)]),        # up to 2^32 - 2
    (3, [(2**30, 2), (715827882, 2), (0, 0)]),                           # 3 * 2^30 + 2 and 2^31
])
@pytest.mark.parametrize("step", [1, 2])
@pytest.mark.parametrize("n", sorted(SCATTERS))
def test_dense_scatter_positions_beyond_int32(px, n, ncol, cells, step):
    # The dense position ncol * row + column is formed in int64 from the int32 operands.
    where = [ncol * i + j for i, j in cells]
    dense = reserved("f64", max(where) + 2, step=step)
    v = [0.5 + k for k in range(len(cells))]
    SCATTERS[n](px, ncol, dense, view(i32([i for i, _ in cells]), step), view(i32([j for _, j in cells]), step),
                view(f64(v), step))
    assert [float(dense[h]) for h in where] == v
    assert dense[max(where) + 1] == 0.0


@pytest.mark.parametrize("seed", [2**31 - 1, 2**32 - 2, 2**40, -2**31 - 5])
def test_merged_count_runs_on_past_int32(px, seed):
    lo = (i32([0, 1]), i32([1, 0]), f64([1.0, 2.0]))
    up = (i32([0, 2]), i32([1, 2]), f64([3.0, 4.0]))
    assert px._c_closure_275(lo[0], lo[1], seed, up[0], up[1]) == seed + 3


def test_flattening_at_the_top_of_int32(px):
    # pos is int32: a block may end exactly at position 2^31 - 1.
    lb, ub = np.array([[1.0, 2.0, 3.0]]), np.array([[4.0, 5.0, 6.0]])
    lval, uval = reserved("f64", 2**31 + 1), reserved("f64", 2**31 + 1)
    assert px._c_closure_279(1, 3, 2**31 - 4, lb, lval, ub, uval) == 2**31 - 1
    assert list(lval[2**31 - 5:2**31 + 1]) == [0.0, 1.0, 2.0, 3.0, 0.0, 0.0]
    assert list(uval[2**31 - 5:2**31 + 1]) == [0.0, 4.0, 5.0, 6.0, 0.0, 0.0]
