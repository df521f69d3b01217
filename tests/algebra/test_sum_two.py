"""alpha*A + beta*B of two records: paired by position, dense with sparse, both sparse."""
import math

import numpy as np
import pytest

from support.algebra import WIDE_SHAPE, all_nidx, call, dense_tensor, model_sum_two, prefixed, rule, weighted_atoms
from support.arrays import i64
from support.records import OP_CONST, OP_MUL, SENT_F64, SENT_I32, Record, Term, keyed_record
from support.structure import LAYOUTS, Stacks, rand_rec, reserve, result_args, segments

CODE_SIDES = [(False, False), (True, False), (False, True), (True, True)]


def operand(rng, shape, sparse, code, density=0.6):
    """A random record; with code, some terms get an empty program."""
    rec = rand_rec(rng, shape, sparse=sparse, code=code, density=density)
    if code:
        for e in rec.elems:
            for t in e[::3]:
                t.code = []
    return rec


def result_atoms(a, b, rhascode):
    return sum(weighted_atoms(x, *rule("operand", x.ncodeatom > 0, rhascode)) for x in (a, b))


def place(st, a, b, nelem, rhascode, sparse, preset=True):
    pa, pb = st.w.put(a), st.put(b)
    q = reserve(st.r, a.shape, nelem, a.nnz + b.nnz, result_atoms(a, b, rhascode), sparse, preset=preset,
                write_shape=True)
    return pa, pb, q


def sources(st, pa, pb, q, alpha, beta, rhascode):
    return [prefixed(pa, "a"), prefixed(pb, "b"), result_args(q), st.arrays(),
            dict(alpha=alpha, beta=beta, rhascode=rhascode)]


def check_values(got, a, b, alpha, beta, rng):
    params = rng.normal(size=4)
    index = all_nidx(a, b)
    want = alpha * dense_tensor(a, index, params) + beta * dense_tensor(b, index, params)
    np.testing.assert_allclose(dense_tensor(got, index, params), want, atol=1e-12)


def rhascode_for(a, b, extra):
    return int(a.ncodeatom > 0 or b.ncodeatom > 0 or extra)


# ---------------------------------------------------------------------------
# elements paired by position
# ---------------------------------------------------------------------------

def run_paired(px, st, a, b, alpha, beta, rhascode):
    pa, pb, q = place(st, a, b, a.nelem, rhascode, False)
    got = call(px, 489, *sources(st, pa, pb, q, alpha, beta, rhascode), code_pos=0, term_pos=0, n=a.nelem)
    return q, got


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("acode, bcode", CODE_SIDES)
@pytest.mark.parametrize("extra", [0, 1])
def test_paired_against_numpy(px, layout, acode, bcode, extra):
    rng = np.random.default_rng(10 * acode + 20 * bcode + extra)
    a, b = operand(rng, (3, 4), False, acode), operand(rng, (3, 4), False, bcode)
    rhascode = rhascode_for(a, b, extra)
    st = Stacks(layout)
    alpha, beta = 1.5, -2.0
    q, got = run_paired(px, st, a, b, alpha, beta, rhascode)
    assert got == (q.ncodeatom, a.nnz + b.nnz)
    rec = st.r.get(q)
    assert rec == model_sum_two(a, b, alpha, beta, rhascode)
    check_values(rec, a, b, alpha, beta, rng)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


def test_paired_atoms_and_fillers(px):
    # A with code, B without: A's terms get their atoms and the suffix, B's one filler each
    a = Record((2,), [[Term(1, 2.0, [(OP_CONST, 3.0)]), Term(2, 1.0, [])], []])
    b = Record((2,), [[Term(1, 4.0)], [Term(3, 5.0), Term(4, 6.0)]])
    st = Stacks()
    q, got = run_paired(px, st, a, b, 0.5, 2.0, 1)
    assert got == (1 + 2 * 2 + 3, 5)
    rec = st.r.get(q)
    assert [[(t.nidx, t.cof) for t in e] for e in rec.elems] == [[(1, 1.0), (2, 0.5), (1, 8.0)],
                                                                 [(3, 10.0), (4, 12.0)]]
    assert [t.code for t in rec.elems[0]] == [[(OP_CONST, 3.0), (OP_CONST, 0.5), (OP_MUL, SENT_F64)],
                                              [(OP_CONST, 0.5), (OP_MUL, SENT_F64)], [(OP_CONST, 0.0)]]
    assert [t.code for t in rec.elems[1]] == [[(OP_CONST, 0.0)], [(OP_CONST, 0.0)]]


