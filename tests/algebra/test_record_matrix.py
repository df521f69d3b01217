"""E*M of a record and a constant matrix: sparse or dense E with a triplet M, sparse E with a dense M."""
import numpy as np
import pytest

from support import product_loops
from support.matrix_products import (LAYOUTS, Bench, Matrix, call, cells_matrix, coefficients, expand, leaf,
                                     matrix_positions, operand, pattern, product, random_matrix, record_positions,
                                     record_times_matrix as run, same_elements, sizes, stored, stored_matrix,
                                     variable_times_matrix, variables, written)
from support.records import STACK_IDS, STACK_LAYOUTS, Record, Term, random_record

FORMS = [("sparse", "sparse"), ("dense", "sparse"), ("sparse", "dense")]
GRID = {("sparse", "sparse"): "matched", ("dense", "sparse"): "all", ("sparse", "dense"): "all"}


def model(e, m, erows, ecols, eform, mform):
    elems = product(record_positions(e, ecols), matrix_positions(m, dense=mform == "dense"), erows, m.cols,
                    GRID[(eform, mform)])
    return expand(e, elems, (erows, m.cols), e.ncodeatom > 0, sparse=mform == "sparse")


def row_boundaries(e, ecols):
    rows = [s // ecols for s in e.sp]
    return [k for k in range(1, len(rows)) if rows[k] != rows[k - 1]]


@pytest.mark.parametrize("layout", LAYOUTS, ids=["plain", "strided", "fmt-l", "strided-fmt-l"])
@pytest.mark.parametrize("eform, mform", FORMS)
@pytest.mark.parametrize("code", [False, True])
def test_random_against_model_and_numpy(px, layout, eform, mform, code):
    rng = np.random.default_rng([len(eform), len(mform), code, layout["step"], len(layout["fmt"]), 9])
    for _ in range(6):
        erows, ecols, mcols = (int(v) for v in rng.integers(1, 5, size=3))
        e = random_record(rng, (erows, ecols), sparse=eform == "sparse", density=0.6, code=code)
        m = random_matrix(rng, ecols, mcols, density=0.5)
        bench = Bench(**layout)
        counts, res, out, got = run(px, bench, e, m, erows, ecols, mform)
        want = model(e, m, erows, ecols, eform, mform)
        assert counts == sizes(want)
        assert got == want
        natoms, nelem, nnz = counts
        if eform == "dense":
            assert out == (natoms, nnz, nelem)
        elif mform == "dense":
            assert out == (natoms, nelem, nnz)
        else:
            assert out == (natoms, nelem, e.nelem, nnz)
        assert bench.r.untouched_outside(written(res))
        if (eform, mform) == ("sparse", "sparse"):
            assert got.sp == pattern(stored(e, (erows, ecols)), stored_matrix(m))
        idx = variables(e)
        np.testing.assert_array_equal(
            coefficients(got, idx, (erows, mcols)),
            np.einsum("igv,gj->ijv", coefficients(e, idx, (erows, ecols)), m.dense()))


def test_sparse_fill_split_at_row_runs(px):
    rng = np.random.default_rng(21)
    e = random_record(rng, (5, 3), sparse=True, density=0.7, code=True)
    m = random_matrix(rng, 3, 4, density=0.6)
    _, _, _, whole = run(px, Bench(), e, m, 5, 3, "sparse")
    _, _, _, pieces = run(px, Bench(), e, m, 5, 3, "sparse", epos_splits=row_boundaries(e, 3))
    assert pieces == whole
    # Started at the end, the fill writes nothing and returns its positions.
    bench = Bench()
    pe = bench.w.put(e)
    out = call(px, 455, None, operand(pe), code_pos=3, elem_pos=4, epos=e.nelem, term_pos=5, ecols=3, mcols=4,
               mnnz=0, xperm_base=0, msubi=None, msubj=None, mval=None, rcconst_base=0, rcode_base=0,
               rcodeptr_base=0, rcof_base=0, rf64=None, ri32=None, ri64=None, rnidxs_base=0, rptr_base=0,
               rsp_base=0, wf64=None, wi32=None, wi64=bench.w.i64, xi32=None)
    assert out == (3, 4, e.nelem, 5)


def test_variable_leaf_agrees_with_variable_products(px):
    rng = np.random.default_rng(31)
    for xform, mform in FORMS:
        for _ in range(4):
            erows, ecols, mcols = (int(v) for v in rng.integers(1, 5, size=3))
            xrec = leaf(rng, (erows, ecols), xform == "sparse")
            m = random_matrix(rng, ecols, mcols)
            _, _, _, general = run(px, Bench(), xrec, m, erows, ecols, mform)
            _, _, special = variable_times_matrix(px, Bench(), xrec, m, erows, ecols, mform)
            idx = variables(xrec)
            np.testing.assert_array_equal(coefficients(general, idx, (erows, mcols)),
                                          coefficients(special, idx, (erows, mcols)))
            if (xform, mform) == ("sparse", "sparse"):
                assert general == special


def test_dense_record_writes_every_element(px):
    # M's column 1 is empty: every row still gets element (r, 1), empty, with its sp.
    e = Record((2, 2), [[Term(1, 1.0)], [Term(2, -1.0)], [Term(3, 2.0)], []])
    m = Matrix(2, 3, [0, 1], [0, 2], [-2.0, 0.0])
    counts, res, out, got = run(px, Bench(), e, m, 2, 2, "sparse")
    assert got.sp == [0, 1, 2, 3, 4, 5]
    assert [[(t.nidx, t.cof) for t in x] for x in got.elems] == [[(1, -2.0)], [], [(2, -0.0)], [(3, -4.0)], [],
                                                               []]
    # No rows or no columns: totals and positions come back as passed.
    bench = Bench()
    pe = bench.w.put(e)
    for erows, mcols in [(0, 3), (2, 0)]:
        args = dict(operand(pe), erows=erows, ecols=2, mcols=mcols, xptr_base=0, xperm_base=0, msubi=None,
                    xi32=None, rncodeatom=7, rnnz=8)
        assert call(px, 456, bench, args) == (7, 8)
        assert call(px, 457, bench, args, mval=None, code_pos=1, term_pos=2, elem_pos=3, hascode=0, rcconst_base=0,
                    rcode_base=0, rcodeptr_base=0, rcof_base=0, rnidxs_base=0, rptr_base=0, rsp_base=0) == (1, 2, 3)


def test_clear_and_row_counters(px):
    bench = Bench()
    assert call(px, 458, bench, nclear=-1, xclear_base=10) is None
    assert bench.x.untouched_outside({})
    assert call(px, 458, bench, nclear=0, xclear_base=10) is None
    assert bench.x.i32[10] == 0 and bench.x.untouched_outside({"i32": [(10, 1)]})
    # 453 sorts M by column and clears a second area.
    msubj = np.array([2, 0, 2, 1], dtype=np.int32)
    assert call(px, 453, bench, nclear=2, xclear_base=30, xptr_base=40, mcols=3, mnnz=4, xperm_base=50,
                msubj=msubj) is None
    assert list(bench.x.i32[40:44]) == [0, 1, 2, 4] and list(bench.x.i32[50:54]) == [1, 3, 0, 2]
    assert list(bench.x.i32[30:33]) == [0, 0, 0]
    # Row counters of E (ecols 3, elements at sp 1 and 5, two rows): [0, 1, 2]; mcols = 0 writes nothing else.
    e = Record((2, 3), [[Term(1, 1.0)], [Term(2, 1.0)]], sp=[1, 5])
    bench = Bench()
    pe = bench.w.put(e)
    bench.x.i32[60:63] = 0
    out = call(px, 459, bench, operand(pe), erows=2, ecols=3, mcols=0, mval=None, code_pos=0, elem_pos=0,
               term_pos=0, xptr_base=60, rcconst_base=0, rcode_base=0, rcodeptr_base=0, rcof_base=0, rnidxs_base=0,
               rptr_base=0)
    assert out == (0, 0, 0)
    assert list(bench.x.i32[60:63]) == [0, 1, 2]
    assert bench.r.untouched_outside({})


def test_dense_matrix_row_without_elements(px):
    # Row 1 of E holds nothing: mcols empty elements; a zero entry of M still gives terms.
    e = Record((3, 2), [[Term(1, 1.0)], [Term(2, 3.0)], [Term(3, -1.0)]], sp=[0, 1, 5])
    m = Matrix(2, 2, [0, 0, 1, 1], [0, 1, 0, 1], [1.0, 0.0, 2.0, 3.0])
    counts, res, out, got = run(px, Bench(), e, m, 3, 2, "dense")
    assert [len(x) for x in got.elems] == [2, 2, 0, 0, 1, 1]
    assert [(t.nidx, t.cof) for t in got.elems[1]] == [(1, 0.0), (2, 9.0)]


def test_sparse_record_result_index_beyond_int32(px):
    # E(2^29, 0) times M(0, 1) = 3.0 lands at row 2^29, column 1 of a 4-column
    # result: linear index 2^31 + 1, formed in 64 bits
    r = 2 ** 29
    e = Record((r + 1, 2), [[Term(7, 2.0)]], sp=[r * 2])
    m = Matrix(2, 4, [0], [1], [3.0])
    counts, _, out, got = run(px, Bench(), e, m, r + 1, 2, "sparse")
    assert counts == (0, 1, 1) and out == (0, 1, 1, 1)
    assert got.sp == [2147483649]
    assert [(t.nidx, t.cof) for t in got.elems[0]] == [(7, 6.0)]


def test_sparse_count_term_total_is_int64(px):
    # A running term total at 2^31 - 1 goes on past it instead of wrapping.
    rng = np.random.default_rng(2)
    e = random_record(rng, (3, 3), sparse=True, density=0.8, maxterms=2)
    m = random_matrix(rng, 3, 3, density=0.8)
    bench = Bench()
    counts, _, _, _ = run(px, bench, e, m, 3, 3, "sparse")
    pe = bench.w.put(e)
    margs = m.args()
    order = dict(xptr_base=bench.x.alloc("i32", 4), xperm_base=bench.x.alloc("i32", m.nnz))
    call(px, 453, bench, margs, order, nclear=-1, xclear_base=0, mcols=3)
    out = call(px, 454, bench, operand(pe), margs, order, ecols=3, rncodeatom=0, rnelem=0, rnnz=2**31 - 1)
    assert out == (0, counts[1], 2**31 - 1 + counts[2])


# ---------------------------------------------------------------------------
# keys past 2^31
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("case, want_sp", [
    ("inner", [0, 2, 4, 7, 8]),   # E 3 x (2^31 - 1): keys to 6.4e9, columns g up to 2^31 - 2 against M's rows
    ("rows", [2, 2**31 + 1, 2**31 + 3, 2**32 - 4, 2**32 - 3, 2**32 - 1]),  # E 2^30 x 4, result 2^30 x 4
])
@pytest.mark.parametrize("code", [False, True])
def test_sparse_record_keys_beyond_int32(px, layout, case, want_sp, code):
    # E's rows and columns from 64-bit divisions of its keys; the result's keys r*mcols + c in 64 bits.
    w = product_loops.check_wide(px, product_loops.wide_record_times_sparse_matrix, layout, code, case)
    (erows, ecols), _, (mrows, mcols), _ = product_loops.RECORD_TIMES_SPARSE[case]
    assert w.result.sp == want_sp
    assert same_elements(w.result, model(w.operand, cells_matrix(mrows, mcols, w.matrix), erows, ecols, "sparse",
                                         "sparse"))


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("code", [False, True])
def test_dense_matrix_entries_beyond_int32(px, layout, code):
    # E 3 x (2^30 + 1) times a dense (2^30 + 1) x 2 M, lazily mapped: E's keys pass 2^31 and so do the
    # positions g*2 + c of M's entries for g = 2^30.
    w = product_loops.check_wide(px, product_loops.wide_sparse_record_times_dense_matrix, layout, code)
    elems = product(record_positions(w.operand, product_loops.C30), w.matrix, 3, 2, "all")
    assert same_elements(w.result, expand(w.operand, elems, (3, 2), code, sparse=False))
    assert [len(e) for e in w.result.elems] == [3, 3, 0, 0, 3, 3]


@pytest.mark.parametrize("scenario", ["record_times_sparse_matrix", "sparse_record_times_dense_matrix"])
@pytest.mark.parametrize("seed", range(60))
def test_passes_match_plain_loops(px, scenario, seed):
    # Each call beside its plain loop on copies of the same stacks: results and every buffer slot agree,
    # from fresh and running positions and totals, on strided and "l"-format stacks.
    product_loops.check(px, scenario, seed)
