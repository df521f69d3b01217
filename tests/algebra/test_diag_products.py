"""Diagonals of E*M and of M*E for a record E and a triplet matrix M, dense or sparse E."""
import numpy as np
import pytest

from support import product_loops
from support.matrix_products import (LAYOUTS, Bench, Matrix, call, cells_matrix, coefficients, expand,
                                     matrix_positions, operand, read, record_positions, reserve, result, same_elements,
                                     sizes, variables, written)
from support.records import STACK_IDS, STACK_LAYOUTS, Record, Term, merge_segments, random_record


def diagonal(left, right, keys):
    """[(k, [(left payload, right payload), ...]), ...]: for each k in keys, the g stored as left(k, g) and
    right(g, k), ascending; keys without a pair are kept only when `keys` says so (a set of keys to keep all)."""
    out = []
    for k in sorted(keys):
        gs = sorted({g for (i, g) in left if i == k} & {g for (g, j) in right if j == k})
        out.append((k, [(left[(k, g)], right[(g, k)]) for g in gs]))
    return out


def record_matrix_model(e, m, ecols, ndiag):
    """diag(E*M): dense E, one element per column of M that holds an entry; sparse E, matched k < ndiag."""
    ep, mp = record_positions(e, ecols), matrix_positions(m)
    if e.sp is None:
        elems = diagonal(ep, mp, set(m.subj))
    else:
        elems = [x for x in diagonal(ep, mp, range(ndiag)) if x[1]]
    return expand(e, elems, (ndiag,), e.ncodeatom > 0, position=lambda k: k)


def matrix_record_model(e, m, ecols, ndiag):
    """diag(M*E): dense E, one element per row of M that holds an entry; sparse E, matched rows."""
    ep, mp = record_positions(e, ecols), matrix_positions(m)
    keys = set(m.subi)
    elems = diagonal(mp, ep, keys)
    if e.sp is not None:
        elems = [x for x in elems if x[1]]
    elems = [(k, [(el, v) for v, el in pairs]) for k, pairs in elems]
    return expand(e, elems, (ndiag,), e.ncodeatom > 0, position=lambda k: k)


def run_record_matrix(px, bench, e, m, ecols, ndiag):
    """diag(E*M): column order of M, count, reserve, fill."""
    pe = bench.w.put(e)
    margs = m.args(bench.step)
    order = dict(xptr_base=bench.x.alloc("i32", m.cols + 1), xperm_base=bench.x.alloc("i32", m.nnz))
    assert call(px, 437, bench, margs, order, mcols=m.cols) is None
    ops = dict(operand(pe), ecols=ecols, ndiag=ndiag)
    counts = call(px, 438, bench, ops, margs, order, rncodeatom=0, rnelem=0, rnnz=0)
    res = reserve(bench.r, counts[1], counts[2], counts[0])
    out = call(px, 439, bench, ops, margs, order, result(res), code_pos=0, elem_pos=0, term_pos=0)
    assert out == counts
    return counts, res, read(bench.r, res, (ndiag,))


def run_matrix_record(px, bench, e, m, ecols, ndiag, split=None):
    """diag(M*E): count and fill, dense or sparse E; a sparse fill may stop after entry `split`."""
    pe = bench.w.put(e)
    margs = m.args(bench.step)
    ops = dict(operand(pe), ecols=ecols, ndiag=ndiag)
    if e.sp is None:
        mpos, *counts = call(px, 441, bench, ops, margs, mpos=0, rncodeatom=0, rnelem=0, rnnz=0)
        assert mpos == m.nnz
        counts = tuple(counts)
        res = reserve(bench.r, counts[1], counts[2], counts[0], preset=False)
        res.nd = 1
        res.shape_base = bench.r.alloc("i32", 1)
        if e.ncodeatom and not counts[0]:
            # No atom is written, but codeptr[0] still is, since E has code.
            res.codeptr_base = bench.r.alloc("i32", 1)
            bench.extra = {"i32": [(res.codeptr_base, 1)]}
        assert call(px, 442, bench, ops, margs, result(res), rncodeatom=counts[0]) is None
        assert bench.r.i32[res.shape_base] == ndiag
        return counts, res, read(bench.r, res, (ndiag,))
    order = dict(xptr_base=bench.x.alloc("i32", ecols + 1), xperm_base=bench.x.alloc("i32", e.nelem))
    counts = call(px, 443, bench, ops, margs, order, rncodeatom=0, rnelem=0, rnnz=0)
    res = reserve(bench.r, counts[1], counts[2], counts[0])
    pos = dict(code_pos=0, elem_pos=0, term_pos=0, mpos=0, epos=0)
    pieces = [(m.arrays(bench.step)[0][:split], split)] if split is not None else []
    for msubi, end in pieces + [(margs["msubi"], m.nnz)]:
        code_pos, elem_pos, epos, mpos, term_pos = call(px, 444, bench, ops, margs, order, result(res), pos,
                                                        msubi=msubi)
        assert mpos == end or epos == e.nelem
        pos = dict(code_pos=code_pos, elem_pos=elem_pos, term_pos=term_pos, mpos=mpos, epos=epos)
    assert (pos["code_pos"], pos["elem_pos"], pos["term_pos"]) == counts
    return counts, res, read(bench.r, res, (ndiag,))


