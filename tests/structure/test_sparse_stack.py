"""Sparse stacking along an inner axis: offsets, keys, key sort and sorted fill."""
import numpy as np
import pytest

from support.arrays import i32, i64
from support.records import OP_CONST, Record, Term
from support.structure import (Stacks, all_nidx, assert_sparse_result, call, keys_at, model_stack, rand_rec,
                               run_stack, segments, stacked_key, stacked_shape, strictly_increasing, values,
                               wide_record)


@pytest.mark.parametrize("d1s, first, want", [
    ([2, 3, 1], 0, [0, 2, 5]),
    ([2, 3, 1], 4, [4, 6, 9]),
    ([4], 7, [7]),
])
def test_offset_pass(px, d1s, first, want):
    offset = i32([first] + [-1] * (len(d1s) - 1))
    call(px, 418, d1s=i32(d1s), n=len(d1s), offset=offset)
    assert offset.tolist() == want


def test_offset_pass_writes_nothing_below_two(px):
    offset = i32([-1, -1])
    call(px, 418, d1s=i32([3, 3]), n=1, offset=offset)
    assert offset.tolist() == [-1, -1]


def interleave_records():
    a = Record((2, 1), [[Term(1, 1.0)], [Term(2, 2.0)]])
    b = Record((2, 2), [[Term(3, 3.0)], [Term(4, 4.0)]], [0, 3])
    return a, b


def test_interleaving_example(px):
    st = Stacks()
    q, info = run_stack(px, st, list(interleave_records()), 1)
    assert info["fill"] == 429
    assert info["keys"] == [0, 3, 1, 5]
    got = st.r.get(q)
    assert got.sp == [0, 1, 3, 5] and [e[0].nidx for e in got.elems] == [1, 3, 2, 4]


@pytest.mark.parametrize("rnd, swapped", [(2, False), (3, True)])
def test_key_sort_parity(px, rnd, swapped):
    # an even number of axes ends in the area the sort started with
    shape = [2] * rnd
    keys = [3, 0, 2, 1] if rnd == 2 else [7, 0, 5, 2]
    st = Stacks()
    x = st.x
    sb = st.r.alloc("i32", rnd)
    st.r.i32[sb:sb + rnd] = shape
    xkey = x.alloc("i64", len(keys))
    x.i64[xkey:xkey + len(keys)] = keys
    a, b, xptr = x.alloc("i32", len(keys)), x.alloc("i32", len(keys)), x.alloc("i32", 3)
    got = call(px, 428, st.arrays(), xperm_base=a, rnd=rnd, rnelem=len(keys), rshape_base=sb, xperm2_base=b,
               xkey_base=xkey, xptr_base=xptr)
    assert got == ((b, a) if swapped else (a, b))
    assert x.i32[got[0]:got[0] + len(keys)].tolist() == list(np.argsort(keys))


def test_key_sort_without_elements_swaps_and_clears(px):
    st = Stacks()
    sb = st.r.alloc("i32", 3)
    st.r.i32[sb:sb + 3] = [2, 4, 3]
    xptr = st.x.alloc("i32", 5)
    got = call(px, 428, st.arrays(), xperm_base=10, rnd=3, rnelem=0, rshape_base=sb, xperm2_base=20,
               xkey_base=0, xptr_base=xptr)
    assert got == (20, 10)
    assert st.x.i32[xptr:xptr + 5].tolist() == [0] * 5
    assert st.x.untouched_outside({"i32": [(xptr, 5)]})


def test_key_sort_orders_random_keys(px):
    rng = np.random.default_rng(4)
    shape = [3, 5, 2, 4]
    keys = rng.choice(int(np.prod(shape)), size=40, replace=False)
    st = Stacks()
    sb = st.r.alloc("i32", 4)
    st.r.i32[sb:sb + 4] = shape
    xkey = st.x.alloc("i64", 40)
    st.x.i64[xkey:xkey + 40] = keys
    a, b, xptr = st.x.alloc("i32", 40), st.x.alloc("i32", 40), st.x.alloc("i32", 6)
    got = call(px, 428, st.arrays(), xperm_base=a, rnd=4, rnelem=40, rshape_base=sb, xperm2_base=b,
               xkey_base=xkey, xptr_base=xptr)
    assert st.x.i32[got[0]:got[0] + 40].tolist() == np.argsort(keys).tolist()


