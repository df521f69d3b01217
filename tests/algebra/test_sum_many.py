"""Weighted sum of the records of an operand table: checks, counts, dense and sparse fills."""
import math

import numpy as np
import pytest

from support.algebra import all_nidx, call, dense_tensor, model_weighted_sum
from support.arrays import f64, i32, i64, lazy_copy
from support.records import OP_CONST, OP_MUL, SENT_F64, SENT_I32, Record, Term, densify, keyed_record
from support.structure import LAYOUTS, Stacks, operand_table, rand_rec, reserve, result_args, segments, size


def table(placed, w):
    t = operand_table(placed)
    t["nd"] = np.asarray([p.nd for p in placed], dtype=np.int32)
    t["w"] = f64(w)
    return t


def put_all(st, recs, w):
    """Places the operands on the w-stack; returns their placements and their table."""
    placed = [st.w.put(r) for r in recs[:-1]] + [st.put(recs[-1])]
    return placed, table(placed, w)


def operands(rng, shape, kinds):
    """kinds: per operand (sparse, code)."""
    recs = []
    for sparse, code in kinds:
        rec = rand_rec(rng, shape, sparse=sparse, code=code, density=0.5)
        if code:
            for e in rec.elems:
                for t in e[1::3]:
                    t.code = []
        recs.append(rec)
    return recs


def counts(px, st, t, nrec, sparse):
    hascode = call(px, 497, t, hascode=0, nrec=nrec)
    if sparse:
        rnca, rnelem, rnnz = call(px, 499, t, st.arrays(), hascode=int(hascode), nrec=nrec, rncodeatom=0,
                                  rnelem=0, rnnz=0)
    else:
        rnca, rnnz = call(px, 498, t, hascode=int(hascode), nrec=nrec, rncodeatom=0, rnnz=0)
        rnelem = None
    return int(hascode), rnca, rnelem, rnnz


def run_dense(px, st, recs, w, order=None, hascode=None):
    """The nine-step dense form; operands scattered in `order` (index order by default)."""
    placed, t = put_all(st, recs, w)
    nrec = len(recs)
    code, rnca, _, rnnz = counts(px, st, t, nrec, False)
    if hascode is not None:
        code = hascode
        rnca = call(px, 498, t, hascode=code, nrec=nrec, rncodeatom=0, rnnz=0)[0]
    rnelem = size(recs[0].shape)
    q = reserve(st.r, recs[0].shape, rnelem, rnnz, rnca, False, preset=False, write_shape=False)
    call(px, 500, t, st.arrays(), rshape_base=q.shape_base)
    xb = st.x.alloc("i32", rnelem + 1)
    common = dict(hascode=code, rnelem=rnelem, xcode_base=xb, rptr_base=q.ptr_base)
    arrays = st.arrays()
    if not code:
        arrays = dict(arrays, xi32=None)  # no atom bucket is touched
    call(px, 501, common, arrays)
    call(px, 502, common, arrays)
    for i, p in enumerate(placed):
        call(px, 503 if p.hassp else 504, t, common, arrays, opnum=i)
    call(px, 505, common, arrays)
    call(px, 506, common, arrays)
    for i in (order if order is not None else range(nrec)):
        call(px, 507 if placed[i].hassp else 508, t, common, result_args(q), arrays, opnum=i)
    call(px, 509, common, arrays)
    call(px, 501, common, arrays, rnelem=0)
    if rnca:
        st.r.i32[q.codeptr_base] = 0  # the caller's
    return q, xb, code


def run_sparse(px, st, recs, w):
    _, t = put_all(st, recs, w)
    code, rnca, rnelem, rnnz = counts(px, st, t, len(recs), True)
    q = reserve(st.r, recs[0].shape, rnelem, rnnz, rnca, True, preset=True, write_shape=False)
    call(px, 500, t, st.arrays(), rshape_base=q.shape_base)
    assert call(px, 510, t, result_args(q), st.arrays(), hascode=code, nrec=len(recs)) is None
    return q, code


