"""Dense and sparse native-index layouts, blocks of combined lists, widening."""
import numpy as np
import pytest

from support.index_structure import LAYOUTS, SENTINEL, Out, arr, i32, i64, lazy, low32, random_pattern


@pytest.mark.parametrize("entry", [162, 163])
def test_spread_values_example(px, entry):
    out = np.zeros(5)
    getattr(px, "_c_closure_%d" % entry)(i64([9, 9]), np.array([1.5, 2.5]), i64([1, 3]), out)
    assert list(out) == [0, 1.5, 0, 2.5, 0]


@pytest.mark.parametrize("entry", [162, 163])
@pytest.mark.parametrize("layout", LAYOUTS)
def test_spread_values_matches_numpy(px, entry, layout):
    rng = np.random.default_rng(entry)
    sparsity = random_pattern(rng, 40)
    res = rng.random(len(sparsity))
    out = Out(40, np.float64, layout, fill=-1.0)
    # nativeidxs bounds the loop: one entry short leaves the last value unspread.
    getattr(px, "_c_closure_%d" % entry)(i64(np.zeros(len(sparsity) - 1), layout), arr(res, np.float64, layout),
                                         i64(sparsity, layout), out.a)
    expect = np.full(40, -1.0)
    expect[sparsity[:-1]] = res[:-1]
    assert (out.values == expect).all()
    getattr(px, "_c_closure_%d" % entry)(None, None, None, None)


@pytest.mark.parametrize("layout", LAYOUTS)
def test_sparse_to_dense_bounds(px, layout):
    sparsity = i64([0, 2, 5], layout)
    nativeidxs = i64([7, 8], layout)
    # 188 stops at the end of nativeidxs; 189 and 190 run over sparsity.
    a = Out(6, np.int64, layout)
    px._c_closure_188(a.a, nativeidxs, sparsity)
    assert list(a.values) == [7, SENTINEL, 8, SENTINEL, SENTINEL, SENTINEL]
    for entry in (189, 190):
        b = Out(6, np.int64, layout)
        getattr(px, "_c_closure_%d" % entry)(b.a, i64([7, 8, -(2 ** 40)], layout), sparsity)
        assert list(b.values) == [7, SENTINEL, 8, SENTINEL, SENTINEL, -(2 ** 40)]
    for entry in (188, 189, 190):
        getattr(px, "_c_closure_%d" % entry)(None, None, None)


def test_equal_lengths_agree(px):
    rng = np.random.default_rng(2)
    sparsity = random_pattern(rng, 30)
    nativeidxs = rng.integers(-(2 ** 40), 2 ** 40, size=len(sparsity))
    outs = []
    for entry in (188, 189, 190):
        o = Out(30, np.int64)
        getattr(px, "_c_closure_%d" % entry)(o.a, i64(nativeidxs), i64(sparsity))
        outs.append(o.values)
    expect = np.full(30, SENTINEL)
    expect[sparsity] = nativeidxs
    for o in outs:
        assert (o == expect).all()


@pytest.mark.parametrize("layout", LAYOUTS)
def test_block_clear_then_scatter(px, layout):
    nindex = Out(8, np.int64, layout)
    px._c_closure_185(4, nindex.a, 2)
    px._c_closure_186(i64([7, 9], layout), nindex.a, 2, i64([0, 3], layout))
    assert list(nindex.values) == [SENTINEL, SENTINEL, 7, 0, 0, 9, SENTINEL, SENTINEL]
    px._c_closure_185(0, None, 2)
    px._c_closure_186(None, None, 2, None)


@pytest.mark.parametrize("layout", LAYOUTS)
def test_block_copy(px, layout):
    nindex = Out(6, np.int64, layout)
    px._c_closure_183(i64([-1, 2 ** 62, 3], layout), nindex.a, 3)
    assert list(nindex.values) == [SENTINEL] * 3 + [-1, 2 ** 62, 3]
    px._c_closure_183(None, None, 3)


