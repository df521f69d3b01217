"""Repeats of index sets along a new leading or trailing axis, or an existing one."""
import numpy as np
import pytest

from support.index_structure import LAYOUTS, SENTINEL, Out, i64, random_pattern


def test_repeat_examples(px):
    rn, rsp = Out(4, np.int64), Out(4, np.int64)
    assert px._c_closure_208(4, 0, 2, 2, rn.a, rsp.a, i64([10, 11]), i64([1, 3])) == 4
    assert list(rsp.values) == [1, 3, 5, 7] and list(rn.values) == [10, 11, 10, 11]
    rn, rsp = Out(4, np.int64), Out(4, np.int64)
    assert px._c_closure_209(0, 2, 2, rn.a, rsp.a, i64([10, 11]), i64([1, 3])) == 4
    assert list(rsp.values) == [2, 3, 6, 7] and list(rn.values) == [10, 10, 11, 11]
    rn, rsp = Out(4, np.int64), Out(4, np.int64)
    assert px._c_closure_210(2, 1, 0, 2, 2, 4, rn.a, rsp.a, 2, 1, i64([10, 11]), i64([0, 1])) == 4
    assert list(rsp.values) == [0, 2, 1, 3] and list(rn.values) == [10, 10, 11, 11]
    rn = Out(4, np.int64)
    assert px._c_closure_218(1, 2, 1, 3, 2, rn.a, 4, 1, i64([0, 0, 0, 10, 11])) == 5
    assert list(rn.values) == [10, 11, 10, 11]


def operand(rng, shape):
    size = int(np.prod(shape))
    tsp = random_pattern(rng, size, 0.5)
    tn = rng.integers(-(2 ** 50), 2 ** 50, size=len(tsp))
    marker = np.full(size, -1, dtype=np.int64)
    marker[tsp] = np.arange(len(tsp))
    return tsp, tn, marker.reshape(shape)


def kept(marker, tn):
    flat = marker.reshape(-1)
    keys = np.flatnonzero(flat >= 0)
    return keys, tn[flat[keys]]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape,reps", [((3, 4), 3), ((5,), 1), ((2, 2, 2), 4)])
def test_repeat_new_axes_match_numpy(px, layout, shape, reps):
    rng = np.random.default_rng(reps)
    tsp, tn, marker = operand(rng, shape)
    m = reps * len(tsp)
    count0 = 2
    for entry, expect in ((208, np.stack([marker] * reps, axis=0)), (209, np.stack([marker] * reps, axis=-1))):
        rn, rsp = Out(count0 + m + 1, np.int64, layout), Out(count0 + m + 1, np.int64, layout)
        if entry == 208:
            got = px._c_closure_208(marker.size, count0, reps, len(tsp), rn.a, rsp.a, i64(tn, layout),
                                    i64(tsp, layout))
        else:
            got = px._c_closure_209(count0, reps, len(tsp), rn.a, rsp.a, i64(tn, layout), i64(tsp, layout))
        assert got == count0 + m
        keys, nat = kept(expect, tn)
        assert (rsp.values[count0:-1] == keys).all() and (rn.values[count0:-1] == nat).all()
        assert (rsp.values[:count0] == SENTINEL).all() and rsp.values[-1] == SENTINEL


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape,reps", [((3, 4, 2), 3), ((1, 5, 1), 2), ((4, 1, 3), 3), ((2, 3, 1), 1)])
def test_repeat_on_axis_sparse_matches_numpy(px, layout, shape, reps):
    outer, extent, inner = shape
    rng = np.random.default_rng(sum(shape) + reps)
    tsp, tn, marker = operand(rng, shape)
    m = reps * len(tsp)
    rn, rsp = Out(m, np.int64, layout), Out(m, np.int64, layout)
    got = px._c_closure_210(extent, inner, 0, reps, len(tsp), reps * extent * inner, rn.a, rsp.a,
                            extent * inner, inner, i64(tn, layout), i64(tsp, layout))
    assert got == m
    keys, rnat = rsp.values, rn.values
    # The copies of one operand entry come out together, in copy order.
    assert (rnat == np.repeat(tn, reps)).all()
    order = np.argsort(keys, kind="stable")
    expect_keys, expect_nat = kept(np.concatenate([marker] * reps, axis=1), tn)
    assert (keys[order] == expect_keys).all() and (rnat[order] == expect_nat).all()


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape,reps", [((3, 4, 2), 3), ((1, 5, 1), 2), ((2, 1, 3), 4), ((2, 3, 1), 1)])
def test_repeat_on_axis_dense_matches_numpy(px, layout, shape, reps):
    outer, extent, inner = shape
    block = np.arange(np.prod(shape)) * 3 + 1
    pos = 4
    tn = np.concatenate([np.full(pos, SENTINEL), block])
    expect = np.concatenate([block.reshape(shape)] * reps, axis=1).reshape(-1)
    rn = Out(len(expect), np.int64, layout)
    got = px._c_closure_218(outer, extent, inner, pos, reps, rn.a, reps * extent * inner, inner, i64(tn, layout))
    assert got == pos + block.size
    assert (rn.values == expect).all()


def test_repeat_zero_reps(px):
    assert px._c_closure_208(4, 3, 0, 2, None, None, None, None) == 3
    assert px._c_closure_209(3, 0, 2, None, None, None, None) == 3
    assert px._c_closure_210(2, 1, 3, 0, 2, 4, None, None, 2, 1, None, None) == 3
    # The dense repeat still moves over the operand.
    assert px._c_closure_218(2, 3, 2, 1, 0, None, 0, 2, i64(np.arange(13))) == 13
    assert px._c_closure_218(2, 3, 0, 1, 2, None, 0, 0, None) == 1


def test_repeat_keys_past_int32(px):
    # Operand (2, 3, 2^28) repeated twice on the middle axis: keys pass 2^31.
    extent, inner, reps = 3, 2 ** 28, 2
    w = 1 * extent * inner + 2 * inner + 5  # (1, 2, 5)
    rn, rsp = Out(2, np.int64), Out(2, np.int64)
    assert px._c_closure_210(extent, inner, 0, reps, 1, reps * extent * inner, rn.a, rsp.a, extent * inner, inner,
                             i64([9]), i64([w])) == 2
    base = reps * extent * inner
    assert list(rsp.values) == [base + 2 * inner + 5, base + 5 * inner + 5]
    rn, rsp = Out(2, np.int64), Out(2, np.int64)
    assert px._c_closure_208(2 ** 40, 0, 2, 1, rn.a, rsp.a, i64([9]), i64([3])) == 2
    assert list(rsp.values) == [3, 2 ** 40 + 3]
    rn, rsp = Out(2, np.int64), Out(2, np.int64)
    assert px._c_closure_209(0, 2, 1, rn.a, rsp.a, i64([9]), i64([2 ** 31])) == 2
    assert list(rsp.values) == [2 ** 32, 2 ** 32 + 1]