def random_square_pair(rng, a, b, density=0.5):
    keep = np.flatnonzero(rng.random(a * b) < density)
    return Matrix(a, b, [int(k // b) for k in keep], [int(k % b) for k in keep],
                  [float(v) for v in rng.integers(-3, 4, size=len(keep))])


# diag(E*M) with E (a x b) and M (b x a), and diag(M*E) with M (a x b) and E (b x a): the runner, the model, the
# operands' shapes and the einsum of the full product's diagonal.
KINDS = {
    "record_matrix": (run_record_matrix, record_matrix_model, lambda a, b: ((a, b), (b, a)), "kgv,gk->kv"),
    "matrix_record": (run_matrix_record, matrix_record_model, lambda a, b: ((b, a), (a, b)), "ghv,hg->hv"),
}


@pytest.mark.parametrize("layout", LAYOUTS, ids=["plain", "strided", "fmt-l", "strided-fmt-l"])
@pytest.mark.parametrize("kind", sorted(KINDS))
@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("code", [False, True])
def test_random_diagonals_against_numpy(px, layout, kind, sparse, code):
    runner, model, shapes, spec = KINDS[kind]
    rng = np.random.default_rng([sparse, code, layout["step"], len(layout["fmt"]), len(kind)])
    for _ in range(8):
        a, b = (int(v) for v in rng.integers(1, 6, size=2))
        eshape, mshape = shapes(a, b)
        e = random_record(rng, eshape, sparse=sparse, density=0.6, code=code)
        m = random_square_pair(rng, *mshape)
        bench = Bench(**layout)
        counts, res, got = runner(px, bench, e, m, eshape[1], a)
        want = model(e, m, eshape[1], a)
        assert counts == sizes(want) and got == want
        assert bench.r.untouched_outside(merge_segments(written(res), getattr(bench, "extra", {})))
        idx = variables(e)
        full = np.einsum(spec, coefficients(e, idx, eshape), m.dense())
        np.testing.assert_array_equal(coefficients(got, idx, (a,)), full)


def test_sparse_fill_split_at_a_row(px):
    rng = np.random.default_rng(17)
    for _ in range(10):
        e = random_record(rng, (4, 4), sparse=True, density=0.7, code=True)
        m = random_square_pair(rng, 4, 4, density=0.6)
        _, _, whole = run_matrix_record(px, Bench(), e, m, 4, 4)
        for split in sorted({k for k in range(1, m.nnz) if m.subi[k] != m.subi[k - 1]}):
            _, _, pieces = run_matrix_record(px, Bench(), e, m, 4, 4, split=split)
            assert pieces == whole


def test_column_order_example(px):
    bench = Bench()
    msubj = np.array([2, 0, 2, 1], dtype=np.int32)
    assert call(px, 437, bench, mcols=3, mnnz=4, msubj=msubj, xptr_base=10, xperm_base=20) is None
    assert list(bench.x.i32[20:24]) == [1, 3, 0, 2] and list(bench.x.i32[10:14]) == [0, 1, 2, 4]
    # mcols <= 0: only slot 0 is written.
    bench = Bench()
    assert call(px, 437, bench, mcols=-1, mnnz=0, msubj=None, xptr_base=10, xperm_base=20) is None
    assert bench.x.i32[10] == 0 and bench.x.untouched_outside({"i32": [(10, 1)]})


def test_record_times_matrix_edges(px):
    # Dense E, M entries only in columns 0 and 2: two elements, sp 0 and 2; E(2, 1) has no terms.
    e = Record((3, 2), [[Term(1, 1.0)], [Term(2, 1.0)], [Term(3, 1.0)], [Term(4, 1.0)], [Term(5, 1.0)], []])
    m = Matrix(2, 3, [0, 1, 1], [0, 0, 2], [2.0, 3.0, 4.0])
    counts, res, got = run_record_matrix(px, Bench(), e, m, 2, 3)
    assert got.sp == [0, 2]
    assert [[(t.nidx, t.cof) for t in x] for x in got.elems] == [[(1, 2.0), (2, 3.0)], []]
    # Sparse E: row 0 holds (0, 1) while M's column 0 holds row 0 only: both runs non-empty, no match.
    es = Record((2, 2), [[Term(1, 1.0)], [], [Term(3, 1.0)]], sp=[1, 2, 3])
    m = Matrix(2, 2, [0, 0, 1], [0, 1, 1], [5.0, 6.0, 7.0])
    counts, res, got = run_record_matrix(px, Bench(), es, m, 2, 2)
    # k = 1: E(1, 0)*M(0, 1) (no terms) and E(1, 1)*M(1, 1).
    assert got.sp == [1] and [[(t.nidx, t.cof) for t in x] for x in got.elems] == [[(3, 7.0)]]
    assert counts == (0, 1, 1)


def test_matrix_times_record_edges(px):
    # Dense E, M rows 0 and 3: two elements, sp 0 and 3.
    e = Record((4, 4), [[Term(10 + k, 1.0)] for k in range(16)])
    m = Matrix(4, 4, [0, 3, 3], [1, 0, 2], [2.0, -1.0, 1.0])
    counts, res, got = run_matrix_record(px, Bench(), e, m, 4, 4)
    assert got.sp == [0, 3]
    assert [[(t.nidx, t.cof) for t in x] for x in got.elems] == [[(14, 2.0)], [(13, -1.0), (21, 1.0)]]
    # M without entries: the dense fill writes ptr[0], codeptr[0] (E has code) and the shape only.
    ec = Record((1, 1), [[Term(1, 1.0, [(2, 1.0)])]])
    bench = Bench()
    pe = bench.w.put(ec)
    res = reserve(bench.r, 0, 0, 1, preset=False)
    res.shape_base, res.nd = bench.r.alloc("i32", 1), 1
    none = dict(msubi=None, msubj=None, mval=None)
    assert call(px, 441, bench, operand(pe), none, ecols=1, mpos=0, rncodeatom=1, rnelem=2, rnnz=3) == (0, 1, 2, 3)
    assert call(px, 442, bench, operand(pe), none, result(res), ecols=1, ndiag=6, rncodeatom=0) is None
    assert bench.r.i32[res.ptr_base] == 0 and bench.r.i32[res.codeptr_base] == 0 and bench.r.i32[res.shape_base] == 6
    assert bench.r.untouched_outside({"i32": [(res.ptr_base, 1), (res.codeptr_base, 1), (res.shape_base, 1)]})
    with pytest.raises(TypeError):
        call(px, 442, None, operand(pe), none, result(res), ecols=1, ndiag=6, rncodeatom=0, rf64=None, ri32=None,
             ri64=None, wf64=None, wi32=None, wi64=None)
    # The count from a position past the end returns everything unchanged; so does the sparse fill.
    msubi = np.array([0, 1], dtype=np.int32)
    assert call(px, 441, None, ecols=1, mpos=5, msubi=msubi, msubj=msubi, ncodeatom=0, ptr_base=0, codeptr_base=0,
                rncodeatom=1, rnelem=2, rnnz=3, wi32=None) == (5, 1, 2, 3)
    es = Record((2, 2), [[Term(1, 1.0)]], sp=[0])
    bench = Bench()
    pe = bench.w.put(es)
    out = call(px, 444, bench, operand(pe), ecols=2, code_pos=1, elem_pos=2, epos=0, mpos=2, term_pos=3,
               msubi=msubi, msubj=msubi, mval=np.ones(2), xperm_base=0, rcconst_base=0, rcode_base=0,
               rcodeptr_base=0, rcof_base=0, rnidxs_base=0, rptr_base=0, rsp_base=0)
    assert out == (1, 2, 0, 2, 3)
    # Sparse E whose column h holds elements in no row where M's row h has an entry: no element.
    es = Record((3, 3), [[Term(1, 1.0)], [Term(2, 1.0)]], sp=[4, 6])
    m = Matrix(3, 3, [1, 1], [0, 2], [1.0, 1.0])
    counts, res, got = run_matrix_record(px, Bench(), es, m, 3, 3)
    assert counts == (0, 0, 0) and got.elems == []


B31 = product_loops.B31

# diag(E*M) with E 3 x B31 and M B31 x 3, diag(M*E) with M 3 x B31 and E B31 x 3: the shared extent B31 puts
# E's keys past 2^32 (to 6.4e9) and its row or column g up to B31 - 1.  Per kind: the scenario, the model with
# M's extents, and the terms of result elements 0, 1, 2 worked out by hand.
WIDE = {
    "record_matrix": (product_loops.wide_diagonal_record_matrix,
                      lambda w: record_matrix_model(w.operand, cells_matrix(B31, 3, w.matrix), B31, 3), [2, 2, 3]),
    "matrix_record": (product_loops.wide_diagonal_matrix_record,
                      lambda w: matrix_record_model(w.operand, cells_matrix(3, B31, w.matrix), 3, 3), [3, 1, 2]),
}


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("kind", sorted(WIDE))
@pytest.mark.parametrize("code", [False, True])
def test_keys_beyond_int32(px, layout, kind, code):
    # E's rows and columns come from 64-bit divisions of its keys, in the column sort and in both walks.
    scenario, model, nterms = WIDE[kind]
    w = product_loops.check_wide(px, scenario, layout, code)
    assert w.result.sp == [0, 1, 2] and [len(e) for e in w.result.elems] == nterms
    assert same_elements(w.result, model(w))


@pytest.mark.parametrize("scenario", ["diagonal_record_matrix", "diagonal_matrix_record"])
@pytest.mark.parametrize("seed", range(60))
def test_passes_match_plain_loops(px, scenario, seed):
    # Each call beside its plain loop on copies of the same stacks: results and every buffer slot agree,
    # from fresh and running positions and totals, on strided and "l"-format stacks.
    product_loops.check(px, scenario, seed)
