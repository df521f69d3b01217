"""Term sorting, duplicate merging, the form tests and the whole-record copy."""
import math

import numpy as np
import pytest

from support.param_products import (Bench, assert_records_equal, call, flat, int_params, operand, reserve, result,
                                    segments, snapshot, unchanged, variables)
from support.records import (OP_CONST, OP_PARAM, OP_SUM, SENT_I32, Placed, Record, Term, random_record)

LAYOUTS = [dict(step=1, fmt="q"), dict(step=2, fmt="q"), dict(step=1, fmt="l")]
BIG = 2**61  # extreme native indexes whose difference still fits int64


def keyed_record(key_lists):
    """A dense one-axis record whose element k holds terms with the native indexes key_lists[k]."""
    return Record((len(key_lists),), [[Term(int(v), float(t + 1)) for t, v in enumerate(ks)] for ks in key_lists])


def random_keys(rng, nelem=12):
    """Elements of 0 to 40 terms, some with narrow key ranges (counting), some wide (merging)."""
    out = []
    for _ in range(nelem):
        n = int(rng.choice([0, 1, 2, 3, 5, 8, 17, 40]))
        kind = rng.integers(0, 3)
        if kind == 0:
            ks = rng.integers(-3, 3, size=n)              # range below the count: counting sort
        elif kind == 1:
            ks = rng.integers(-1000, 1000, size=n)        # wide range: merge sort
        else:
            ks = rng.choice([-BIG, -5, 0, 7, BIG], size=n)  # extreme native indexes
        out.append([int(v) for v in ks])
    return out


def want_perm(rec, pe):
    """Per element, the term numbers ordered by ascending key, ties by term number."""
    perm, t = [], 0
    for el in rec.elems:
        keys = np.array([x.nidx for x in el], dtype=np.int64)
        perm += [t + int(k) for k in np.argsort(keys, kind="stable")]
        t += len(el)
    return perm


def sort_on_x(px, bench, pe, m):
    xperm = bench.x.alloc("i32", pe.nnz)
    xscr = bench.x.alloc("i32", 2 * m)
    call(px, 378, bench, operand(pe), xperm_base=xperm, xscr_base=xscr)
    return xperm, xscr


# ---------------------------------------------------------------------------
# Largest term count and the two sorts
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("acc, counts, want", [
    (0, [2, 0, 5, 1], 5),
    (9, [2, 0, 5, 1], 9),
    (-4, [], -4),
    (0, [0, 0], 0),
])
def test_largest_term_count(px, acc, counts, want):
    bench = Bench()
    pe = bench.w.put(keyed_record([[1] * c for c in counts]))
    assert call(px, 377, bench, operand(pe), acc=acc) == want
    if not counts:
        assert call(px, 377, None, operand(pe), acc=acc, wi32=None) == want


@pytest.mark.parametrize("layout", LAYOUTS)
def test_sort_on_x_stack(px, layout):
    rng = np.random.default_rng([layout["step"], 378])
    for _ in range(5):
        rec = keyed_record(random_keys(rng))
        bench = Bench(**layout)
        pe = bench.w.put(rec)
        m = call(px, 377, bench, operand(pe), acc=0)
        snap = snapshot(bench, "w")
        xperm, xscr = sort_on_x(px, bench, pe, m)
        assert unchanged(bench, snap)
        assert list(bench.x.i32[xperm:xperm + pe.nnz]) == want_perm(rec, pe)
        assert bench.x.untouched_outside({"i32": [(xperm, pe.nnz), (xscr, 2 * m)]})