@pytest.mark.parametrize("layout", LAYOUTS)
def test_dense_into_sparse_list(px, layout):
    nativeidxs, sparsity = Out(9, np.int64, layout), Out(7, np.int64, layout)
    px._c_closure_182(nativeidxs.a, 5, sparsity.a, 3, i64([4, 6, 8], layout))
    assert list(sparsity.values) == [SENTINEL] * 3 + [0, 1, 2] + [SENTINEL]
    assert list(nativeidxs.values) == [SENTINEL] * 5 + [4, 6, 8] + [SENTINEL]
    px._c_closure_182(None, 5, None, 3, None)


@pytest.mark.parametrize("entry", [191, 196, 197])
@pytest.mark.parametrize("layout", LAYOUTS)
def test_widening_keeps_sign(px, entry, layout):
    values = [-3, 0, 2 ** 31 - 1, -(2 ** 31), 17]
    r = Out(6, np.int64, layout)
    getattr(px, "_c_closure_%d" % entry)(i32(values, layout), r.a)
    assert list(r.values) == values + [SENTINEL]
    getattr(px, "_c_closure_%d" % entry)(None, None)


# ---- positions past 2^31 ------------------------------------------------------------
# The targets are lazily committed arrays of 2^32 + 8 entries: each case checks
# the positions written and the positions their low 32 bits name.

BIG_VALUES = [2 ** 40, -(2 ** 40), ~(2 ** 33), 2 ** 31, -5]


def written_as(target, writes):
    """True when target holds writes[p] at every position p, and 0 at the low-32-bit
    position of each p that is not itself written."""
    shadows = {low32(p) for p in writes if 0 <= low32(p) < len(target)} - set(writes)
    return all(target[p] == v for p, v in writes.items()) and all(target[q] == 0 for q in shadows)


SCATTER_KEYS = [
    (0, [5, 2 ** 32 + 5, 2 ** 32 + 7]),
    (0, [2 ** 31 - 1, 2 ** 31, 2 ** 31 + 1, 2 ** 32]),
    (-3, [5, 2 ** 32 + 8]),
    (2 ** 31 - 1, [0, 1, 2 ** 31]),
    (-2 ** 31, [2 ** 31 + 3, 2 ** 32 + 2 ** 31 + 3]),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("off,keys", SCATTER_KEYS)
def test_scatter_keys_beyond_int32(px, layout, off, keys):
    values = BIG_VALUES[:len(keys)]
    writes = {off + k: v for k, v in zip(keys, values)}
    nindex = lazy(2 ** 32 + 8, np.int64, layout)
    px._c_closure_186(i64(values, layout), nindex, off, i64(keys, layout))
    assert written_as(nindex, writes)
    if off != 0:
        return
    for entry in (188, 189, 190):
        idxs = lazy(2 ** 32 + 8, np.int64, layout)
        getattr(px, "_c_closure_%d" % entry)(idxs, i64(values, layout), i64(keys, layout))
        assert written_as(idxs, writes), entry
    for entry in (162, 163):
        spread = lazy(2 ** 32 + 8, np.float64, layout)
        res = [0.5 + k for k in range(len(keys))]
        getattr(px, "_c_closure_%d" % entry)(i64(values, layout), arr(res, np.float64, layout), i64(keys, layout),
                                             spread)
        assert written_as(spread, dict(zip(keys, res))), entry


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("off", [2 ** 31 - 1, 2 ** 31 - 3])
def test_block_offsets_beyond_int32(px, layout, off):
    # an int32 offset plus a position within the block passes 2^31
    values = BIG_VALUES[:3]
    nindex = lazy(2 ** 31 + 4, np.int64, layout)
    px._c_closure_183(i64(values, layout), nindex, off)
    assert written_as(nindex, {off + i: v for i, v in enumerate(values)})
    for i in range(3):
        nindex[off + i] = -1
    px._c_closure_185(3, nindex, off)
    assert all(nindex[off + i] == 0 for i in range(3))
    nativeidxs, sparsity = lazy(2 ** 31 + 4, np.int64, layout), lazy(2 ** 31 + 4, np.int64, layout)
    for i in range(3):
        sparsity[off + i] = -1
    px._c_closure_182(nativeidxs, off, sparsity, off, i64(values, layout))
    assert written_as(nativeidxs, {off + i: v for i, v in enumerate(values)})
    assert [sparsity[off + i] for i in range(3)] == [0, 1, 2]
