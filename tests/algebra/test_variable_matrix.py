"""X*M of a variable and a constant matrix: sparse X with dense M, dense X with sparse M, both sparse."""
import numpy as np
import pytest

from support import product_loops
from support.matrix_products import (LAYOUTS, Bench, Matrix, call, coefficients, expand, leaf, matrix_positions,
                                     pattern, product, random_matrix, record_positions, same_elements, stored,
                                     stored_matrix, variable_times_matrix as run, variables, written)
from support.records import STACK_IDS, STACK_LAYOUTS, Record, Term

FORMS = [("sparse", "dense"), ("dense", "sparse"), ("sparse", "sparse")]
GRID = {("sparse", "dense"): "left_rows", ("dense", "sparse"): "right_cols", ("sparse", "sparse"): "matched"}


def model(xrec, m, erows, ecols, xform, mform):
    elems = product(record_positions(xrec, ecols), matrix_positions(m, dense=mform == "dense"), erows, m.cols,
                    GRID[(xform, mform)])
    return expand(xrec, elems, (erows, m.cols), False)


@pytest.mark.parametrize("layout", LAYOUTS, ids=["plain", "strided", "fmt-l", "strided-fmt-l"])
@pytest.mark.parametrize("xform, mform", FORMS)
def test_random_against_model_and_numpy(px, layout, xform, mform):
    rng = np.random.default_rng([len(xform), len(mform), layout["step"], len(layout["fmt"]), 3])
    for trial in range(8):
        erows, ecols, mcols = (int(v) for v in rng.integers(1, 6, size=3))
        one_d = trial % 4 == 3
        if one_d:
            erows = 1
        xrec = leaf(rng, (ecols,) if one_d else (erows, ecols), xform == "sparse")
        m = random_matrix(rng, ecols, mcols, density=0.5)
        bench = Bench(**layout)
        counts, res, got = run(px, bench, xrec, m, erows, ecols, mform)
        want = model(xrec, m, erows, ecols, xform, mform)
        assert counts == (want.nelem, want.nnz)
        assert got == want
        assert bench.r.untouched_outside(written(res))
        if (xform, mform) == ("sparse", "sparse"):
            assert got.sp == pattern(stored(xrec, (erows, ecols)), stored_matrix(m))
        idx = variables(xrec)
        np.testing.assert_array_equal(
            coefficients(got, idx, (erows, mcols)),
            np.einsum("igv,gj->ijv", coefficients(xrec, idx, (erows, ecols)), m.dense()))


def test_row_runs(px):
    wi64 = np.array([0, 1, 5, 6, 7, 20], dtype=np.int64)
    args = dict(nelem=6, sp_base=0, wi64=wi64, nrowruns=9, nd=2, ecols=5)
    assert call(px, 470, None, args) == 3
    assert call(px, 470, None, args, nd=1) == 1
    assert call(px, 470, None, args, ecols=1) == 6
    assert call(px, 470, None, args, nelem=0, wi64=None) == 9


def test_sparse_dense_keeps_run_order_and_zero_entries(px):
    # Row 0 of X holds columns 0 and 2; M's column 1 is all zero: still an element with both terms.
    xrec = Record((2, 3), [[Term(7, 1.0)], [Term(8, 1.0)], [Term(9, 1.0)]], sp=[0, 2, 4])
    m = Matrix(3, 2, [0, 2], [0, 0], [2.0, 3.0])
    counts, res, got = run(px, Bench(), xrec, m, 2, 3, "dense")
    assert got.sp == [0, 1, 2, 3]
    assert [[(t.nidx, t.cof) for t in e] for e in got.elems] == [[(7, 2.0), (8, 3.0)], [(7, 0.0), (8, 0.0)],
                                                               [(9, 0.0)], [(9, 0.0)]]


def test_empty_columns_and_rows(px):
    # M's column 1 has no entry: no element for it; X's row 1 has no element: none for it either.
    m = Matrix(2, 3, [0, 1], [0, 2], [1.0, 4.0])
    for xform in ("dense", "sparse"):
        xrec = Record((2, 2), [[Term(k + 1, 1.0)] for k in range(4)] if xform == "dense" else
                      [[Term(1, 1.0)], [Term(2, 1.0)]], sp=None if xform == "dense" else [0, 1])
        counts, res, got = run(px, Bench(), xrec, m, 2, 2, "sparse")
        assert got == model(xrec, m, 2, 2, xform, "sparse")
        assert all(s % 3 != 1 for s in got.sp)
        if xform == "sparse":
            assert all(s < 3 for s in got.sp)