@pytest.mark.parametrize("keys, perm, scratch_used", [
    ([7, 5, 6, 5], [1, 3, 2, 0], 4),       # range 2 below the count 4: counting sort, r + 2 slots
    ([-3, 100, 2], [0, 2, 1], 6),          # range 103: merge sort over both areas
    ([4, 4], [0, 1], 0),                   # two terms need no scratch
    ([9, 3], [1, 0], 0),
    ([5], [0], 0),
])
def test_sort_worked_examples(px, keys, perm, scratch_used):
    rec = keyed_record([[0], keys])  # a first element shifts the term numbers by one
    bench = Bench()
    pe = bench.w.put(rec)
    xperm, xscr = sort_on_x(px, bench, pe, len(keys))
    assert list(bench.x.i32[xperm:xperm + pe.nnz]) == [0] + [1 + p for p in perm]
    assert bench.x.untouched_outside({"i32": [(xperm, pe.nnz), (xscr, scratch_used)]})


@pytest.mark.parametrize("layout", LAYOUTS)
def test_sort_on_w_stack_matches(px, layout):
    rng = np.random.default_rng([layout["step"], 379])
    for _ in range(5):
        rec = keyed_record(random_keys(rng))
        bench = Bench(**layout)
        pe = bench.w.put(rec)
        perm = bench.w.alloc("i32", pe.nnz + 2)
        perm2 = bench.w.alloc("i32", pe.nnz)
        before = bench.w.i32.copy()
        # Two extra slots past the record's terms get the identity too.
        call(px, 379, bench, operand(pe), nnz=pe.nnz + 2, perm_base=perm, perm2_base=perm2)
        assert list(bench.w.i32[perm:perm + pe.nnz + 2]) == want_perm(rec, pe) + [pe.nnz, pe.nnz + 1]
        mask = np.ones(len(before), dtype=bool)
        mask[perm:perm + pe.nnz + 2] = mask[perm2:perm2 + pe.nnz] = False
        assert np.array_equal(bench.w.i32[mask], before[mask])


def test_sort_with_nothing_to_do(px):
    none = dict(wi32=None, wi64=None, xi32=None)
    call(px, 378, None, dict(nelem=0, nidxs_base=0, xperm_base=0, ptr_base=0, xscr_base=0), none)
    call(px, 379, None, dict(nelem=0, nidxs_base=0, nnz=0, perm_base=0, perm2_base=0, ptr_base=0), none)


# ---------------------------------------------------------------------------
# Form tests
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("keys, flag, want", [
    ([[1, 2, 5], [0], [-3, 4]], 1, True),
    ([[1, 1]], 1, False),                  # equal keys are not strictly increasing
    ([[2, 1]], 1, False),
    ([[-BIG, BIG]], 1, True),             # signed comparison
    ([[BIG, -BIG]], 1, False),
    ([[1], [], [7]], 1, True),             # no element with two terms
    ([[1], [], [7]], 0, False),            # the flag is never restored
    ([[1, 2]], 0, False),
    ([[5, 2**32 + 5]], 1, True),          # keys beyond int32: equal low 32 bits, ...
    ([[2**32 + 5, 6]], 1, False),         # ... low 32 bits in order where the keys are not
    ([[2**31 - 1, 2**31, 2**32 + 5]], 1, True),
    ([[-2**31 - 1, -2**31]], 1, True),
    ([[2**32 + 5, 2**32 + 5]], 1, False),
    ([list(range(2**40, 2**40 + 70 * 2**32, 2**32))], 1, True),   # 70 keys sharing their low 32 bits
])
def test_sortedness(px, keys, flag, want):
    bench = Bench()
    pe = bench.w.put(keyed_record(keys))
    assert call(px, 380, bench, operand(pe), flag=flag) is want


def coded(cof, code):
    return Term(1, cof, code)