def test_empty_operand_keeps_its_slices(px):
    a = Record((2, 2), [[Term(1, 1.0)], [Term(2, 2.0)]], [1, 2])
    empty = Record((2, 3), [], [])
    c = Record((2, 1), [[Term(3, 3.0)], [Term(4, 4.0)]])
    st = Stacks()
    q, info = run_stack(px, st, [a, empty, c], 1)
    got = st.r.get(q)
    # rows of 6: a at columns 0-1, the empty operand at 2-4, c at 5
    assert got.sp == [1, 5, 6, 11] and [e[0].nidx for e in got.elems] == [1, 3, 2, 4]


def test_last_axis_keys(px):
    # d2 = 1: a = lin / d1s[k], b = lin mod d1s[k]
    a = Record((3, 2), [[Term(k, 1.0)] for k in range(3)], [0, 3, 5])
    b = Record((3, 1), [[Term(9, 1.0)] for _ in range(3)])
    st = Stacks()
    q, info = run_stack(px, st, [a, b], 1)
    assert info["keys"] == [0, 4, 7, 2, 5, 8]


def test_sorted_fill_fillers_and_codeptr0(px):
    # hascode decides the filler atoms; rncodeatom decides codeptr[0]
    a, b = interleave_records()
    b.elems[1][0].code = None
    a = Record(a.shape, [[Term(1, 1.0, [(2, 5.0)])], [Term(2, 2.0, [(2, 6.0)])]])
    st = Stacks()
    q, info = run_stack(px, st, [a, b], 1)
    assert info["count"] == (True, 4, 4, 4)
    got = st.r.get(q)
    assert [t.code for e in got.elems for t in e] == [[(2, 5.0)], [(OP_CONST, 0.0)], [(2, 6.0)],
                                                      [(OP_CONST, 0.0)]]


def test_sorted_fill_without_elements(px):
    ri = i32([-1, -1])
    call(px, 429, dict.fromkeys(("cconst", "code", "codeptr", "cof_base", "ncodeatom", "nidxs_base",
                                 "ptr_base", "rf64", "ri64", "wf64", "wi32", "wi64", "xi32", "xi64")),
         {n: 0 for n in ("xperm_base", "rcconst_base", "rcode_base", "rcof_base", "rnidxs_base", "rptr_base",
                         "rsp_base", "xop_base", "xel_base", "xkey_base", "rnelem")},
         ri32=ri, hascode=1, rncodeatom=1, rcodeptr_base=1)
    assert ri.tolist() == [0, 0]


@pytest.mark.parametrize("seed", range(4))
def test_random_interleaving(px, seed):
    rng = np.random.default_rng(seed)
    shapes = [(2, 1 + int(rng.integers(0, 3)), 3) for _ in range(3)]
    recs = [rand_rec(rng, s, sparse=bool(rng.integers(0, 2)) or k == 1, code=bool(rng.integers(0, 2)))
            for k, s in enumerate(shapes)]
    st = Stacks("strided" if seed % 2 else "l")
    q, info = run_stack(px, st, recs, 1)
    got = st.r.get(q)
    assert got == model_stack(recs, 1, got.shape)
    assert strictly_increasing(got.sp)
    params = rng.normal(size=4)
    index = all_nidx(*recs)
    want = np.concatenate([values(r, params, index) for r in recs], axis=1)
    np.testing.assert_allclose(values(got, params, index), want)
    assert st.r.untouched_outside(segments(q))