def assert_weighted_sum(rec, recs, w, rng):
    """rec's dense coefficient tensor is the sum of w[i] times the operands' tensors."""
    params = rng.normal(size=4)
    index = all_nidx(*recs)
    want = sum(c * dense_tensor(r, index, params) for r, c in zip(recs, w))
    np.testing.assert_allclose(dense_tensor(rec, index, params), want, atol=1e-12)


KINDS = {
    "dense-sparse-code-one-side": [(False, True), (True, False)],
    "three-mixed": [(True, False), (False, False), (True, True)],
    "no-code": [(False, False), (True, False)],
    "all-code": [(True, True), (False, True)],
    "single": [(True, True)],
}


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("kinds", list(KINDS), ids=list(KINDS))
def test_dense_form_against_numpy(px, layout, kinds):
    rng = np.random.default_rng(len(kinds) + len(layout))
    recs = operands(rng, (3, 4), KINDS[kinds])
    w = list(rng.normal(size=len(recs)))
    st = Stacks(layout)
    q, xb, code = run_dense(px, st, recs, w)
    rec = st.r.get(q)
    assert rec.shape == recs[0].shape
    assert rec == model_weighted_sum(recs, w, code, sparse=False)
    assert_weighted_sum(rec, recs, w, rng)
    assert st.r.untouched_outside(segments(q))
    assert st.x.untouched_outside({"i32": [(xb, q.nelem + 1)] if code else []})
    assert st.w_unchanged()


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("kinds", [k for k in KINDS if all(s for s, _ in KINDS[k])] + ["all-sparse"])
def test_sparse_form_against_numpy_and_dense_form(px, layout, kinds):
    kinds_list = KINDS.get(kinds, [(True, False), (True, True), (True, False)])
    rng = np.random.default_rng(7 + len(kinds_list))
    recs = operands(rng, (4, 3), kinds_list)
    w = list(rng.normal(size=len(recs)))
    st = Stacks(layout)
    q, code = run_sparse(px, st, recs, w)
    rec = st.r.get(q)
    union = np.unique(np.concatenate([np.asarray(r.sp, dtype=np.int64) for r in recs]))
    assert rec.sp == [int(k) for k in union]
    assert rec == model_weighted_sum(recs, w, code, sparse=True)
    assert_weighted_sum(rec, recs, w, rng)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()
    # the dense form gives the same record, densified
    st2 = Stacks(layout)
    q2, _, _ = run_dense(px, st2, recs, w)
    assert st2.r.get(q2) == densify(rec)


def test_dense_form_worked_example(px):
    x0 = Record((4,), [[Term(e, 1.0)] for e in range(4)])
    x1 = Record((4,), [[Term(10, 2.0), Term(11, 3.0)], [Term(12, 4.0), Term(13, 5.0)]], [1, 3])
    st = Stacks()
    q, _, _ = run_dense(px, st, [x0, x1], [1.0, 1.0])
    assert st.r.i32[q.ptr_base:q.ptr_base + 5].tolist() == [0, 1, 4, 5, 8]
    rec = st.r.get(q)
    assert [[t.nidx for t in e] for e in rec.elems] == [[0], [1, 10, 11], [2], [3, 12, 13]]


def test_scatter_order_decides_term_order(px):
    x0 = Record((2,), [[Term(1, 1.0)], [Term(2, 1.0)]])
    x1 = Record((2,), [[Term(3, 1.0)]], [1])
    st = Stacks()
    q, _, _ = run_dense(px, st, [x0, x1], [1.0, 2.0], order=[1, 0])
    assert [[(t.nidx, t.cof) for t in e] for e in st.r.get(q).elems] == [[(1, 1.0)], [(3, 2.0), (2, 1.0)]]