@pytest.mark.parametrize("terms, want", [
    ([Term(1, 2.0), Term(2, -1.0)], True),
    ([Term(1, 2.0), Term(2, 0.0)], False),
    ([Term(1, -0.0)], False),              # -0.0 counts as zero
    ([Term(1, math.nan)], True),           # NaN counts as non-zero
    # With code, the flag falls only at cof 0.0 with the lone atom (op_const, c != 0).
    ([coded(0.0, [(OP_CONST, 2.5)])], False),
    ([coded(0.0, [(OP_CONST, math.nan)])], False),
    ([coded(0.0, [(OP_CONST, 0.0)])], True),
    ([coded(0.0, [(OP_PARAM, 2.0)])], True),
    ([coded(0.0, [(OP_CONST, 2.5), (OP_CONST, 1.0)])], True),
    ([coded(1.0, [(OP_CONST, 2.5)])], True),
    ([coded(math.nan, [(OP_CONST, 2.5)])], True),
    ([coded(3.0, [(OP_CONST, 0.0)]), coded(0.0, [(OP_CONST, -1.0)])], False),
])
def test_coefficient_test(px, terms, want):
    bench = Bench()
    pe = bench.w.put(Record((1,), [terms]))
    assert call(px, 381, bench, operand(pe), flag=1) is want
    # A cleared flag comes back false without anything being read.
    assert call(px, 381, None, operand(pe), flag=0, wf64=None, wi32=None) is False


def test_coefficient_test_with_code_and_empty_program(px):
    # cof 0.0 and an empty program (codeptr[t] = codeptr[t+1]) leaves the flag standing.
    bench = Bench()
    pe = bench.w.put(Record((1,), [[coded(0.0, []), coded(2.0, [(OP_CONST, 1.0)])]]))
    assert call(px, 381, bench, operand(pe), flag=1) is True


# ---------------------------------------------------------------------------
# Whole-record copy
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("code", [False, True])
def test_whole_record_copy(px, layout, sparse, code):
    rng = np.random.default_rng([layout["step"], sparse, code, 382])
    rec = random_record(rng, (3, 4), sparse=sparse, code=code)
    bench = Bench(**layout)
    pe = bench.w.put(rec)
    res = reserve(bench.r, (SENT_I32,) * 2, pe.nelem, pe.nnz, pe.ncodeatom, sparse=sparse, preset=False)
    bench.r.i32[res.shape_base:res.shape_base + 2] = SENT_I32
    call(px, 382, bench, operand(pe), result(res))
    got = bench.r.get(Placed(**dict(res.__dict__, ncodeatom=pe.ncodeatom, hassp=pe.hassp)))
    assert got == rec
    written = segments(res) if code else dict(segments(res), i32=[(res.shape_base, 2), (res.ptr_base, pe.nelem + 1)],
                                              f64=[(res.cof_base, pe.nnz)])
    assert bench.r.untouched_outside(written)


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("code", [False, True])
def test_whole_record_copy_keys_beyond_int32(px, layout, code):
    """Native and linear indexes past 2^31 are copied whole (2^32 + 5 is not the 5 of its low 32 bits)."""
    prog = [(OP_PARAM, 1.0)] if code else None
    nidxs = [2**40, -(2**40), ~(2**33), 2**32 + 5, 2**31, -(2**31) - 1]
    rec = Record((2**20, 2**20, 4), [[Term(nidxs[2 * k], 1.0, prog), Term(nidxs[2 * k + 1], 2.0, prog)]
                                     for k in range(3)], sp=[5, 2**32 + 5, 2**40])
    bench = Bench(**layout)
    pe = bench.w.put(rec)
    res = reserve(bench.r, (SENT_I32,) * 3, pe.nelem, pe.nnz, pe.ncodeatom, preset=False)
    call(px, 382, bench, operand(pe), result(res))
    assert bench.r.get(Placed(**dict(res.__dict__, ncodeatom=pe.ncodeatom, hassp=1))) == rec


def test_copy_of_empty_record(px):
    bench = Bench()
    pe = bench.w.put(Record((0,), []))
    res = reserve(bench.r, (0,), 0, 0, 0, sparse=False, preset=False)
    bench.r.i32[res.shape_base] = SENT_I32
    call(px, 382, bench, operand(pe), result(res), rf64=None, ri64=None, wf64=None, wi64=None)
    assert bench.r.i32[res.shape_base] == 0 and bench.r.i32[res.ptr_base] == 0
    assert bench.r.untouched_outside({"i32": [(res.shape_base, 1), (res.ptr_base, 1)]})


