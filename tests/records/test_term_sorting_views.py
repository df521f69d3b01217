"""The normalisation chain (largest term count, x-stack sort, merge count, merge fill) reads its stacks through
plain pointers when every array it touches has unit stride and through the element strides otherwise.  The chain
run on contiguous stacks and on copies of the same stacks in which one array or all of them are strided views
gives the same buffers, bit for bit, and the same returned counts; the gaps of the strided views stay untouched."""
import math

import numpy as np
import pytest

from support.arrays import strided
from support.param_products import Bench, call, operand, reserve, result
from support.records import OP_CONST, OP_PARAM, Record, Term

ARRAYS = ["wi32", "wi64", "wf64", "xi32", "ri32", "ri64", "rf64"]
GAP = {np.dtype(np.int32): -55555, np.dtype(np.int64): -5555555555, np.dtype(np.float64): -5.5e55}
RANK = 2**25  # key ranges below this sort small elements by ranking, wider ones by merging
SIZES = [0, 1, 2, 3, 5, 8, 11, 16, 17, 24, 31, 32, 33, 60, 257]
COFS = [0.0, -0.0, 1.0, -1.0, 2.5, 0.125, math.nan, 1e-300]


def element_keys(rng, n):
    """Keys of one element of n terms: a narrow range (counting), a range just below or at the ranking limit,
    a wide range, or a few keys repeated (long runs)."""
    kind = int(rng.integers(0, 5))
    if kind == 0:
        return rng.integers(-2, max(n - 2, 1), n)
    if kind in (1, 2):
        span = RANK - 1 if kind == 1 else RANK
        ks = -7 + rng.integers(0, span, n)
        if n >= 2:
            ks[:2] = rng.permutation([-7, -7 + span])
        return ks
    if kind == 3:
        return rng.integers(-2**40, 2**40, n)
    return rng.choice(rng.integers(0, 10**6, max(1, n // 4)), n)


def record(rng, code):
    sizes = list(SIZES)
    rng.shuffle(sizes)
    elems = []
    for n in sizes:
        terms = []
        for k in element_keys(rng, n):
            program = None
            if code:
                program = [(int(rng.choice([OP_CONST, OP_PARAM])), float(rng.integers(0, 3)))
                           for _ in range(int(rng.integers(0, 3)))]
            terms.append(Term(int(k), float(rng.choice(COFS)), program))
        elems.append(terms)
    return Record((len(elems),), elems)


def normalise(px, arrays, pe, xperm, xscr, res):
    """The chain on the given arrays; the values every call returns."""
    ops = dict(operand(pe), **arrays)
    m = call(px, 377, None, ops, acc=0)
    call(px, 378, None, ops, xperm_base=xperm, xscr_base=xscr)
    counts = call(px, 383, None, ops, xperm_base=xperm, rncodeatom=pe.ncodeatom, rnnz=0)
    filled = call(px, 386, None, ops, result(res), xperm_base=xperm, code_pos=0, term_pos=0, rncodeatom=counts[0])
    return m, counts, filled


@pytest.mark.parametrize("code", [False, True], ids=["no-code", "code"])
@pytest.mark.parametrize("which", ["all"] + ARRAYS)
def test_contiguous_and_strided_stacks_agree(px, which, code):
    rng = np.random.default_rng([ARRAYS.index(which) + 1 if which in ARRAYS else 0, code, 383])
    rec = record(rng, code)
    bench = Bench(size=2 * rec.nnz + 2 * rec.ncodeatom + 2 * max(SIZES) + 64)
    pe = bench.w.put(rec)
    xperm, xscr = bench.x.alloc("i32", pe.nnz), bench.x.alloc("i32", 2 * max(SIZES))
    res = reserve(bench.r, rec.shape, pe.nelem, pe.nnz, pe.ncodeatom + pe.nnz, sparse=False, preset=False)
    original = {name: bench.array(name) for name in ARRAYS}
    views = [name for name in ARRAYS if which in ("all", name)]

    plain = {name: a.copy() for name, a in original.items()}
    mixed = {name: strided(a, 3, GAP[a.dtype]) if name in views else a.copy() for name, a in original.items()}
    assert all(not mixed[name].flags.c_contiguous for name in views)

    got_plain = normalise(px, plain, pe, xperm, xscr, res)
    got_mixed = normalise(px, mixed, pe, xperm, xscr, res)
    assert got_plain == got_mixed
    assert got_plain[1][1] > 0 and got_plain[2] == (got_plain[1][0] if code else 0, got_plain[1][1])
    for name in ARRAYS:
        assert plain[name].tobytes() == mixed[name].tobytes(), name
    for name in views:
        gaps = np.ones(len(mixed[name].base), dtype=bool)
        gaps[::3] = False
        assert np.all(mixed[name].base[gaps] == GAP[mixed[name].dtype]), name
    # Every stage wrote something to compare: the permutation, the merged terms and, with code, the atoms.
    assert not np.array_equal(plain["xi32"], original["xi32"])
    assert not np.array_equal(plain["ri64"], original["ri64"])
    if code:
        assert not np.array_equal(plain["ri32"][res.code_base:], original["ri32"][res.code_base:])