def test_keys_beyond_int32(px):
    d = 2 ** 30 - 1
    st = Stacks()
    spb = st.w.alloc("i64", 2)
    st.w.i64[spb:spb + 2] = [3, d + 3]
    x = st.x
    xkey, xop, xel = x.alloc("i64", 2), x.alloc("i32", 2), x.alloc("i32", 2)
    call(px, 427, st.arrays(), d1s=i32([d, d]), d2=1, hassp=i32([0, 1]), n=2, nelem=i32([0, 2]),
         offset=i32([0, d]), rd1=2 * d, sp_base=i32([0, spb]), xop_base=xop, xel_base=xel, xkey_base=xkey)
    assert x.i64[xkey:xkey + 2].tolist() == [d + 3, 2 * d + d + 3]
    assert x.i32[xop:xop + 2].tolist() == [1, 1] and x.i32[xel:xel + 2].tolist() == [0, 1]


def test_key_pass_reads_nothing_of_operands_without_elements(px):
    # only nelem is read: d1s, hassp, offset and sp_base may be None
    xi = i32([-1] * 4)
    call(px, 427, d1s=None, d2=1, hassp=None, n=3, nelem=i32([0, 0, 0]), offset=None, rd1=0, sp_base=None,
         xop_base=0, xel_base=1, xkey_base=0, wi64=None, xi32=xi, xi64=None)
    assert xi.tolist() == [-1] * 4


def test_key_sort_runs_a_pass_on_every_axis(px):
    # unlike the transposed-order sort, an axis of extent 1 is not skipped:
    # three passes here, so the order ends in the other area
    keys = [5, 0, 3, 1]  # shape (1, 3, 2)
    st = Stacks()
    x = st.x
    sb = st.r.alloc("i32", 3)
    st.r.i32[sb:sb + 3] = [1, 3, 2]
    xkey = x.alloc("i64", len(keys))
    x.i64[xkey:xkey + len(keys)] = keys
    a, b, xptr = x.alloc("i32", len(keys)), x.alloc("i32", len(keys)), x.alloc("i32", 4)
    got = call(px, 428, st.arrays(), xperm_base=a, rnd=3, rnelem=len(keys), rshape_base=sb, xperm2_base=b,
               xkey_base=xkey, xptr_base=xptr)
    assert got == (b, a)
    assert x.i32[b:b + len(keys)].tolist() == [1, 3, 2, 0]


# ---------------------------------------------------------------------------
# Keys past 2^31: large shapes, tiny arrays, wide native indexes
# ---------------------------------------------------------------------------

# The key sort needs a bucket slot per position on an axis, so every extent
# stays moderate while the result's size passes 2^31.
INNER_KEYS = [  # stacking axis, operands: (shape, stored coordinates, code)
    (1, [((2 ** 11, 2 ** 10, 2 ** 11), [(0, 0, 5), (1, 3, 0), (2 ** 11 - 1, 2 ** 10 - 1, 2 ** 11 - 1)], True),
         ((2 ** 11, 2 ** 10, 2 ** 11), [(0, 0, 5), (2 ** 10, 7, 1), (2 ** 11 - 1, 0, 0)], False)]),
    (1, [((256, 100, 256, 256), [(0, 99, 255, 255), (128, 0, 0, 1), (255, 99, 3, 7)], False),
         ((256, 0, 256, 256), [], False),
         ((256, 156, 256, 256), [(0, 0, 0, 0), (128, 0, 0, 0), (255, 155, 255, 255)], True)]),
    (2, [((3, 2 ** 16, 2 ** 15), [(0, 0, 1), (2, 2 ** 16 - 1, 2 ** 15 - 1)], True),
         ((3, 2 ** 16, 2 ** 15), [(1, 5, 0), (2, 2 ** 16 - 1, 0)], True)]),
]


@pytest.mark.parametrize("layout", ["plain", "strided", "l"])
@pytest.mark.parametrize("axis, operands", INNER_KEYS)
def test_inner_axis_keys_beyond_int32(px, layout, axis, operands):
    recs = [wide_record(shape, keys_at(shape, stored), code) for shape, stored, code in operands]
    rshape = stacked_shape([r.shape for r in recs], axis)
    st = Stacks(layout, size=max(4096, max(rshape) + 64))
    q, info = run_stack(px, st, recs, axis)
    assert info["fill"] == 429
    assert_sparse_result(st, q, model_stack(recs, axis, rshape))