# ---------------------------------------------------------------------------
# Normalisation: sort, merge count, merge fill
# ---------------------------------------------------------------------------

def normalised(rec):
    """Runs of equal native indexes merged: cofs summed in term order, programs joined with (op_sum, n)."""
    hascode = rec.ncodeatom > 0
    elems = []
    for el in rec.elems:
        order = sorted(range(len(el)), key=lambda t: el[t].nidx)
        runs = {}
        for t in order:
            runs.setdefault(el[t].nidx, []).append(el[t])
        terms = []
        for key, members in runs.items():
            cof = 0.0
            for m in members:
                cof += m.cof
            if hascode:
                code = [a for m in members for a in m.code]
                if len(members) >= 2:
                    code.append((OP_SUM, float(len(members))))
                terms.append(Term(key, cof, code))
            elif any(m.cof != 0.0 for m in members):
                terms.append(Term(key, cof))
        elems.append(terms)
    return Record(rec.shape, elems, rec.sp)


def normalise(px, bench, rec):
    """The whole chain: largest count, sort, merge count, reservation, merge fill, shape and sp copied."""
    pe = bench.w.put(rec)
    ops = operand(pe)
    m = call(px, 377, bench, ops, acc=0)
    xperm, _ = sort_on_x(px, bench, pe, m)
    natoms, nnz = call(px, 383, bench, ops, xperm_base=xperm, rncodeatom=pe.ncodeatom, rnnz=0)
    res = reserve(bench.r, rec.shape, pe.nelem, nnz, natoms, sparse=bool(rec.hassp), preset=False)
    if rec.hassp:
        bench.r.i64[res.sp_base:res.sp_base + pe.nelem] = rec.sp
    snap = snapshot(bench)
    out = call(px, 386, bench, ops, result(res), xperm_base=xperm, code_pos=0, term_pos=0, rncodeatom=natoms)
    assert unchanged(bench, snap)
    assert out == (natoms if pe.ncodeatom > 0 else 0, nnz)
    return res, (natoms, nnz)


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("code", [False, True])
def test_normalisation_against_model(px, layout, sparse, code):
    rng = np.random.default_rng([layout["step"], sparse, code, 386])
    params = int_params(rng)
    for _ in range(4):
        rec = random_record(rng, (3, 5), sparse=sparse, code=code, maxterms=6, nvars=4, nparams=len(params))
        bench = Bench(**layout)
        res, counts = normalise(px, bench, rec)
        got = bench.r.get(res)
        assert_records_equal(got, normalised(rec))
        written = segments(res) if rec.ncodeatom else dict(segments(res), i32=[(res.shape_base, 2),
                                                                             (res.ptr_base, res.nelem + 1)])
        assert bench.r.untouched_outside(written)
        # Normal form, and the same values as before.
        pg = bench.r.get(res)
        assert all(all(a.nidx < b.nidx for a, b in zip(el, el[1:])) for el in pg.elems)
        idx = variables(rec)
        np.testing.assert_array_equal(flat(got, idx, params, rec.shape), flat(rec, idx, params))


@pytest.mark.parametrize("cofs, want", [
    ([1.0, -1.0], [0.0]),                  # cancelling coefficients are kept
    ([0.0, -0.0], []),                     # an all-zero run is dropped
    ([0.0, math.nan], ["nan"]),
    ([2.0, 0.0, 3.0], [5.0]),
])
def test_merge_without_code(px, cofs, want):
    rec = Record((2,), [[Term(4, c) for c in cofs], []])
    bench = Bench()
    res, (natoms, nnz) = normalise(px, bench, rec)
    got = bench.r.get(res)
    assert nnz == len(want) and natoms == 0
    assert [str(t.cof) if math.isnan(t.cof) else t.cof for t in got.elems[0]] == want
    assert got.elems[1] == []
    assert list(bench.r.i32[res.ptr_base:res.ptr_base + 3]) == [0, len(want), len(want)]


