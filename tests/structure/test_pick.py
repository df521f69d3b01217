"""Picking elements by position and by linear-index lookup."""
import numpy as np
import pytest

from support.arrays import i32, i64, strided
from support.records import Record, Term
from support.structure import (LAYOUTS, Stacks, all_nidx, blank, call, model_lookup, model_pick, operand_args,
                               rand_rec, reserve, result_args, segments, values, wide_record)


def run_positional(px, st, rec, idxs, term_pos=0, code_pos=0):
    p = st.put(rec)
    ops, arr = operand_args(p), st.arrays()
    rnca, rnnz = call(px, 395, ops, arr, idxs=idxs, rncodeatom=0, rnnz=0)
    q = reserve(st.r, (len(idxs),), len(idxs), rnnz, rnca, False)
    pos = call(px, 396, ops, result_args(q), arr, idxs=idxs, code_pos=code_pos, term_pos=term_pos)
    return q, (rnca, rnnz), pos


def run_lookup(px, st, rec, keys):
    p = st.put(rec)
    ops, arr = operand_args(p), st.arrays()
    xpos = st.x.alloc("i32", len(keys))
    rnca, rnnz = call(px, 397, ops, arr, idxs=keys, rncodeatom=0, rnnz=0, xpos_base=xpos)
    positions = [int(v) for v in st.x.i32[xpos:xpos + len(keys)]]
    q = reserve(st.r, (len(keys),), len(keys), rnnz, rnca, False)
    pos = call(px, 398, ops, result_args(q), arr, idxs=keys, code_pos=0, term_pos=0, xpos_base=xpos)
    return q, (rnca, rnnz), pos, positions


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("code", [False, True])
def test_positional_pick_matches_numpy(px, layout, code):
    rng = np.random.default_rng(1 + code)
    rec = rand_rec(rng, (3, 4), code=code)
    idxs = rng.integers(0, rec.nelem, size=9)
    st = Stacks(layout)
    q, (rnca, rnnz), (code_pos, term_pos) = run_positional(px, st, rec, i64(idxs, "l" if layout == "l" else "q"))
    got = st.r.get(q)
    assert got == model_pick(rec, idxs)
    assert (code_pos, term_pos) == (rnca, rnnz)
    params = rng.normal(size=4)
    index = all_nidx(rec)
    want = values(rec, params, index).reshape(-1, len(index))[idxs]
    np.testing.assert_allclose(values(got, params, index), want)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


def test_positional_pick_repeats_and_order(px):
    # (2, 0, 2): copies of elements 2, 0 and 2, each with its own atoms
    rec = Record((3,), [[Term(1, 1.0, [(2, 1.0)])], [Term(2, 2.0, [(2, 2.0)]), Term(3, 3.0, [(2, 3.0)])],
                        [Term(4, 4.0, [(1, 0.0), (2, 5.0), (5, 0.0)])]])
    st = Stacks()
    q, counts, pos = run_positional(px, st, rec, i64([2, 0, 2]))
    assert counts == (7, 3) and pos == (7, 3)
    assert st.r.get(q).elems == [rec.elems[2], rec.elems[0], rec.elems[2]]


def test_positional_pick_in_two_pieces(px):
    # Totals chain over two count calls; the second fill starts from the
    # positions the first returned, its element numbers from 0 again.
    rng = np.random.default_rng(5)
    rec = rand_rec(rng, (6,), code=True, maxterms=2)
    st = Stacks()
    p = st.put(rec)
    ops, arr = operand_args(p), st.arrays()
    a, b = i64([5, 1]), i64([0, 3, 3])
    t1 = call(px, 395, ops, arr, idxs=a, rncodeatom=0, rnnz=0)
    t2 = call(px, 395, ops, arr, idxs=b, rncodeatom=t1[0], rnnz=t1[1])
    q = reserve(st.r, (5,), 5, t2[1], t2[0], False)
    res = result_args(q)
    pos = call(px, 396, ops, res, arr, idxs=a, code_pos=0, term_pos=0)
    assert pos == t1
    res["rptr_base"] = q.ptr_base + 2
    assert call(px, 396, ops, res, arr, idxs=b, code_pos=pos[0], term_pos=pos[1]) == t2
    assert st.r.get(q) == model_pick(rec, [5, 1, 0, 3, 3])


def test_pick_without_code_leaves_code_alone(px):
    rng = np.random.default_rng(2)
    rec = rand_rec(rng, (5,), code=False)
    st = Stacks()
    q, (rnca, _), (code_pos, _) = run_positional(px, st, rec, i64([4, 4, 0]), code_pos=17)
    assert rnca == 0 and code_pos == 17
    assert st.r.untouched_outside(segments(q))


@pytest.mark.parametrize("idxs", [None, i64([])])
def test_empty_index_list_touches_nothing(px, idxs):
    assert call(px, 395, blank(395), idxs=idxs, rncodeatom=11, rnnz=13, ncodeatom=5) == (11, 13)
    assert call(px, 396, blank(396), idxs=idxs, code_pos=9, term_pos=4, ncodeatom=5) == (9, 4)
    assert call(px, 397, blank(397), idxs=idxs, rncodeatom=3, rnnz=4, nelem=2) == (3, 4)
    assert call(px, 398, blank(398), idxs=idxs, code_pos=6, term_pos=8) == (6, 8)