def test_fillers_and_suffixes(px):
    # an operand without code in a sum with code gets one filler per term
    x0 = Record((2,), [[Term(1, 1.0), Term(2, 1.0), Term(3, 1.0)], []])
    x1 = Record((2,), [[Term(4, 2.0, [(OP_CONST, 5.0)])], [Term(5, 1.0, [])]], [0, 1])
    for run in ("dense", "sparse"):
        st = Stacks()
        w = [3.0, -1.0]
        if run == "dense":
            q, xb, _ = run_dense(px, st, [x0, x1], w)
        else:
            x0s = Record((2,), x0.elems, [0, 1])
            q, _ = run_sparse(px, st, [x0s, x1], w)
        assert q.ncodeatom == 3 + (1 + 2 * 2)
        rec = st.r.get(q)
        assert [t.code for t in rec.elems[0]] == [[(OP_CONST, 0.0)]] * 3 + [
            [(OP_CONST, 5.0), (OP_CONST, -1.0), (OP_MUL, SENT_F64)]]
        assert rec.elems[1][0].code == [(OP_CONST, -1.0), (OP_MUL, SENT_F64)]
        assert [t.cof for t in rec.elems[0]] == [3.0, 3.0, 3.0, -2.0]


@pytest.mark.parametrize("weight", [0.0, -0.0])
@pytest.mark.parametrize("form", ["dense", "sparse"])
def test_zero_weight_keeps_terms(px, weight, form):
    x0 = Record((3,), [[Term(1, 2.0, [(OP_CONST, 1.0)])], [], [Term(2, -4.0, [])]], [0, 1, 2])
    x1 = Record((3,), [[Term(3, 1.0)]], [2])
    st = Stacks()
    if form == "dense":
        q, _, _ = run_dense(px, st, [x0, x1], [weight, weight])
    else:
        q, _ = run_sparse(px, st, [x0, x1], [weight, weight])
    rec = st.r.get(q)
    terms = [t for e in rec.elems for t in e]
    assert [t.nidx for t in terms] == [1, 2, 3]
    assert [math.copysign(1, t.cof) for t in terms] == [math.copysign(1, weight * c) for c in (2.0, -4.0, 1.0)]
    assert terms[0].code == [(OP_CONST, 1.0), (OP_CONST, weight), (OP_MUL, SENT_F64)]
    assert math.copysign(1, terms[0].code[1][1]) == math.copysign(1, weight)


def test_dense_form_without_hascode_writes_no_atoms(px):
    # hascode = 0 with an operand that has code: no atom bucket is touched (xi32 absent)
    # and no atom or codeptr slot of the result is written
    rng = np.random.default_rng(4)
    recs = operands(rng, (5,), [(True, True), (False, False)])
    st = Stacks()
    q, _, code = run_dense(px, st, recs, [1.0, 2.0], hascode=0)
    assert code == 0 and q.ncodeatom == 0
    rec = st.r.get(q)
    assert rec == model_weighted_sum(recs, [1.0, 2.0], 0, sparse=False)
    assert st.r.untouched_outside(segments(q))


def test_sparse_form_without_hascode_writes_no_atoms(px):
    x0 = Record((4,), [[Term(1, 1.0, [(OP_CONST, 1.0)])]], [2])
    st = Stacks()
    p = st.put(x0)
    t = table([p], [2.0])
    q = reserve(st.r, (4,), 1, 1, 0, True)
    call(px, 510, t, result_args(q), st.arrays(), hascode=0, nrec=1, ncodeatom=None, codeptr=None, code=None,
         cconst=None)
    assert st.r.get(q) == Record((4,), [[Term(1, 2.0)]], [2])
    assert st.r.untouched_outside(segments(q))


def test_sparse_form_example(px):
    x0 = Record((5,), [[Term(1, 1.0)], [Term(2, 1.0)]], [0, 3])
    x1 = Record((5,), [[Term(3, 1.0)], [Term(4, 1.0)]], [3, 4])
    st = Stacks()
    q, _ = run_sparse(px, st, [x0, x1], [1.0, 1.0])
    rec = st.r.get(q)
    assert rec.sp == [0, 3, 4]
    assert [[t.nidx for t in e] for e in rec.elems] == [[1], [2, 3], [4]]