def test_paired_without_code_touches_no_code_slot(px):
    rng = np.random.default_rng(3)
    a, b = operand(rng, (5,), False, False), operand(rng, (5,), False, False)
    st = Stacks()
    q, got = run_paired(px, st, a, b, 1.0, 1.0, 0)
    assert got == (0, a.nnz + b.nnz)
    assert st.r.untouched_outside(segments(q))  # q has no code segments


@pytest.mark.parametrize("weight", [0.0, -0.0])
def test_zero_weight_keeps_terms(px, weight):
    a = Record((1,), [[Term(1, 3.0, [(OP_CONST, 1.0)]), Term(2, -3.0, [(OP_CONST, 1.0)])]])
    b = Record((1,), [[Term(5, 7.0)]])
    st = Stacks()
    q, _ = run_paired(px, st, a, b, weight, weight, 1)
    rec = st.r.get(q)
    assert [t.nidx for t in rec.elems[0]] == [1, 2, 5]
    cofs = [t.cof for t in rec.elems[0]]
    assert cofs == [0.0, 0.0, 0.0]
    assert [math.copysign(1, c) for c in cofs] == [math.copysign(1, weight * x) for x in (3.0, -3.0, 7.0)]
    assert rec.elems[0][0].code[-2:] == [(OP_CONST, weight), (OP_MUL, SENT_F64)]
    assert math.copysign(1, rec.elems[0][0].code[-2][1]) == math.copysign(1, weight)


def test_paired_empty_touches_nothing(px):
    assert call(px, 489, {n: 0 for n in ("acconst_base", "bcconst_base", "acode_base", "bcode_base",
                                         "acodeptr_base", "bcodeptr_base", "acof_base", "bcof_base",
                                         "anidxs_base", "bnidxs_base", "aptr_base", "bptr_base", "rcconst_base",
                                         "rcode_base", "rcodeptr_base", "rcof_base", "rnidxs_base", "rptr_base")},
                code_pos=17, term_pos=23, alpha=1.0, beta=1.0, ahascode=1, bhascode=1, rhascode=1, n=0,
                rf64=None, ri32=None, ri64=None, wf64=None, wi32=None, wi64=None) == (17, 23)


def test_paired_split_in_two_calls(px):
    rng = np.random.default_rng(5)
    a, b = operand(rng, (7,), False, True), operand(rng, (7,), False, False)
    whole = Stacks()
    q, _ = run_paired(px, whole, a, b, 2.0, 3.0, 1)
    st = Stacks()
    pa, pb, q2 = place(st, a, b, a.nelem, 1, False)
    src = sources(st, pa, pb, q2, 2.0, 3.0, 1)
    cpos, tpos = call(px, 489, *src, code_pos=0, term_pos=0, n=3)
    got = call(px, 489, *src, code_pos=cpos, term_pos=tpos, n=4, aptr_base=pa.ptr_base + 3,
               bptr_base=pb.ptr_base + 3, rptr_base=q2.ptr_base + 3)
    assert got == (q.ncodeatom, q.nnz)
    assert st.r.get(q2) == whole.r.get(q)


# ---------------------------------------------------------------------------
# A dense, B sparse
# ---------------------------------------------------------------------------

def run_dense_sparse(px, st, a, b, alpha, beta, rhascode, nelem):
    pa, pb, q = place(st, a, b, nelem, rhascode, False)
    got = call(px, 491, *sources(st, pa, pb, q, alpha, beta, rhascode), code_pos=0, term_pos=0, elem_pos=0,
               apos=0, bpos=0)
    return pa, pb, q, got


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("acode, bcode", CODE_SIDES)
def test_dense_sparse_against_numpy(px, layout, acode, bcode):
    rng = np.random.default_rng(30 + 10 * acode + 20 * bcode)
    a, b = operand(rng, (4, 3), False, acode), operand(rng, (4, 3), True, bcode)
    rhascode = rhascode_for(a, b, 0)
    st = Stacks(layout)
    pa, pb, q, got = run_dense_sparse(px, st, a, b, -1.0, 2.5, rhascode, a.nelem)
    assert got == (q.ncodeatom, a.nelem, a.nelem, b.nelem, a.nnz + b.nnz)
    rec = st.r.get(q)
    assert rec == model_sum_two(a, b, -1.0, 2.5, rhascode)
    check_values(rec, a, b, -1.0, 2.5, rng)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