KEY_PASS_KEYS = [  # d2, operands: (extent on the stacking axis, stored linear indexes or the count of a dense one)
    # a dense (2, 1, 2) operand beside a sparse (2, 2^30, 2) one: the dense
    # elements of outer index 1 land past 2^31
    (2, [(1, 4), (2 ** 30, [1, 2 ** 31 - 1, 2 ** 31, 2 ** 32 - 1])]),
    # (2^31 - 1, 2) after an empty operand: outer index times rd1 passes 2^31
    (1, [(1, []), (2, [0, 3, 2 ** 32 - 4, 2 ** 32 - 3])]),
    # (2^10, 3, 2^20) and (2^10, 5, 2^20)
    (2 ** 20, [(3, [5, 3 * 2 ** 20 + 7, 3 * 2 ** 30 - 1]), (5, [2 ** 20, 5 * 2 ** 30 - 1])]),
]


@pytest.mark.parametrize("layout", ["plain", "strided", "l"])
@pytest.mark.parametrize("d2, operands", KEY_PASS_KEYS)
def test_key_pass_beyond_int32(px, layout, d2, operands):
    st = Stacks(layout)
    d1s = [v for v, _ in operands]
    offset = [sum(d1s[:k]) for k in range(len(d1s))]
    lins, sp_base, hassp = [], [], []
    for k, (_, stored) in enumerate(operands):
        sparse = isinstance(stored, list)
        lin = stored if sparse else list(range(stored))
        sp_base.append(st.w.alloc("i64", len(lin)) if sparse else 0)
        if sparse:
            st.w.i64[sp_base[k]:sp_base[k] + len(lin)] = lin
        hassp.append(int(sparse))
        lins += [(k, j, x) for j, x in enumerate(lin)]
    n, x = len(lins), st.x
    xkey, xop, xel = x.alloc("i64", n), x.alloc("i32", n), x.alloc("i32", n)
    call(px, 427, st.arrays(), d1s=i32(d1s), d2=d2, hassp=i32(hassp), n=len(operands),
         nelem=i32([len(stored) if isinstance(stored, list) else stored for _, stored in operands]),
         offset=i32(offset), rd1=sum(d1s), sp_base=i32(sp_base), xop_base=xop, xel_base=xel, xkey_base=xkey)
    assert x.i64[xkey:xkey + n].tolist() == [stacked_key(lin, d2, d1s[k], sum(d1s), offset[k])
                                             for k, _, lin in lins]
    assert x.i32[xop:xop + n].tolist() == [k for k, _, _ in lins]
    assert x.i32[xel:xel + n].tolist() == [j for _, j, _ in lins]


def test_key_sort_of_keys_beyond_int32(px):
    # keys of a (256, 256, 256, 256, 256) result, some agreeing in their low 32 bits, sort apart
    keys = [2 ** 32 + 5, 5, 2 ** 40 - 1, 2 ** 32, 2 ** 31, 2 ** 31 - 1, 2 ** 33 + 2 ** 31, 2 ** 24 + 5]
    st = Stacks("strided")
    sb = st.r.alloc("i32", 5)
    st.r.i32[sb:sb + 5] = [256] * 5
    xkey = st.x.alloc("i64", len(keys))
    st.x.i64[xkey:xkey + len(keys)] = keys
    a, b, xptr = st.x.alloc("i32", len(keys)), st.x.alloc("i32", len(keys)), st.x.alloc("i32", 257)
    got = call(px, 428, st.arrays(), xperm_base=a, rnd=5, rnelem=len(keys), rshape_base=sb, xperm2_base=b,
               xkey_base=xkey, xptr_base=xptr)
    assert got == (b, a)
    assert st.x.i32[b:b + len(keys)].tolist() == sorted(range(len(keys)), key=keys.__getitem__)