@pytest.mark.parametrize("layout", LAYOUTS, ids=["unit-stride", "strided", "fmt-l"])
@pytest.mark.parametrize("d", [5, 2**32])
@pytest.mark.parametrize("b", [2**31, -2**31 - 7, 2**40])
def test_merge_without_code_beyond_int32(px, layout, b, d):
    """Run keys outside int32, through the unit-stride passes (contiguous stacks) and the strided ones: the
    runs of b and b + d merge, also where d = 2^32 makes the keys equal in their low 32 bits."""
    rec = Record((1,), [[Term(b + d, 1.0), Term(b, 1.0), Term(b + d, 2.0), Term(b, 0.5)]])
    bench = Bench(**layout)
    res, counts = normalise(px, bench, rec)
    assert counts == (0, 2)
    assert bench.r.get(res).elems == [[Term(b, 1.5), Term(b + d, 3.0)]]
    assert list(bench.r.i32[res.ptr_base:res.ptr_base + 2]) == [0, 2]


@pytest.mark.parametrize("layout", LAYOUTS, ids=["unit-stride", "strided", "fmt-l"])
@pytest.mark.parametrize("d", [5, 2**32])
@pytest.mark.parametrize("b", [2**31, -2**31 - 7, 2**40])
def test_merge_with_code_beyond_int32(px, layout, b, d):
    """The runs of b and b + d with code: two merged terms, their programs joined behind (op_sum, 2), also where
    the keys are equal in their low 32 bits."""
    a, c = [(OP_PARAM, 1.0)], [(OP_CONST, 2.0)]
    rec = Record((1,), [[Term(b + d, 1.0, a), Term(b, 1.0, c), Term(b + d, 2.0, c), Term(b, 0.5, a)]])
    bench = Bench(**layout)
    res, counts = normalise(px, bench, rec)
    assert counts == (rec.ncodeatom + 2, 2)
    merged = [Term(b, 1.5, c + a + [(OP_SUM, 2.0)]), Term(b + d, 3.0, a + c + [(OP_SUM, 2.0)])]
    assert bench.r.get(res).elems == [merged]


def test_merge_with_code(px):
    a, b, c = [(OP_PARAM, 1.0)], [(OP_CONST, 2.0), (OP_PARAM, 0.0)], [(OP_CONST, -1.0)]
    rec = Record((2,), [[Term(5, 1.0, a), Term(2, 0.0, c), Term(5, 2.0, b), Term(5, 0.5, c)],
                        [Term(3, 0.0, [(OP_CONST, 0.0)])]])
    bench = Bench()
    pe = bench.w.put(rec)
    xperm, _ = sort_on_x(px, bench, pe, 4)
    # Unseeded, the count adds one op_sum atom per run of two or more.
    assert call(px, 383, bench, operand(pe), xperm_base=xperm, rncodeatom=0, rnnz=0) == (1, 3)
    bench = Bench()
    res, (natoms, nnz) = normalise(px, bench, rec)
    assert (natoms, nnz) == (rec.ncodeatom + 1, 3)
    got = bench.r.get(res)
    assert got.elems[0][0] == Term(2, 0.0, c)
    assert got.elems[0][1] == Term(5, 3.5, a + b + c + [(OP_SUM, 3.0)])
    assert got.elems[1] == [Term(3, 0.0, [(OP_CONST, 0.0)])]