def test_column_order_and_tables(px):
    bench = Bench()
    msubj = np.array([2, 0, 2, 1], dtype=np.int32)
    assert call(px, 472, bench, mcols=3, mcols2=3, wptr_base=10, msubj=msubj, mnnz=4, wperm_base=20) is None
    assert list(bench.w.i32[10:14]) == [0, 1, 2, 4] and list(bench.w.i32[20:24]) == [1, 3, 0, 2]
    assert call(px, 473, bench, msubj=msubj, ncolruns=5, mnnz=4, wperm_base=20) == 8
    # One column: the triplet order, msubj not read.
    assert call(px, 472, bench, mcols=1, mcols2=1, wptr_base=30, msubj=None, mnnz=3, wperm_base=40) is None
    assert list(bench.w.i32[30:32]) == [0, 3] and list(bench.w.i32[40:43]) == [0, 1, 2]
    assert bench.w.untouched_outside({"i32": [(10, 4), (20, 4), (30, 2), (40, 3)]})
    # Row pointers: cleared, then built; a one-dimensional X is one row with its keys as columns.
    bench = Bench()
    assert call(px, 475, bench, wrowptr_base=5, erows=2) is None
    assert list(bench.w.i32[5:8]) == [0, 0, 0]
    assert call(px, 475, None, wrowptr_base=5, wi32=None, erows=-1) is None
    with pytest.raises(TypeError):
        call(px, 475, None, wrowptr_base=5, wi32=None, erows=0)
    bench.w.i64[0:3] = [1, 5, 6]
    assert call(px, 476, bench, nd=2, nelem=3, wrowptr_base=5, sp_base=0, erows=2,
                xshape=np.array([2, 4], dtype=np.int32), wrow_base=10, wcol_base=20) is None
    assert list(bench.w.i32[5:8]) == [0, 1, 3]
    assert list(bench.w.i32[10:13]) == [0, 1, 1] and list(bench.w.i32[20:23]) == [1, 1, 2]
    assert call(px, 476, bench, nd=1, nelem=3, wrowptr_base=30, sp_base=0, erows=1, xshape=None, wrow_base=40,
                wcol_base=50) is None
    assert list(bench.w.i32[30:32]) == [0, 3]
    assert list(bench.w.i32[40:43]) == [0, 0, 0] and list(bench.w.i32[50:53]) == [1, 5, 6]


# ---------------------------------------------------------------------------
# keys past 2^31
# ---------------------------------------------------------------------------

B31 = product_loops.B31


def wide_model(w, erows, ecols, mcols, grid):
    elems = product(record_positions(w.operand, ecols), w.matrix, erows, mcols, grid)
    return expand(w.operand, elems, (erows, mcols), False)


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("case, shape, mcols, want_sp", [
    # X 2^30 x 8 in rows 0, 2^28, 2^30 - 1: keys to 2^33 - 1 and the result's r*256 + c to 2^38 - 1
    ("rows", (1 << 30, 8), 256, [r * 256 + c for r in (0, 1 << 28, (1 << 30) - 1) for c in range(256)]),
    # X 3 x (2^30 + 1) times a dense, lazily mapped M: its entries g*2 + c pass 2^31 for g = 2^30
    ("inner", (3, product_loops.C30), 2, [0, 1, 4, 5]),
])
def test_sparse_variable_dense_matrix_keys_beyond_int32(px, layout, case, shape, mcols, want_sp):
    w = product_loops.check_wide(px, product_loops.wide_sparse_variable_times_dense_matrix, layout, case, size=8000)
    assert w.result.sp == want_sp
    assert same_elements(w.result, wide_model(w, shape[0], shape[1], mcols, "left_rows"))


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("case, erows, ecols, mcols, want_sp", [
    ("inner", 3, B31, 3, [0, 2, 4, 7, 8]),  # X 3 x (2^31 - 1): keys to 6.4e9, rows and columns in 64 bits
    ("one_row", 1, B31, 2, [0, 1]),          # a one-dimensional X: its key 2^31 - 2 is its column
])
def test_sparse_variable_sparse_matrix_keys_beyond_int32(px, layout, case, erows, ecols, mcols, want_sp):
    w = product_loops.check_wide(px, product_loops.wide_variable_times_sparse_matrix, layout, case)
    assert w.result.sp == want_sp
    assert same_elements(w.result, wide_model(w, erows, ecols, mcols, "matched"))


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
def test_dense_variable_result_keys_beyond_int32(px, layout):
    # A dense X of 2^14 + 1 rows times M 2 x 2^17: the result's keys mcols*i + c pass 2^31 in row 2^14.
    w = product_loops.check_wide(px, product_loops.wide_dense_variable_times_sparse_matrix, layout, size=140000)
    erows, mcols = (1 << 14) + 1, 1 << 17
    assert w.result.sp == [i * mcols + c for i in range(erows) for c in (5, mcols - 1)]
    nidx = [e[0].nidx for e in w.operand.elems]
    v = w.matrix
    want = [[(nidx[2 * i + 1], v[1, 5])] if c == 5 else [(nidx[2 * i], v[0, mcols - 1]), (nidx[2 * i + 1],
                                                                                          v[1, mcols - 1])]
            for i in range(erows) for c in (5, mcols - 1)]
    assert [[(t.nidx, t.cof) for t in e] for e in w.result.elems] == want


@pytest.mark.parametrize("seed", range(60))
def test_passes_match_plain_loops(px, seed):
    # Each call beside its plain loop on copies of the same stacks: results and every buffer slot agree,
    # from fresh and running positions and totals, on strided and "l"-format stacks.
    product_loops.check(px, "variable_times_matrix", seed)