BIG = (2 ** 17, 2 ** 16)  # 2^33 positions: keys at and above 2^31 and 2^32


@pytest.mark.parametrize("keys, want_sp, want_nidx", [
    ([[0, 2 ** 31 + 3]], [0, 2 ** 31 + 3], [[1], [2]]),
    ([[0, 2 ** 31 + 3], [2 ** 31 + 3, 2 ** 32 + 1]], [0, 2 ** 31 + 3, 2 ** 32 + 1], [[1], [2, 3], [4]]),
])
def test_sparse_form_keys_beyond_int32(px, keys, want_sp, want_nidx):
    # the key union compares and writes the keys in 64 bits, in the count and in the fill
    nidx = iter(range(1, 10))
    recs = [Record(BIG, [[Term(next(nidx), 1.0)] for _ in k], k) for k in keys]
    st = Stacks()
    q, _ = run_sparse(px, st, recs, [1.0] * len(recs))
    assert q.nelem == len(want_sp)
    rec = st.r.get(q)
    assert rec.sp == want_sp
    assert [[t.nidx for t in e] for e in rec.elems] == want_nidx


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("keys", [
    [[5], [2 ** 32 + 5]],                                # equal low 32 bits: two keys, not one
    [[2 ** 32 - 1], [3, 2 ** 31]],                       # -1 in 32 bits would end the union at once
    [[2 ** 31, 2 ** 40], [], [2 ** 31 - 1, 2 ** 31], [2 ** 40]],
])
@pytest.mark.parametrize("code", [False, True])
def test_key_union_beyond_int32(px, layout, keys, code):
    # 499 counts and 510 fills the union in 64 bits, on every stack layout, with and without code
    recs = [keyed_record(BIG, k, code and i % 2 == 0) for i, k in enumerate(keys)]
    w = [1.0 + i for i in range(len(recs))]
    st = Stacks(layout)
    q, hascode = run_sparse(px, st, recs, w)
    union = sorted({k for ks in keys for k in ks})
    assert q.nelem == len(union)
    rec = st.r.get(q)
    assert rec.sp == union
    assert rec == model_weighted_sum(recs, w, hascode, sparse=True)
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


def test_sparse_form_empty_operands_write_nothing(px):
    assert call(px, 510, {n: None for n in ("cconst", "code", "codeptr", "cof_base", "ncodeatom", "nelem",
                                            "nidxs_base", "ptr_base", "sp_base", "w", "rf64", "ri32", "ri64",
                                            "wf64", "wi32", "wi64")},
                {n: 0 for n in ("rcconst_base", "rcode_base", "rcodeptr_base", "rcof_base", "rnidxs_base",
                                "rptr_base", "rsp_base")}, hascode=1, nrec=0) is None
    st = Stacks()
    recs = [Record((3,), [], []), Record((3,), [], [])]
    q, _ = run_sparse(px, st, recs, [1.0, 1.0])
    assert q.nelem == 0
    # only the shape and the caller's preset ptr[0]
    assert st.r.untouched_outside({"i32": [(q.shape_base, 1), (q.ptr_base, 1)]})


TERM_ARRAYS = ("w", "nidxs_base", "cof_base", "codeptr", "code", "cconst", "ncodeatom")


@pytest.mark.parametrize("sparse", [False, True], ids=["dense", "sparse"])
def test_scatter_of_an_operand_without_terms_reads_only_its_counts_and_ptr(px, sparse):
    # elements but no terms: no weight, term base or code count is read, so those
    # table arrays may be absent, and no cursor moves
    st = Stacks()
    p = st.put(Record((4,), [[], [], []], [0, 2, 3] if sparse else None))
    t = dict(nelem=i32([3]), ptr_base=i32([p.ptr_base]), sp_base=i32([p.sp_base]), **dict.fromkeys(TERM_ARRAYS))
    q = reserve(st.r, (4,), 4, 0, 0, False, preset=False, write_shape=False)
    xb = st.x.alloc("i32", 5)
    st.r.i32[q.ptr_base:q.ptr_base + 5] = [0, 0, 0, 0, 0]
    st.x.i32[xb:xb + 5] = [0, 0, 0, 0, 0]
    call(px, 507 if sparse else 508, t, result_args(q), st.arrays(), hascode=1, opnum=0, xcode_base=xb)
    assert st.r.i32[q.ptr_base:q.ptr_base + 5].tolist() == [0] * 5 and st.x.i32[xb:xb + 5].tolist() == [0] * 5
    assert st.r.untouched_outside({"i32": [(q.ptr_base, 5)]})