@pytest.mark.parametrize("code", [False, True])
def test_merge_fill_from_running_positions(px, code):
    """The fill writes terms and atoms from the positions it is given, but pointer
    entry 0 and the entries after each element by element number: ptr[0] is set to
    0 and ptr[e+1] to the running term position, whatever came before."""
    atoms = [(OP_PARAM, 1.0)] if code else None
    rec = Record((2,), [[Term(3, 1.0, atoms), Term(3, 2.0, atoms)],
                        [Term(5, 0.0, [(OP_CONST, 0.0)] if code else None)]])
    bench = Bench()
    pe = bench.w.put(rec)
    xperm, _ = sort_on_x(px, bench, pe, 2)
    res = reserve(bench.r, (2,), 2, 6, 9, sparse=False, preset=False)
    out = call(px, 386, bench, operand(pe), result(res), xperm_base=xperm, code_pos=4, term_pos=2,
               rncodeatom=1 if code else 0)
    r = bench.r
    if code:
        # Both elements kept (a record with code keeps every run); the pair merges with (op_sum, 2).
        assert out == (8, 4)
        assert list(r.i32[res.ptr_base:res.ptr_base + 3]) == [0, 3, 4]
        assert list(r.i64[res.nidxs_base + 2:res.nidxs_base + 4]) == [3, 5]
        assert list(r.f64[res.cof_base + 2:res.cof_base + 4]) == [3.0, 0.0]
        assert r.i32[res.codeptr_base] == 0
        assert list(r.i32[res.codeptr_base + 3:res.codeptr_base + 5]) == [7, 8]
        assert list(r.i32[res.code_base + 4:res.code_base + 8]) == [OP_PARAM, OP_PARAM, OP_SUM, OP_CONST]
        assert list(r.f64[res.cconst_base + 4:res.cconst_base + 8]) == [1.0, 1.0, 2.0, 0.0]
        written = {"i32": [(res.shape_base, 1), (res.ptr_base, 3), (res.codeptr_base, 1), (res.codeptr_base + 3, 2),
                           (res.code_base + 4, 4)],
                   "i64": [(res.nidxs_base + 2, 2)], "f64": [(res.cof_base + 2, 2), (res.cconst_base + 4, 4)]}
    else:
        # The all-zero run of element 1 is dropped: its pointer repeats element 0's.
        assert out == (4, 3)
        assert list(r.i32[res.ptr_base:res.ptr_base + 3]) == [0, 3, 3]
        assert r.i64[res.nidxs_base + 2] == 3 and r.f64[res.cof_base + 2] == 3.0
        written = {"i32": [(res.shape_base, 1), (res.ptr_base, 3)], "i64": [(res.nidxs_base + 2, 1)], "f64": [(res.cof_base + 2, 1)]}
    assert r.untouched_outside(written)


# ---------------------------------------------------------------------------
# Sort and merge over element sizes around the sort's block, buffer and chunk
# sizes, with keys that take every path
# ---------------------------------------------------------------------------

SIZES = [3, 4, 5, 7, 8, 9, 10, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 255, 256, 257, 300, 511, 512,
         513, 769, 1030]
PACK = 2**54  # key ranges below this sort as packed values, wider ones by plain merging
RANK = 2**25  # key ranges below this sort elements of up to 32 terms by ranking alone
INT64_MAX = 2**63 - 1