def test_dense_sparse_key_beyond_dense_operand(px):
    # a B key at or above anelem gives a B-only element after A's last one
    a = Record((3,), [[Term(1, 1.0)], [], [Term(2, 2.0)]])
    b = Record((3,), [[Term(7, 1.0)], [Term(8, 1.0)]], [1, 5])
    st = Stacks()
    pa, pb, q, got = run_dense_sparse(px, st, a, b, 1.0, 10.0, 0, 4)
    assert got == (0, 4, 3, 2, 4)
    rec = st.r.get(q)
    assert [[(t.nidx, t.cof) for t in e] for e in rec.elems] == [[(1, 1.0)], [(7, 10.0)], [(2, 2.0)], [(8, 10.0)]]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("bkeys", [
    [1, 2 ** 32 + 2],          # 2^32 + 2 shares its low 32 bits with A's position 2: a B-only element after A
    [2 ** 31],                 # negative in 32 bits: still after A, not before position 0
    [3, 2 ** 32 - 1, 2 ** 40],  # -1 in 32 bits
])
@pytest.mark.parametrize("acode, bcode", [(False, False), (False, True)])
def test_dense_sparse_keys_beyond_int32(px, layout, bkeys, acode, bcode):
    # A's positions 0..3 are widened to 64 bits before they meet B's keys.
    a, b = keyed_record((4,), None, acode), keyed_record(WIDE_SHAPE, bkeys, bcode)
    rhascode = rhascode_for(a, b, 0)
    nelem = len(set(range(4)) | set(bkeys))
    st = Stacks(layout)
    pa, pb, q, got = run_dense_sparse(px, st, a, b, 0.5, -3.0, rhascode, nelem)
    assert got == (q.ncodeatom, nelem, 4, len(bkeys), a.nnz + b.nnz)
    assert st.r.get(q) == model_sum_two(a, b, 0.5, -3.0, rhascode)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


def test_dense_sparse_split_in_two_calls(px):
    rng = np.random.default_rng(8)
    a, b = operand(rng, (9,), False, False), operand(rng, (9,), True, True)
    whole = Stacks()
    _, _, q, _ = run_dense_sparse(px, whole, a, b, 2.0, 0.5, 1, a.nelem)
    st = Stacks()
    pa, pb, q2 = place(st, a, b, a.nelem, 1, False)
    src = sources(st, pa, pb, q2, 2.0, 0.5, 1)
    b1 = sum(1 for k in b.sp if k < 4)
    first = call(px, 491, *src, code_pos=0, term_pos=0, elem_pos=0, apos=0, bpos=0, anelem=4, bnelem=b1)
    assert first[1:4] == (4, 4, b1)
    cpos, epos, apos, bpos, tpos = first
    got = call(px, 491, *src, code_pos=cpos, term_pos=tpos, elem_pos=epos, apos=apos, bpos=bpos)
    assert got == (q.ncodeatom, a.nelem, a.nelem, b.nelem, q.nnz)
    assert st.r.get(q2) == whole.r.get(q)


def test_dense_sparse_nothing_to_visit(px):
    got = call(px, 491, {n: 0 for n in ("acconst_base", "bcconst_base", "acode_base", "bcode_base",
                                        "acodeptr_base", "bcodeptr_base", "acof_base", "bcof_base",
                                        "anidxs_base", "bnidxs_base", "aptr_base", "bptr_base", "rcconst_base",
                                        "rcode_base", "rcodeptr_base", "rcof_base", "rnidxs_base", "rptr_base",
                                        "bsp_base")},
               code_pos=4, term_pos=5, elem_pos=6, apos=3, bpos=2, anelem=3, bnelem=2, alpha=1.0, beta=1.0,
               ahascode=0, bhascode=0, rhascode=0, rf64=None, ri32=None, ri64=None, wf64=None, wi32=None,
               wi64=None)
    assert got == (4, 6, 3, 2, 5)


# ---------------------------------------------------------------------------
# both sparse
# ---------------------------------------------------------------------------