def test_sparse_form_of_operands_without_terms_reads_only_their_counts_and_ptr(px):
    st = Stacks()
    p = st.put(Record((5,), [[], []], [1, 4]))
    t = dict(nelem=i32([2]), ptr_base=i32([p.ptr_base]), sp_base=i32([p.sp_base]), **dict.fromkeys(TERM_ARRAYS))
    q = reserve(st.r, (5,), 2, 0, 0, True)
    call(px, 510, t, result_args(q), st.arrays(), hascode=1, nrec=1)
    assert st.r.get(q) == Record((5,), [[], []], [1, 4])
    assert st.r.untouched_outside(segments(q))


# ---------------------------------------------------------------------------
# the single steps
# ---------------------------------------------------------------------------

def test_same_shape(px):
    w = i32([-1, 2, 3, -1, 2, 3, -1, 2, 4, -1, 2, 3, 4])
    nd = i32([2, 2, 2, 3])
    base = i32([1, 4, 7, 10])
    same = lambda n, flag=1, nds=nd, bases=base: call(px, 496, dict(nrec=n, nd=nds, same=flag, shape_base=bases,
                                                                   wi32=w))
    assert same(2) is True
    assert same(3) is False           # [2, 3] against [2, 4]
    assert same(2, flag=0) is False   # a cleared flag stays cleared
    assert same(1, flag=5, nds=None, bases=None) is True  # nrec <= 1 returns the flag, reads nothing
    assert same(0, flag=0, nds=None, bases=None) is False
    # a shape of 3 axes against one of 2: no shape entry of the 2-axis operand is read
    assert call(px, 496, dict(nrec=2, nd=i32([3, 2]), same=1, shape_base=i32([10, -10 ** 9]), wi32=w)) is False
    assert call(px, 496, dict(nrec=2, nd=i32([2, 3]), same=1, shape_base=i32([1, 10]), wi32=w)) is False


def test_any_code(px):
    assert call(px, 497, dict(hascode=0, nrec=3, ncodeatom=i32([0, 0, 0]))) is False
    assert call(px, 497, dict(hascode=0, nrec=3, ncodeatom=i32([0, 2, 0]))) is True
    assert call(px, 497, dict(hascode=0, nrec=2, ncodeatom=i32([0, 0, 4]))) is False
    assert call(px, 497, dict(hascode=1, nrec=0, ncodeatom=None)) is True


@pytest.mark.parametrize("hascode, want", [(1, (10 + 5 + 8, 100 + 7)), (0, (10, 100 + 7))])
def test_dense_count(px, hascode, want):
    t = dict(ncodeatom=i32([0, 4]), nnz=i32([5, 2]))
    assert call(px, 498, t, hascode=hascode, nrec=2, rncodeatom=10, rnnz=100) == want


def test_counts_read_no_ncodeatom_without_code(px):
    assert call(px, 498, dict(hascode=0, nrec=2, ncodeatom=None, nnz=i32([1, 2]), rncodeatom=3, rnnz=4)) == (3, 7)
    assert call(px, 499, dict(hascode=0, nrec=0, ncodeatom=None, nelem=None, nnz=None, rncodeatom=1, rnelem=2,
                              rnnz=3, sp_base=None, wi64=None)) == (1, 2, 3)


