"""Stacking index sets: pattern keys rewritten into the stacked shape, and
dense int32 lists from an object list stacked on a new last axis."""
import numpy as np
import pytest

from support.buffers import numpy_list, object_list
from support.index_structure import LAYOUTS, SENTINEL, Out, i32, i64, lazy, random_pattern


def test_shift_example(px):
    rsp = Out(6, np.int64)
    rsp.a[2:5] = [0, 1, 4]
    assert px._c_closure_229(1, 2, 6, i32([2, 3]), rsp.a) == 5
    assert list(rsp.values) == [SENTINEL, SENTINEL, 6, 7, 10, SENTINEL]
    with pytest.raises(TypeError):
        px._c_closure_229(0, 0, 0, None, None)


def test_stack_on_axis_example(px):
    rsp = i64([0, 1, 0, 3])
    assert px._c_closure_232(3, 1, 0, 2, i32([2, 2]), i32([0, 1]), rsp, i32([1, 2])) == 4
    assert list(rsp) == [0, 3, 1, 5]
    assert sorted(rsp) == [0, 1, 3, 5]


def stack_case(rng, outer, extents, inner):
    """Operand patterns, and the stacked pattern as numpy gives it."""
    markers, patterns = [], []
    base = 0
    for e in extents:
        sp = random_pattern(rng, outer * e * inner, 0.5)
        m = np.full(outer * e * inner, -1, dtype=np.int64)
        m[sp] = base + np.arange(len(sp))
        base += len(sp)
        markers.append(m.reshape(outer, e, inner))
        patterns.append(sp)
    stacked = np.concatenate(markers, axis=1).reshape(-1)
    keys = np.flatnonzero(stacked >= 0)
    return patterns, keys, stacked[keys]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("outer,extents,inner", [(3, (2, 1, 3), 2), (1, (2, 2), 3), (4, (1, 1), 1), (2, (3,), 1)])
def test_stack_on_axis_matches_numpy(px, layout, outer, extents, inner):
    rng = np.random.default_rng(outer * 7 + inner)
    patterns, keys, owner = stack_case(rng, outer, extents, inner)
    total = sum(extents)
    pos = 3
    placed = np.concatenate([np.full(pos, SENTINEL)] + patterns + [np.full(2, SENTINEL)])
    rsp = i64(placed, layout)
    numnz = [len(p) for p in patterns]
    offset = np.concatenate([[0], np.cumsum(extents)[:-1]])
    got = px._c_closure_232(total, inner, pos, len(extents), i32(numnz, layout), i32(offset, layout), rsp,
                            i32(extents, layout))
    assert got == pos + sum(numnz)
    vals = np.array(rsp)
    assert (vals[:pos] == SENTINEL).all() and (vals[got:] == SENTINEL).all()
    # Entry e of the placed patterns (in operand order) is stacked entry owner^-1.
    assert (vals[pos:got][owner] == keys).all()

    # The same one operand at a time, the position along the axis carried in acc.
    rsp = i64(placed, layout)
    acc, at = 0, pos
    for f, e in enumerate(extents):
        acc = px._c_closure_290(1, inner, total, i32(extents, layout), f, None, numnz[f], at, acc, rsp)
        at += numnz[f]
    assert acc == total
    assert (np.array(rsp)[pos:got][owner] == keys).all()


@pytest.mark.parametrize("layout", LAYOUTS)
def test_stack_by_offsets_matches_numpy(px, layout):
    rng = np.random.default_rng(11)
    sizes = [6, 1, 9]
    patterns = [random_pattern(rng, s, 0.6) for s in sizes]
    expect = np.concatenate([p + off for p, off in zip(patterns, np.cumsum([0] + sizes[:-1]))])
    placed = np.concatenate(patterns)
    rsp = i64(placed, layout)
    pos, acc = 0, 5
    for f, p in enumerate(patterns):
        acc = px._c_closure_290(0, 99, 99, None, f, i64(sizes, layout), len(p), pos, acc, rsp)
        pos += len(p)
    assert acc == 5 + sum(sizes)
    assert (np.array(rsp) == expect + 5).all()
    assert (np.diff(expect) > 0).all()

    rsp = i64(placed, layout)
    pos = 0
    for f, off in enumerate(np.cumsum([0] + sizes[:-1])):
        pos = px._c_closure_229(f, pos, int(off), i32([len(p) for p in patterns], layout), rsp)
    assert pos == len(placed) and (np.array(rsp) == expect).all()


def test_stack_one_advances_over_empty_operand(px):
    sp = i64([4, 5])
    assert px._c_closure_290(0, 1, 1, None, 1, i64([3, 8]), 0, 0, 10, sp) == 18
    assert px._c_closure_290(1, 1, 1, i32([3, 8]), 1, None, 0, 0, 10, sp) == 18
    assert list(sp) == [4, 5]
    with pytest.raises(TypeError):
        px._c_closure_290(0, 1, 1, i32([3, 8]), 1, None, 0, 0, 10, sp)
    with pytest.raises(TypeError):
        px._c_closure_290(1, 1, 1, None, 1, i64([3, 8]), 0, 0, 10, sp)


def test_stack_keys_in_int64(px):
    # Keys past 2^31 on an inner extent past 2^31.
    inner = 2 ** 33
    sp = i64([inner + 5])  # operand (1, 2, inner): axis coordinate 1
    assert px._c_closure_290(1, inner, 4, i32([2]), 0, None, 1, 0, 2, sp) == 4
    assert list(sp) == [3 * inner + 5]


# ---- keys past 2^31 ----------------------------------------------------------------

