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


# ---- keys past 2^31, against the repeats written out in exact integers ---------------

BIG_VALUES = [2 ** 40, -(2 ** 40), ~(2 ** 33), 2 ** 31]


def repeat_model(kind, params, reps, tsp, tn):
    """(key, native index) of every result entry in the order the kernel writes them."""
    if kind == "leading":
        return [(i * params + tsp[w], tn[w]) for i in range(reps) for w in range(len(tsp))]
    if kind == "trailing":
        return [(tsp[i] * reps + j, tn[i]) for i in range(len(tsp)) for j in range(reps)]
    outer, extent, inner = params
    out = []
    for w, x in zip(tsp, tn):
        o = (w // (extent * inner)) * (reps * extent * inner)
        c, e = (w // inner) % extent, w % inner
        out += [(o + e + (c + j * extent) * inner, x) for j in range(reps)]
    return out


REPEAT_KEYS = [
    ("leading", 2 ** 40, 2, [3, 2 ** 32 + 5]),
    ("leading", 2 ** 31, 3, [5, 2 ** 31 - 1]),
    ("leading", 10 ** 10, 2, [5, 10 ** 10 - 1]),
    ("trailing", None, 2, [2 ** 31, 2 ** 32 + 5]),
    ("trailing", None, 3, [5, 2 ** 40]),
    ("trailing", None, 4, [2 ** 31 - 1]),
    ("axis", (2, 3, 2 ** 28), 2, [5, 3 * 2 ** 28 + 2 * 2 ** 28 + 5]),
    ("axis", (2 ** 20, 2 ** 20, 4), 2, [5, 2 ** 32 + 5, 2 ** 42 - 1]),
    ("axis", (100000, 100000, 1), 3, [5, 10 ** 10 - 1]),
    ("axis", (2 ** 30, 3, 1), 2, [2, 3 * 2 ** 30 - 1]),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("kind,params,reps,tsp", REPEAT_KEYS)
def test_repeat_keys_beyond_int32_match_model(px, layout, kind, params, reps, tsp):
    tn = BIG_VALUES[:len(tsp)]
    want = repeat_model(kind, params, reps, tsp, tn)
    count0 = 2
    rn, rsp = Out(count0 + len(want) + 1, np.int64, layout), Out(count0 + len(want) + 1, np.int64, layout)
    operand = (rn.a, rsp.a, i64(tn, layout), i64(tsp, layout))
    if kind == "leading":
        got = px._c_closure_208(params, count0, reps, len(tsp), *operand)
    elif kind == "trailing":
        got = px._c_closure_209(count0, reps, len(tsp), *operand)
    else:
        outer, extent, inner = params
        got = px._c_closure_210(extent, inner, count0, reps, len(tsp), reps * extent * inner, rn.a, rsp.a,
                                extent * inner, inner, i64(tn, layout), i64(tsp, layout))
    assert got == count0 + len(want)
    assert list(rsp.values) == [SENTINEL] * count0 + [k for k, _ in want] + [SENTINEL]
    assert list(rn.values) == [SENTINEL] * count0 + [x for _, x in want] + [SENTINEL]


@pytest.mark.parametrize("layout", LAYOUTS)
def test_repeat_dense_keeps_int64_values(px, layout):
    rn = Out(8, np.int64, layout)
    assert px._c_closure_218(1, 2, 2, 0, 2, rn.a, 8, 2, i64(BIG_VALUES, layout)) == 4
    assert list(rn.values) == BIG_VALUES[:2] + BIG_VALUES[2:] + BIG_VALUES[:2] + BIG_VALUES[2:]