@pytest.mark.parametrize("fmt", ["q", "l"])
def test_sparse_count(px, fmt):
    wi64 = i64([-1, 0, 3, -1, 3, 4, -1], fmt)
    got = call(px, 499, dict(hascode=1, nrec=3, ncodeatom=i32([0, 4, 0]), nelem=i32([2, 2, 0]),
                             nnz=i32([5, 2, 0]), rncodeatom=1, rnelem=10, rnnz=20, sp_base=i32([1, 4, 0]),
                             wi64=wi64))
    assert got == (1 + 5 + 8, 13, 27)
    # one operand: its own element count
    got = call(px, 499, dict(hascode=0, nrec=1, ncodeatom=None, nelem=i32([2]), nnz=i32([3]), rncodeatom=0,
                             rnelem=5, rnnz=0, sp_base=i32([4]), wi64=wi64))
    assert got == (0, 7, 3)


def test_result_shape(px):
    ri = np.full(6, SENT_I32, dtype=np.int32)
    call(px, 500, dict(nd=i32([3, 1]), ri32=ri, rshape_base=2, shape_base=i32([1, 0]), wi32=i32([9, 4, 5, 6])))
    assert ri.tolist() == [SENT_I32] * 2 + [4, 5, 6] + [SENT_I32]
    with pytest.raises(TypeError):
        call(px, 500, dict(nd=None, ri32=ri, rshape_base=0, shape_base=None, wi32=None))


def test_bucket_steps(px):
    a = np.full(8, SENT_I32, dtype=np.int32)
    call(px, 501, dict(ri32=a, rnelem=3, rptr_base=2))
    assert a.tolist() == [SENT_I32] * 2 + [0] * 4 + [SENT_I32] * 2
    a[2:6] = [0, 2, 3, 4]
    call(px, 505, dict(ri32=a, rnelem=3, rptr_base=2))
    assert a[2:6].tolist() == [0, 2, 5, 9]
    call(px, 509, dict(ri32=a, rnelem=3, rptr_base=2))
    assert a[2:6].tolist() == [0, 0, 2, 5]
    b = i32([7, 9])
    call(px, 509, dict(ri32=b, rnelem=1, rptr_base=0))
    assert b.tolist() == [7, 7]
    call(px, 501, dict(ri32=b, rnelem=0, rptr_base=1))
    assert b.tolist() == [7, 0]
    for entry in (505, 509):
        call(px, entry, dict(ri32=None, rnelem=0, rptr_base=0))
    x = np.full(4, SENT_I32, dtype=np.int32)
    call(px, 502, dict(hascode=0, rnelem=3, xcode_base=0, xi32=None))
    call(px, 502, dict(hascode=1, rnelem=2, xcode_base=1, xi32=x))
    assert x.tolist() == [SENT_I32, 0, 0, 0]
    x[1:4] = [0, 1, 2]
    call(px, 506, dict(hascode=0, rnelem=2, xcode_base=1, xi32=x))
    assert x[1:4].tolist() == [0, 1, 2]
    call(px, 506, dict(hascode=1, rnelem=2, xcode_base=1, xi32=x))
    assert x[1:4].tolist() == [0, 1, 3]
    with pytest.raises(TypeError):
        call(px, 502, dict(hascode=1, rnelem=0, xcode_base=0, xi32=None))
    with pytest.raises(TypeError):
        call(px, 501, dict(ri32=None, rnelem=0, rptr_base=0))


def test_count_and_scatter_require_the_operand_counts(px):
    for entry in (503, 504, 507, 508):
        with pytest.raises(TypeError):
            call(px, entry, {n: None for n in ("codeptr", "ptr_base", "sp_base", "ri32", "wi32", "wi64", "xi32",
                                               "cconst", "code", "cof_base", "nidxs_base", "w", "wf64", "rf64",
                                               "ri64", "ncodeatom")},
                 {n: 0 for n in ("hascode", "opnum", "rptr_base", "xcode_base", "rcconst_base", "rcode_base",
                                 "rcodeptr_base", "rcof_base", "rnidxs_base")}, nelem=None)
    # an empty operand: nothing but its counts is read
    for entry in (503, 504):
        call(px, entry, {n: None for n in ("codeptr", "ptr_base", "sp_base", "ri32", "wi32", "wi64", "xi32")},
             hascode=1, opnum=1, ncodeatom=i32([3, 0]), nelem=i32([3, 0]), rptr_base=0, xcode_base=0)