@pytest.mark.parametrize("keys, positions", [
    ((8, 5, 12), (1, -1, 2)),
    ((3,), (0,)),               # the first stored element is found
    ((2, 13, 3, 12), (-1, -1, 0, 2)),
])
def test_lookup_positions(px, keys, positions):
    rec = Record((16,), [[Term(1, 1.0)], [Term(2, 2.0), Term(3, 3.0)], [Term(4, 4.0)]], [3, 8, 12])
    st = Stacks()
    q, (_, rnnz), (_, term_pos), got_pos = run_lookup(px, st, rec, i64(keys))
    assert tuple(got_pos) == positions
    assert rnnz == term_pos
    assert st.r.get(q) == model_lookup(rec, keys)


@pytest.mark.parametrize("nstored", [1, 2, 3, 7, 8])
def test_lookup_finds_every_stored_element(px, nstored):
    rng = np.random.default_rng(nstored)
    sp = sorted(rng.choice(40, size=nstored, replace=False).tolist())
    rec = Record((40,), [[Term(k, float(k))] for k in range(nstored)], sp)
    keys = sp + [k for k in range(40) if k not in sp][:5]
    st = Stacks()
    q, _, _, positions = run_lookup(px, st, rec, i64(keys))
    assert positions == list(range(nstored)) + [-1] * min(5, 40 - nstored)
    assert st.r.get(q) == model_lookup(rec, keys)


@pytest.mark.parametrize("layout", LAYOUTS)
def test_lookup_pick_random_with_code(px, layout):
    rng = np.random.default_rng(11)
    rec = rand_rec(rng, (5, 6), sparse=True, code=True)
    keys = rng.integers(0, 30, size=12)
    st = Stacks(layout)
    q, (rnca, rnnz), pos, _ = run_lookup(px, st, rec, strided(i64(keys)))
    assert pos == (rnca, rnnz)
    got = st.r.get(q)
    assert got == model_lookup(rec, keys)
    params = rng.normal(size=4)
    index = all_nidx(rec)
    want = values(rec, params, index).reshape(-1, len(index))[keys]
    np.testing.assert_allclose(values(got, params, index), want)
    assert st.w_unchanged()


def test_lookup_in_empty_operand_misses_without_reading(px):
    # nelem = 0 with the w-stack and its sparsity pattern absent
    xi = i32([99, 99])
    assert call(px, 397, blank(397), idxs=i64([0, 7]), xi32=xi) == (0, 0)
    assert xi.tolist() == [-1, -1]
    ri = i32([0, -5, -5])
    assert call(px, 398, blank(398), idxs=i64([0, 7]), ri32=ri, xi32=xi) == (0, 0)
    assert ri.tolist() == [0, 0, 0]


def test_lookup_keys_beyond_int32(px):
    # keys that agree in their low 32 bits stay apart
    big = 2 ** 32
    rec = Record((4, 2 ** 31 - 1), [[Term(1, 1.0)], [Term(2, 2.0)], [Term(3, 3.0)]], [5, 2 ** 31 + 5, big + 5])
    keys = [big + 5, 5, 2 ** 31 + 5, 2 ** 31 - 1, big + 4]
    st = Stacks("l")
    q, _, _, positions = run_lookup(px, st, rec, i64(keys[::-1])[::-1])  # read through a negative stride
    assert positions == [2, 0, 1, -1, -1]
    assert st.r.get(q) == model_lookup(rec, keys)


def test_reversed_index_view(px):
    rec = Record((4,), [[Term(k, float(k))] for k in range(4)])
    st = Stacks()
    idxs = i64([0, 1, 3, 2])[::-1]  # negative element stride
    q, _, _ = run_positional(px, st, rec, idxs)
    assert [e[0].nidx for e in st.r.get(q).elems] == [2, 3, 1, 0]


# ---------------------------------------------------------------------------
# Keys past 2^31: large shapes, tiny arrays, wide native indexes
# ---------------------------------------------------------------------------

LOOKUP_KEYS = [  # stored linear indexes of a (2^21, 2^21) operand, keys looked up
    ([5, 2 ** 31 - 1, 2 ** 31, 2 ** 32 + 5],
     [2 ** 32 + 5, 5, 2 ** 31, 2 ** 31 - 1, 2 ** 32 + 4, 2 ** 31 + 1, 2 ** 32]),
    ([2 ** 40], [2 ** 40, 0, 2 ** 40 + 1, 2 ** 40 - 1]),
    ([1, 2 ** 32 + 1, 2 ** 33 + 1, 2 ** 42 - 1], [2 ** 33 + 1, 2 ** 32 + 1, 1, 2 ** 32, 2 ** 42 - 1, 2 ** 33]),
]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("sp, keys", LOOKUP_KEYS)
def test_lookup_pick_keys_beyond_int32(px, layout, sp, keys):
    rec = wide_record((2 ** 21, 2 ** 21), sp, code=True)
    st = Stacks(layout)
    idxs = i64(keys, st.fmt)
    q, counts, pos, positions = run_lookup(px, st, rec, strided(idxs) if layout == "strided" else idxs)
    assert positions == [sp.index(k) if k in sp else -1 for k in keys]
    assert pos == counts
    assert st.r.get(q) == model_lookup(rec, keys)
    assert st.r.untouched_outside(segments(q))


@pytest.mark.parametrize("layout", LAYOUTS)
def test_positional_pick_keeps_wide_native_indexes(px, layout):
    rec = wide_record((7,), None, code=True)
    st = Stacks(layout)
    idxs = [6, 0, 3, 3, 5]
    q, counts, pos = run_positional(px, st, rec, i64(idxs, st.fmt))
    assert pos == counts
    assert st.r.get(q) == model_pick(rec, idxs)
