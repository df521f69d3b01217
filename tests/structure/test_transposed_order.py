"""Transposed order of a sparse axis pair: transposed keys and the four-pass sort."""
import numpy as np
import pytest

from support.arrays import i32, i64
from support.structure import Stacks, blank, call, coords, linear, pair_block, strides, transposed


def transposed_order(px, st, sp, dim, sortidx=(1, 2, 3, 0), fmt="q"):
    """Keys on the w-stack; returns (sort result, bases, transposed keys, sorted permutation)."""
    x, n = st.x, len(sp)
    spb = st.w.alloc("i64", n)
    st.w.i64[spb:spb + n] = sp
    xsp, a, b = x.alloc("i64", n), x.alloc("i32", n), x.alloc("i32", n)
    xptr = x.alloc("i32", max(dim) + 1)
    stride = i64(strides(dim), fmt)
    call(px, 550, st.arrays(), dim=i32(dim), nelem=n, sp_base=spb, stride=stride, xsp_base=xsp)
    call(px, 548, st.arrays(), xperm_base=a, nelem=n)
    got = call(px, 549, st.arrays(), xperm_base=a, dim=i32(dim), nelem=n, sortidx=i32(sortidx), sp_base=spb,
               stride=stride, xperm2_base=b, xptr_base=xptr)
    return got, (a, b), x.i64[xsp:xsp + n].tolist(), x.i32[got[0]:got[0] + n].tolist()


def test_pair_of_two(px):
    got, bases, tkeys, perm = transposed_order(px, Stacks(), [1, 2], (1, 2, 1, 2, 1))
    assert tkeys == [2, 1] and perm == [1, 0]
    assert got == bases  # two passes run: back in the first area


def test_odd_number_of_passes(px):
    # outer 3, middle 1: passes on axes 1, 3 and 0
    got, bases, _, _ = transposed_order(px, Stacks(), [0, 5, 9], (3, 2, 1, 2, 1))
    assert got == bases[::-1]


@pytest.mark.parametrize("layout", ["plain", "strided", "l"])
@pytest.mark.parametrize("shape, a, b", [((4, 4), 0, 1), ((2, 3, 5, 3, 2), 1, 3), ((3, 2, 2), 1, 2),
                                         ((3, 1, 3), 0, 2)])
def test_sorted_by_transposed_key(px, layout, shape, a, b):
    rng = np.random.default_rng(sum(shape))
    size = int(np.prod(shape))
    sp = sorted(rng.choice(size, size=size // 2, replace=False).tolist())
    dim = pair_block(shape, a, b)
    st = Stacks(layout)
    _, _, tkeys, perm = transposed_order(px, st, sp, dim, fmt="l" if layout == "l" else "q")
    assert tkeys == [transposed(k, shape, a, b) for k in sp]
    assert perm == sorted(range(len(sp)), key=lambda e: tkeys[e])


def test_diagonal_keeps_its_key(px):
    _, _, tkeys, _ = transposed_order(px, Stacks(), [0, 4, 8], (1, 3, 1, 3, 1))
    assert tkeys == [0, 4, 8]


def test_passes_clear_their_own_slots(px):
    # outer 2, n 4, inner 3: the slots of each pass are cleared up to its extent
    st = Stacks()
    xptr = st.x.alloc("i32", 6)
    st.x.i32[xptr:xptr + 6] = 77
    dim = (2, 4, 1, 4, 3)
    got = call(px, 549, st.arrays(), xperm_base=10, dim=i32(dim), nelem=0, sortidx=i32([4, 0, 2, 4]), sp_base=0,
               stride=i64(strides(dim)), xperm2_base=20, xptr_base=xptr)
    # passes on 4 (g=3), 0 (g=2), 2 skipped, 4 (g=3): three swaps
    assert got == (20, 10)
    assert st.x.i32[xptr:xptr + 6].tolist() == [0, 0, 0, 0, 77, 77]


def test_stable_passes(px):
    # elements equal on every sorted axis keep their input order
    dim = (1, 2, 1, 2, 3)
    sp = [0, 1, 2, 6, 7]
    _, _, tkeys, perm = transposed_order(px, Stacks(), sp, dim)
    assert perm == sorted(range(5), key=lambda e: (tkeys[e], e))


def test_nothing_stored(px):
    call(px, 550, blank(550, "dim", "stride"), nelem=0)
    call(px, 548, blank(548), nelem=0)


# ---------------------------------------------------------------------------
# Keys past 2^31: large shapes, tiny arrays
# ---------------------------------------------------------------------------

TRANSPOSED_KEYS = [  # shape, pair axes, stored coordinates
    # keys 5 and 2^32 + 5 agree in their low 32 bits, and so do their transposes
    ((2, 2 ** 16, 2 ** 16), 1, 2, [(0, 0, 5), (0, 2 ** 16 - 1, 3), (1, 0, 5), (1, 5, 0), (1, 7, 7)]),
    ((2 ** 16, 3, 2 ** 16), 0, 2, [(0, 2, 2 ** 16 - 1), (1, 0, 5), (5, 0, 1), (2 ** 16 - 1, 2, 0)]),
    ((3, 2 ** 12, 2 ** 8, 2 ** 12, 3), 1, 3,
     [(0, 0, 0, 2 ** 12 - 1, 0), (0, 9, 255, 3, 2), (2, 2 ** 12 - 1, 1, 0, 1), (2, 2 ** 12 - 1, 255, 2 ** 12 - 1, 2)]),
    ((46341, 46341), 0, 1, [(0, 46340), (46339, 46340), (46340, 0), (46340, 46340)]),
]


@pytest.mark.parametrize("layout", ["plain", "strided", "l"])
@pytest.mark.parametrize("shape, a, b, stored", TRANSPOSED_KEYS)
def test_keys_beyond_int32(px, layout, shape, a, b, stored):
    sp = sorted(linear(c, shape) for c in stored)
    dim = pair_block(shape, a, b)
    st = Stacks(layout, size=max(4096, max(dim) + 64))
    _, _, tkeys, perm = transposed_order(px, st, sp, dim, fmt=st.fmt)
    assert tkeys == [transposed(k, shape, a, b) for k in sp]
    assert perm == sorted(range(len(sp)), key=tkeys.__getitem__)