def run_sparse(px, st, a, b, alpha, beta, rhascode, preset=False):
    pa, pb = st.w.put(a), st.put(b)
    n = call(px, 493, dict(anelem=a.nelem, bnelem=b.nelem, acc=0, asp_base=pa.sp_base, bsp_base=pb.sp_base,
                           wi64=st.w.i64))
    q = reserve(st.r, a.shape, n, a.nnz + b.nnz, result_atoms(a, b, rhascode), True, preset=preset)
    assert call(px, 495, *sources(st, pa, pb, q, alpha, beta, rhascode), asp_base=pa.sp_base,
                bsp_base=pb.sp_base, anelem=a.nelem, bnelem=b.nelem) is None
    return q, n


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("acode, bcode", CODE_SIDES)
@pytest.mark.parametrize("density", [0.3, 0.8])
def test_sparse_against_numpy(px, layout, acode, bcode, density):
    rng = np.random.default_rng(int(100 * density) + 10 * acode + 20 * bcode)
    a, b = operand(rng, (3, 5), True, acode, density), operand(rng, (3, 5), True, bcode, density)
    rhascode = rhascode_for(a, b, 0)
    st = Stacks(layout)
    q, n = run_sparse(px, st, a, b, 3.0, -0.5, rhascode)
    assert n == len(np.union1d(a.sp, b.sp))
    rec = st.r.get(q)
    assert rec.sp == [int(k) for k in np.union1d(a.sp, b.sp)]
    assert rec == model_sum_two(a, b, 3.0, -0.5, rhascode)
    check_values(rec, a, b, 3.0, -0.5, rng)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


def test_sparse_equal_keys(px):
    a = Record((6,), [[Term(1, 1.0)], [Term(2, 2.0)]], [0, 2])
    b = Record((6,), [[Term(3, 3.0)], [Term(4, 4.0)]], [2, 5])
    st = Stacks()
    q, n = run_sparse(px, st, a, b, 1.0, 1.0, 0)
    assert n == 3
    rec = st.r.get(q)
    assert rec.sp == [0, 2, 5]
    assert [[t.nidx for t in e] for e in rec.elems] == [[1], [2, 3], [4]]


K1, K5 = 2 ** 32 + 1, 2 ** 32 + 5


@pytest.mark.parametrize("akeys, bkeys", [
    ([K1], [K5]),          # one from each side, the second from B's tail
    ([K5], [K1]),          # the second from A's tail
    ([K1, K5], []),        # A alone
    ([], [K1, K5]),        # B alone
    ([K1], [K1, K5]),      # a shared key, then B's tail
])
def test_sparse_keys_beyond_32_bits(px, akeys, bkeys):
    # result keys are written in 64 bits from the merge and from both tails
    a = Record((2 ** 17, 2 ** 16), [[Term(1, 1.0)] for _ in akeys], akeys)
    b = Record((2 ** 17, 2 ** 16), [[Term(2, 1.0)] for _ in bkeys], bkeys)
    st = Stacks()
    q, n = run_sparse(px, st, a, b, 1.0, 1.0, 0)
    assert n == 2
    assert st.r.get(q).sp == [4294967297, 4294967301]


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("akeys, bkeys", [
    ([5], [2 ** 32 + 5]),                              # equal low 32 bits: two elements, not one
    ([2 ** 32 + 5], [5, 2 ** 31]),                     # A's only key after both of B's
    ([2 ** 31 - 1, 2 ** 31], [2 ** 31, 2 ** 32 - 1]),  # a shared key past 2^31, then -1 in 32 bits
    ([0, 2 ** 40], [2 ** 33 + 1, 2 ** 40]),
])
@pytest.mark.parametrize("acode, bcode", [(False, False), (True, False)])
def test_sparse_key_union_beyond_int32(px, layout, akeys, bkeys, acode, bcode):
    # the count and the fill merge the keys in 64 bits and write the union as the result's sp
    a, b = keyed_record(WIDE_SHAPE, akeys, acode), keyed_record(WIDE_SHAPE, bkeys, bcode)
    rhascode = rhascode_for(a, b, 0)
    st = Stacks(layout)
    q, n = run_sparse(px, st, a, b, 1.5, -2.0, rhascode)
    assert n == len(set(akeys) | set(bkeys))
    rec = st.r.get(q)
    assert rec.sp == sorted(set(akeys) | set(bkeys))
    assert rec == model_sum_two(a, b, 1.5, -2.0, rhascode)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


@pytest.mark.parametrize("rhascode", [0, 1])
def test_sparse_empty_operands_write_pointer_slots_only(px, rhascode):
    st = Stacks()
    rp, rc = st.r.alloc("i32", 1), st.r.alloc("i32", 1)
    call(px, 495, {n: 0 for n in ("acconst_base", "bcconst_base", "acode_base", "bcode_base", "acodeptr_base",
                                  "bcodeptr_base", "acof_base", "bcof_base", "anidxs_base", "bnidxs_base",
                                  "aptr_base", "bptr_base", "rcconst_base", "rcode_base", "rcof_base",
                                  "rnidxs_base", "rsp_base", "asp_base", "bsp_base", "ahascode", "bhascode",
                                  "anelem", "bnelem")},
         alpha=1.0, beta=1.0, rhascode=rhascode, rptr_base=rp, rcodeptr_base=rc, ri32=st.r.i32, ri64=None,
         rf64=None, wf64=None, wi32=None, wi64=None)
    assert st.r.i32[rp] == 0
    assert st.r.i32[rc] == (0 if rhascode else SENT_I32)
    written = [(rp, 1)] + ([(rc, 1)] if rhascode else [])
    assert st.r.untouched_outside({"i32": written})