@pytest.mark.parametrize("kinds", ["no-code", "all-code", "three-mixed"])
def test_dense_form_positions_beyond_int32(px, kinds):
    # R's ptr segment (the term buckets) just below 2^31 on a lazily mapped r-stack: the slots rptr_base + e + 1 of
    # the count and rptr_base + e of the scatter lie past 2^31 and are formed in 64 bits
    recs = [keyed_record((4,), [1, 3] if sparse else None, code) for sparse, code in KINDS[kinds]]
    w = [2.0, -0.5, 1.5][:len(recs)]
    st = Stacks()
    st.r.i32 = lazy_copy(st.r.i32, 2 ** 31 + 16)
    st.r.i32[2 ** 31 - 8:] = SENT_I32  # what a used stack holds there: the clear must reach it
    high, alloc = [2 ** 31 - 8, 2 ** 31 - 3], st.r.alloc  # R's shape, then its ptr; codeptr and code stay low
    st.r.alloc = lambda kind, n: high.pop(0) if kind == "i32" and high else alloc(kind, n)
    q, _, code = run_dense(px, st, recs, w)
    assert q.ptr_base + q.nelem > 2 ** 31
    assert st.r.get(q) == model_weighted_sum(recs, w, code, sparse=False)


def test_result_element_positions_in_64_bits(px):
    # key 2^31 + 1 with bases of -2^31: the bucket slots base + key (+1) exist only
    # when the sums are formed in 64 bits
    key, base = 2 ** 31 + 1, -2 ** 31
    wi32 = i32([0, 2, 0, 1, 1, 2])  # ptr of the operand at 0, codeptr at 2, code (op_const) at 5
    wi64 = i64([key, 7, 8])       # sp at 0, nidxs at 1
    wf64 = f64([2.0, 3.0, 5.0])   # cof at 0, cconst at 2
    t = dict(ncodeatom=i32([1]), nelem=i32([1]), ptr_base=i32([0]), sp_base=i32([0]), nidxs_base=i32([1]),
             cof_base=i32([0]), codeptr=i32([2]), code=i32([5]), cconst=i32([2]), w=f64([4.0]))
    ri32 = np.zeros(11, dtype=np.int32)  # buckets at 1 and 2, codeptr at 3, code at 6
    xi32 = np.zeros(4, dtype=np.int32)
    common = dict(hascode=1, opnum=0, rptr_base=base, xcode_base=base, wi32=wi32, wi64=wi64, wf64=wf64,
                  ri32=ri32, xi32=xi32)
    call(px, 503, t, common)
    assert ri32.tolist() == [0, 0, 2] + [0] * 8 and xi32.tolist() == [0, 0, 5, 0]
    ri32[1], xi32[1] = 0, 0        # element starts (the prefix step over this slot)
    ri64 = np.zeros(2, dtype=np.int64)
    rf64 = np.full(8, SENT_F64)
    call(px, 507, t, common, rcconst_base=0, rcode_base=6, rcodeptr_base=3, rcof_base=6, rf64=rf64, ri64=ri64,
         rnidxs_base=0, ri32=ri32)
    assert ri64.tolist() == [7, 8]
    assert rf64[6:8].tolist() == [8.0, 12.0]
    assert ri32[1] == 2 and xi32[1] == 5   # the element's cursors end past its terms and atoms
    assert ri32[4:6].tolist() == [3, 5]    # codeptr[1], codeptr[2]
    assert ri32[6:11].tolist() == [2, 2, 5, 2, 5] and rf64[:4].tolist() == [5.0, 4.0, SENT_F64, 4.0]