def sized_keys(rng, kind, n):
    if kind == "wide":
        return rng.integers(-10**6, 10**6, n)
    if kind == "duplicates":                      # wide range, every key about three times
        return rng.choice(rng.integers(-10**9, 10**9, max(2, n // 3)), n)
    if kind == "equal":                           # two keys far apart, long runs of equal keys
        return rng.choice([-7 * n, 11 * n], n)
    if kind == "descending":
        return np.arange(n, 0, -1) * 3
    if kind == "narrow":                          # range below the count: counting
        return 50 + rng.integers(0, n - 1, n)
    if kind == "top":                             # keys just below the int64 maximum
        return INT64_MAX - rng.integers(0, 10**12, n)
    if kind == "bottom":                          # keys just above the int64 minimum
        return -INT64_MAX - 1 + rng.integers(0, 10**12, n)
    if kind in LIMITS:                            # a range just below one of the limits, or at it
        span = LIMITS[kind]
        lo = -(span // 3)
        ks = lo + rng.integers(0, span, n)
        ks[rng.integers(0, n)] = lo
        ks[rng.integers(0, n)] = lo + span
        for k in rng.integers(0, n, n // 4):      # duplicates of the extremes too
            ks[k] = ks[rng.integers(0, n)]
        return ks
    if kind == "extreme":                         # range near 2^62
        return rng.choice([-BIG, -5, 0, 7, BIG], n)
    if kind == "low-bits-equal":                  # keys 2^32 apart: equal in their low 32 bits
        return 5 + rng.integers(0, 4, n) + 2**32 * rng.integers(0, 3, n)
    if kind in BEYOND_INT32:                      # keys outside int32, ranges that take every path
        lo, span = BEYOND_INT32[kind]
        return lo + rng.integers(0, n - 1 if span is None else span, n)
    raise ValueError(kind)


LIMITS = {"pack-limit": PACK - 1, "past-pack-limit": PACK, "rank-limit": RANK - 1, "past-rank-limit": RANK}
# Keys beyond the int32 range as (smallest key, span): no span keeps the range below the term count
# (counting), a span of a thousand ranks the small elements, 2^40 packs them; keys 2^32 apart too.
BEYOND_INT32 = {"narrow-across-2^31": (2**31 - 2, None), "narrow-far": (2**40 + 3, None),
                "small-below-int32": (-(2**31) - 500, 1000), "packed-far": (-(2**40), 2**40),
                "low-bits-equal": (5, None)}
KEY_KINDS = ["wide", "duplicates", "equal", "descending", "narrow", "top", "bottom", "pack-limit",
             "past-pack-limit", "rank-limit", "past-rank-limit", "extreme"] + list(BEYOND_INT32)


def sized_record(rng, kind):
    """One element per size (plus an empty one and a one-term one), in shuffled order."""
    sizes = SIZES + [0, 1, 2]
    rng.shuffle(sizes)
    return keyed_record([[int(v) for v in sized_keys(rng, kind, n)] if n >= 3 else
                         [int(v) for v in rng.integers(-9, 9, n)] for n in sizes])


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("kind", KEY_KINDS)
def test_sorts_over_element_sizes(px, layout, kind):
    rng = np.random.default_rng([layout["step"], KEY_KINDS.index(kind), 16])
    rec = sized_record(rng, kind)
    nnz = rec.nnz
    m = max(SIZES)
    bench = Bench(size=3 * nnz + 2 * m + 64, **layout)
    pe = bench.w.put(rec)
    want = want_perm(rec, pe)
    xperm, xscr = sort_on_x(px, bench, pe, m)
    assert list(bench.x.i32[xperm:xperm + nnz]) == want
    assert bench.x.untouched_outside({"i32": [(xperm, nnz), (xscr, 2 * m)]})
    perm = bench.w.alloc("i32", nnz)
    perm2 = bench.w.alloc("i32", nnz)
    before = bench.w.i32.copy()
    call(px, 379, bench, operand(pe), perm_base=perm, perm2_base=perm2)
    assert list(bench.w.i32[perm:perm + nnz]) == want
    mask = np.ones(len(before), dtype=bool)
    mask[perm:perm + nnz] = mask[perm2:perm2 + nnz] = False
    assert np.array_equal(bench.w.i32[mask], before[mask])


def cof_bits(rec):
    return [[np.float64(t.cof).view(np.int64) for t in el] for el in rec.elems]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("code", [False, True])
def test_merge_over_element_sizes(px, layout, code):
    """Runs of every length, all-zero runs (also last in an element and last in the record), equal keys
    across an element boundary: the merged record of the model, cofs bit for bit."""
    rng = np.random.default_rng([layout["step"], code, 386])
    cofs = np.array([0.0, -0.0, 1.0, -1.0, 2.5, 0.125, math.nan])
    elems = []
    for n in SIZES[:20] + [0, 2, 1]:
        pool = rng.integers(-10**6, 10**6, max(1, n // int(rng.choice([1, 2, 5, 20]))))
        keys = rng.choice(pool, n)
        # Some runs whose members all have zero cofs.
        zero_keys = set(int(k) for k in rng.choice(pool, max(1, len(pool) // 3)))
        terms = []
        for k in keys:
            c = float(rng.choice(cofs[:2])) if int(k) in zero_keys else float(rng.choice(cofs))
            program = [(OP_CONST, float(rng.integers(1, 5)))] * int(rng.integers(0, 3)) if code else None
            terms.append(Term(int(k), c, program))
        elems.append(terms)
    # The same key ending one element and starting the next; the record ends with an all-zero run.
    elems.append([Term(5, 1.0, [] if code else None), Term(9, 2.0, [] if code else None)])
    elems.append([Term(9, 3.0, [] if code else None), Term(12, 0.0, [] if code else None),
                  Term(12, -0.0, [] if code else None)])
    rec = Record((len(elems),), elems)
    bench = Bench(size=4 * rec.nnz + 64, **layout)
    res, counts = normalise(px, bench, rec)
    got, want = bench.r.get(res), normalised(rec)
    assert [[t.nidx for t in el] for el in got.elems] == [[t.nidx for t in el] for el in want.elems]
    assert cof_bits(got) == cof_bits(want)
    if code:
        assert [[t.code for t in el] for el in got.elems] == [[t.code for t in el] for el in want.elems]
    written = segments(res) if code else dict(segments(res), i32=[(res.shape_base, 1),
                                                                  (res.ptr_base, res.nelem + 1)])
    assert bench.r.untouched_outside(written)


@pytest.mark.parametrize("layout", LAYOUTS)
def test_sortedness_against_model(px, layout):
    """Elements sorted within, out of order across their boundaries (also boundaries that empty elements share,
    and empty first and last elements); a single pair out of order inside an element makes the test fail."""
    rng = np.random.default_rng([layout["step"], 380])
    for case in range(40):
        keys = []
        for _ in range(int(rng.integers(1, 12))):
            n = int(rng.choice([0, 0, 1, 2, 3, 9]))
            start = int(rng.choice([-BIG, -50, 0, 50, BIG - 100]))
            keys.append(sorted(set(start + int(v) for v in rng.integers(0, 60, n))))
        if case % 2:
            # Break one element: an equal pair or a descent.
            long = [k for k in keys if len(k) >= 2]
            if long:
                el = long[int(rng.integers(0, len(long)))]
                i = int(rng.integers(0, len(el) - 1))
                el[i + 1] = el[i] if rng.integers(0, 2) else el[i] - 1
        want = all(a < b for el in keys for a, b in zip(el, el[1:]))
        bench = Bench(**layout)
        pe = bench.w.put(keyed_record(keys))
        assert call(px, 380, bench, operand(pe), flag=1) is want
        assert call(px, 380, bench, operand(pe), flag=0) is False


@pytest.mark.parametrize("layout", LAYOUTS)
def test_sortedness_over_many_elements(px, layout):
    """Records of some hundred elements, sorted within and mostly descending across elements, with at most one
    pair out of order inside an element, anywhere in the record."""
    rng = np.random.default_rng([layout["step"], 3800])
    for case in range(30):
        keys = []
        for _ in range(int(rng.integers(50, 200))):
            n = int(rng.choice([0, 1, 2, 5, 13, 64, 65]))
            top = int(rng.integers(10**6, 2 * 10**6)) - 1000 * len(keys)
            keys.append(sorted(set(top + int(v) for v in rng.integers(0, 10**5, n))))
        if case % 3:
            long = [k for k in keys if len(k) >= 2]
            el = long[int(rng.integers(0, len(long)))]
            i = int(rng.integers(0, len(el) - 1))
            el[i + 1] = el[i]
        want = all(a < b for el in keys for a, b in zip(el, el[1:]))
        rec = keyed_record(keys)
        bench = Bench(size=rec.nnz + len(keys) + 64, **layout)
        pe = bench.w.put(rec)
        assert call(px, 380, bench, operand(pe), flag=1) is want