def test_sparse_requires_ri32(px):
    with pytest.raises(TypeError):
        call(px, 495, {n: 0 for n in ("acconst_base", "bcconst_base", "acode_base", "bcode_base",
                                      "acodeptr_base", "bcodeptr_base", "acof_base", "bcof_base", "anidxs_base",
                                      "bnidxs_base", "aptr_base", "bptr_base", "rcconst_base", "rcode_base",
                                      "rcodeptr_base", "rcof_base", "rnidxs_base", "rsp_base", "asp_base",
                                      "bsp_base", "ahascode", "bhascode", "anelem", "bnelem", "rhascode",
                                      "rptr_base")},
             alpha=1.0, beta=1.0, ri32=None, ri64=None, rf64=None, wf64=None, wi32=None, wi64=None)


@pytest.mark.parametrize("akeys, bkeys, acc, want", [
    ([0, 2], [2, 5], 0, 3),
    ([], [1, 4, 9], 5, 8),
    ([3, 4], [], 1, 3),
    ([], [], 7, 7),
    ([1, 2, 3], [1, 2, 3], 0, 3),
    ([2 ** 40, 2 ** 40 + 1], [2 ** 31, 2 ** 40 + 1], 0, 3),
    ([5], [2 ** 32 + 5], 0, 2),                      # equal low 32 bits
    ([2 ** 31 - 1, 2 ** 32 - 1], [2 ** 31], 1, 4),   # 2^31 and 2^32 - 1 are negative in 32 bits
])
@pytest.mark.parametrize("fmt", ["q", "l"])
def test_union_count(px, akeys, bkeys, acc, want, fmt):
    w = i64([-1] + akeys + [-1] + bkeys + [-1], fmt)
    got = call(px, 493, dict(anelem=len(akeys), bnelem=len(bkeys), acc=acc, asp_base=1,
                             bsp_base=2 + len(akeys), wi64=w))
    assert got == want == acc + len(np.union1d(akeys, bkeys))


def test_union_count_empty_reads_nothing(px):
    assert call(px, 493, dict(anelem=0, bnelem=0, acc=4, asp_base=0, bsp_base=0, wi64=None)) == 4


# ---------------------------------------------------------------------------
# the operand's own code flag
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("entry", [489, 491, 495])
@pytest.mark.parametrize("aflag", [1, 2])
def test_operand_flag_decides_whatever_rhascode(px, entry, aflag):
    # rhascode = 0 with A carrying code: A's terms still get their atoms, the suffix
    # and their codeptr entries; B's terms get neither a filler nor a codeptr entry
    a = Record((2,), [[Term(1, 2.0, [(OP_CONST, 3.0)])], [Term(2, 1.0, [])]], [0, 1] if entry == 495 else None)
    b = Record((2,), [[Term(3, 4.0)], []] if entry == 489 else [[Term(3, 4.0)]], None if entry == 489 else [0])
    st = Stacks()
    pa, pb = st.w.put(a), st.put(b)
    q = reserve(st.r, (2,), 2, 3, 5, entry == 495)
    call(px, entry, prefixed(pa, "a"), prefixed(pb, "b"), result_args(q), st.arrays(), alpha=-2.0, beta=0.5,
         rhascode=0, ahascode=aflag, bhascode=0, code_pos=0, term_pos=0, elem_pos=0, apos=0, bpos=0, n=2)
    r = st.r
    assert r.i64[q.nidxs_base:q.nidxs_base + 3].tolist() == [1, 3, 2]
    assert r.f64[q.cof_base:q.cof_base + 3].tolist() == [-4.0, 2.0, -2.0]
    assert r.i32[q.codeptr_base + 1:q.codeptr_base + 4].tolist() == [3, SENT_I32, 5]
    assert r.i32[q.code_base:q.code_base + 5].tolist() == [OP_CONST, OP_CONST, OP_MUL, OP_CONST, OP_MUL]
    assert r.f64[q.cconst_base:q.cconst_base + 5].tolist() == [3.0, -2.0, SENT_F64, -2.0, SENT_F64]
    assert r.i32[q.ptr_base:q.ptr_base + 3].tolist() == [0, 2, 3]
    assert r.untouched_outside(segments(q))