def stacked_key(m, inner, s, p, total):
    """Key m of an operand (outer, s, inner) placed at position p of the axis of extent total."""
    return m % inner + inner * ((m // inner) % s + p + total * (m // (s * inner)))


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("lin_offset,keys", [
    (2 ** 32, [5, 2 ** 32 + 5, 2 ** 40]),
    (2 ** 31, [0, 2 ** 31 - 1]),
    (-2 ** 32, [2 ** 32 + 5, 2 ** 33]),
    (3, [2 ** 31 - 3, 2 ** 32 + 2]),
])
def test_shift_keys_beyond_int32(px, layout, lin_offset, keys):
    rsp = i64([SENTINEL] * 2 + keys + [SENTINEL], layout)
    assert px._c_closure_229(1, 2, lin_offset, i32([2, len(keys)], layout), rsp) == 2 + len(keys)
    assert list(rsp) == [SENTINEL] * 2 + [k + lin_offset for k in keys] + [SENTINEL]
    rsp = i64(keys, layout)
    acc = px._c_closure_290(0, 1, 1, None, 1, i64([7, 2 ** 32 + 5], layout), len(keys), 0, lin_offset, rsp)
    assert acc == lin_offset + 2 ** 32 + 5
    assert list(rsp) == [k + lin_offset for k in keys]


# (inner, operands as (extent, keys)): stacked keys past 2^31
STACKS_PAST_INT32 = [
    (4, [(2 ** 10, [5, 2 ** 31 + 3, 2 ** 32 - 1]), (1, [3, 2 ** 22 - 1])]),
    (2 ** 30, [(1, [5, 2 ** 30 + 5]), (1, [7, 2 ** 31 - 1])]),
    (1, [(50000, [5, 10 ** 10 - 1]), (50000, [2 ** 32 + 5])]),
    (3, [(2, [2 ** 31 + 1]), (2 ** 29, [2 ** 31 + 1, 3 * 2 ** 29 - 1])]),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("inner,operands", STACKS_PAST_INT32)
def test_stack_keys_beyond_int32(px, layout, inner, operands):
    extents = [e for e, _ in operands]
    total = sum(extents)
    offset = [sum(extents[:f]) for f in range(len(extents))]
    placed = [k for _, keys in operands for k in keys]
    want = [stacked_key(k, inner, e, p, total) for (e, keys), p in zip(operands, offset) for k in keys]
    numnz = [len(keys) for _, keys in operands]
    rsp = i64([SENTINEL] + placed + [SENTINEL], layout)
    got = px._c_closure_232(total, inner, 1, len(operands), i32(numnz, layout), i32(offset, layout), rsp,
                            i32(extents, layout))
    assert got == 1 + len(placed)
    assert list(rsp) == [SENTINEL] + want + [SENTINEL]
    rsp, acc, pos = i64(placed, layout), 0, 0
    for f, n in enumerate(numnz):
        acc = px._c_closure_290(1, inner, total, i32(extents, layout), f, None, n, pos, acc, rsp)
        pos += n
    assert acc == total and list(rsp) == want


def test_shift_position_at_int32_limit(px):
    # the last positions an int32 `pos` reaches, in a lazily committed pattern array
    rsp = lazy(2 ** 31, np.int64)
    pos = 2 ** 31 - 4
    for q, k in enumerate([5, 2 ** 32 + 5, 2 ** 40]):
        rsp[pos + q] = k
    assert px._c_closure_229(0, pos, 2 ** 33, i32([3]), rsp) == 2 ** 31 - 1
    assert [rsp[pos + q] for q in range(3)] == [2 ** 33 + 5, 2 ** 33 + 2 ** 32 + 5, 2 ** 40 + 2 ** 33]
    assert rsp[2 ** 31 - 1] == 0


# ---- dense lists on a new last axis ----------------------------------------------

@pytest.mark.parametrize("make_list", [numpy_list, object_list])
def test_lists_on_last_axis_example(px, make_list):
    out = Out(7, np.int32)
    lists = make_list([i32([1, 2, 3]), i32([-4, -5, -6])])
    px._c_closure_250(2, out.a, 1, lists, i32([3]))
    assert list(out.values) == [1, -4, 2, -5, 3, -6, SENTINEL]
    out = Out(2, np.int32)
    px._c_closure_250(2, out.a, 1, lists, i32([0]))
    assert (out.values == SENTINEL).all()


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("shape,nlist", [((2, 3), 3), ((4,), 1), ((), 2), ((2, 1, 2), 4)])
def test_lists_on_last_axis_matches_numpy(px, layout, shape, nlist):
    rng = np.random.default_rng(nlist)
    n = int(np.prod(shape))
    items = [rng.integers(-(2 ** 31), 2 ** 31, size=n + 2).astype(np.int32) for _ in range(nlist)]
    lists = numpy_list([i32(it, layout) for it in items] + [None])
    out = Out(n * nlist + 1, np.int32, layout)
    px._c_closure_250(nlist, out.a, len(shape), lists, i32(shape if shape else [0]))
    expect = np.stack([it[:n] for it in items], axis=-1).reshape(-1)
    assert (out.values[:-1] == expect).all() and out.values[-1] == SENTINEL


def test_lists_bad_item(px):
    for bad in (np.zeros(3, dtype=np.int64), np.zeros((2, 2), dtype=np.int32), np.zeros(3)):
        with pytest.raises(ValueError, match="Invalid array shape or type for argument 'nidxlist'"):
            px._c_closure_250(1, Out(3, np.int32).a, 1, numpy_list([i32([1, 2, 3]), bad]), i32([3]))
    px._c_closure_250(0, None, 1, None, i32([3]))
