"""M*X of a triplet matrix and a variable held on the x-stack, sparse or dense X."""
import numpy as np
import pytest

from support import product_loops
from support.matrix_products import (LAYOUTS, Bench, Matrix, call, cells_matrix, coefficients, expand, leaf,
                                     matrix_positions, matrix_times_record, pattern, product, random_matrix, read,
                                     record_positions, reserve, result, same_elements, sizes, stored, stored_matrix,
                                     variables, written)
from support.records import STACK_IDS, STACK_LAYOUTS, Record, Term


def put_variable(x, rec):
    """X's native indexes and (sparse) pattern on the x-stack."""
    n = rec.nelem
    xsubj = x.alloc("i64", n)
    x.i64[xsubj:xsubj + n] = [e[0].nidx for e in rec.elems]
    xsp = 0
    if rec.sp is not None:
        xsp = x.alloc("i64", n)
        x.i64[xsp:xsp + n] = rec.sp
    return dict(xsubj_base=xsubj, xsp_base=xsp, nelem=n, nd=len(rec.shape))


def tables(x, mrows, nelem, ecols):
    return dict(xmptr_base=x.alloc("i32", mrows + 1), xperm_base=x.alloc("i32", nelem),
                xptr_base=x.alloc("i32", ecols + 1), xrow_base=x.alloc("i32", nelem), xcol_base=x.alloc("i32", nelem))


def run(px, bench, m, xrec, ecols, preset=False):
    """Count pass (tables for a sparse X), reserve, fill."""
    xa = put_variable(bench.x, xrec)
    margs = m.args(bench.step, values="mcof")
    if xrec.sp is not None:
        tb = tables(bench.x, m.rows, xrec.nelem, ecols)
        nelem, nnz = call(px, 479, bench, xa, tb, margs, mrows=m.rows, ecols=ecols, rnelem=0, rnnz=0)
        res = reserve(bench.r, nelem, nnz, preset=preset)
        assert call(px, 481, bench, xa, tb, margs, result(res), mrows=m.rows, ecols=ecols) is None
    else:
        tb = {}
        nelem, nnz = call(px, 480, bench, margs, rnelem=0, rnnz=0, ecols=ecols)
        res = reserve(bench.r, nelem, nnz, preset=preset)
        assert call(px, 482, bench, xa, margs, result(res), ecols=ecols) is None
    return (nelem, nnz), res, tb, read(bench.r, res, (m.rows, ecols))


def model(m, xrec, ecols):
    grid = "matched" if xrec.sp is not None else "left_rows"
    elems = product(matrix_positions(m), record_positions(xrec, ecols), m.rows, ecols, grid)
    return expand(xrec, [(key, [(el, v) for v, el in pairs]) for key, pairs in elems], (m.rows, ecols), False)


@pytest.mark.parametrize("layout", LAYOUTS, ids=["plain", "strided", "fmt-l", "strided-fmt-l"])
@pytest.mark.parametrize("sparse", [True, False])
def test_random_against_model_and_record_product(px, layout, sparse):
    rng = np.random.default_rng([sparse, layout["step"], len(layout["fmt"]), 14])
    for trial in range(8):
        mrows, inner, ecols = (int(v) for v in rng.integers(1, 6, size=3))
        one_d = trial % 4 == 3
        if one_d:
            ecols = 1
        m = random_matrix(rng, mrows, inner, density=0.5)
        xrec = leaf(rng, (inner,) if one_d else (inner, ecols), sparse)
        bench = Bench(**layout)
        counts, res, tb, got = run(px, bench, m, xrec, ecols)
        want = model(m, xrec, ecols)
        assert counts == sizes(want)[1:]
        assert got == want
        assert bench.r.untouched_outside(written(res))
        if sparse:
            assert got.sp == pattern(stored_matrix(m), stored(xrec, (inner, ecols)))
        idx = variables(xrec)
        np.testing.assert_array_equal(
            coefficients(got, idx, (mrows, ecols)),
            np.einsum("ig,gjv->ijv", m.dense(), coefficients(xrec, idx, (inner, ecols))))
        # The general record product gives the same record from the leaf on the w-stack.
        leaf2d = Record((inner, ecols), xrec.elems, xrec.sp)
        _, _, _, general = matrix_times_record(px, Bench(**layout), m, leaf2d, ecols, True)
        assert got == general


def test_tables_of_sparse_variable(px):
    # X (3 x 2) with elements at (0, 1), (1, 0), (2, 0), (2, 1); M rows 0 and 2.
    m = Matrix(3, 3, [0, 0, 2], [0, 2, 1], [1.0, 2.0, 3.0])
    xrec = Record((3, 2), [[Term(v, 1.0)] for v in (11, 12, 13, 14)], sp=[1, 2, 4, 5])
    bench = Bench()
    counts, res, tb, got = run(px, bench, m, xrec, 2)
    x = bench.x.i32
    assert list(x[tb["xmptr_base"]:tb["xmptr_base"] + 4]) == [0, 2, 2, 3]
    assert list(x[tb["xrow_base"]:tb["xrow_base"] + 4]) == [0, 1, 2, 2]
    assert list(x[tb["xcol_base"]:tb["xcol_base"] + 4]) == [1, 0, 0, 1]
    assert list(x[tb["xperm_base"]:tb["xperm_base"] + 4]) == [1, 2, 0, 3]
    assert list(x[tb["xptr_base"]:tb["xptr_base"] + 3]) == [0, 2, 4]
    # (0, 0): M(0, 2)*X(2, 0); (0, 1): M(0, 0)*X(0, 1) then M(0, 2)*X(2, 1); (2, 0): M(2, 1)*X(1, 0);
    # (2, 1): M(2, 1) meets no X(1, 1).
    assert got.sp == [0, 1, 4] and counts == (3, 4)
    assert [[(t.nidx, t.cof) for t in e] for e in got.elems] == [[(13, 2.0)], [(11, 1.0), (14, 2.0)], [(12, 3.0)]]


def test_one_dimensional_sparse_variable(px):
    # One column: every element's key is its row; the column order is the identity.
    m = Matrix(2, 5, [0, 0, 1], [1, 4, 3], [2.0, -1.0, 5.0])
    xrec = Record((5,), [[Term(v, 1.0)] for v in (21, 22, 23)], sp=[1, 3, 4])
    bench = Bench()
    counts, res, tb, got = run(px, bench, m, xrec, 1)
    x = bench.x.i32
    assert list(x[tb["xrow_base"]:tb["xrow_base"] + 3]) == [1, 3, 4]
    assert list(x[tb["xcol_base"]:tb["xcol_base"] + 3]) == [0, 0, 0]
    assert list(x[tb["xperm_base"]:tb["xperm_base"] + 3]) == [0, 1, 2]
    assert list(x[tb["xptr_base"]:tb["xptr_base"] + 2]) == [0, 3]
    assert got.sp == [0, 1]
    assert [[(t.nidx, t.cof) for t in e] for e in got.elems] == [[(21, 2.0), (23, -1.0)], [(22, 5.0)]]


def test_matrix_without_entries(px):
    empty = Matrix(3, 2, [], [], [])
    for sparse in (True, False):
        xrec = Record((2, 2), [[Term(1, 1.0)], [Term(2, 1.0)]], sp=[0, 3] if sparse else None)
        if not sparse:
            xrec = Record((2, 2), [[Term(k, 1.0)] for k in range(4)])
        bench = Bench()
        counts, res, _, got = run(px, bench, empty, xrec, 2)
        assert counts == (0, 0) and got.elems == []
        assert bench.r.i32[res.ptr_base] == 0
        assert bench.r.untouched_outside(written(res))
    # Dense X: every (row with entries, column) is an element, zero entries included.
    m = Matrix(3, 2, [1, 1], [0, 1], [0.0, 4.0])
    xrec = Record((2, 3), [[Term(k + 1, 1.0)] for k in range(6)])
    counts, res, _, got = run(px, Bench(), m, xrec, 3)
    assert counts == (3, 6) and got.sp == [3, 4, 5]
    assert [[(t.nidx, t.cof) for t in e] for e in got.elems] == [[(1, 0.0), (4, 4.0)], [(2, 0.0), (5, 4.0)],
                                                               [(3, 0.0), (6, 4.0)]]


def test_dense_count_scales_incoming_elements(px):
    msubi = np.array([0, 0, 2], dtype=np.int32)
    assert call(px, 480, None, mnnz=3, msubi=msubi, rnelem=0, rnnz=99, ecols=3) == (6, 9)
    assert call(px, 480, None, mnnz=2, msubi=msubi, rnelem=2, rnnz=0, ecols=3) == (9, 6)
    assert call(px, 480, None, mnnz=0, msubi=None, rnelem=2, rnnz=5, ecols=3) == (6, 0)


def test_fills_write_ptr0_and_refuse_absent_ri32(px):
    m = Matrix(1, 1, [0], [0], [1.0])
    bench = Bench()
    counts, res, _, _ = run(px, bench, m, Record((1, 1), [[Term(3, 1.0)]]), 1)
    assert bench.r.i32[res.ptr_base] == 0
    with pytest.raises(TypeError):
        call(px, 482, None, mcof=None, mnnz=0, msubi=None, msubj=None, xsubj_base=0, rcof_base=0, rf64=None,
             ri32=None, ri64=None, rnidxs_base=0, rptr_base=0, rsp_base=0, ecols=1, xi64=None)
    with pytest.raises(TypeError):
        call(px, 481, None, mcof=None, mrows=0, xmptr_base=0, msubj=None, xsubj_base=0, xperm_base=0,
             xptr_base=0, rcof_base=0, rf64=None, ri32=None, ri64=None, rnidxs_base=0, rptr_base=0, rsp_base=0,
             ecols=0, xi32=None, xi64=None, xrow_base=0)
    with pytest.raises(TypeError):
        call(px, 479, None, mrows=0, xmptr_base=0, msubi=None, msubj=None, nd=2, nelem=0, xperm_base=0,
             xptr_base=0, rnelem=0, rnnz=0, xsp_base=0, ecols=1, xi32=None, xi64=None, xrow_base=0, xcol_base=0)


def test_dense_fill_linear_index_beyond_int32(px):
    row = 700_000_000
    m = Matrix(row + 1, 2, [row, row], [0, 1], [1.0, 2.0])
    xrec = Record((2, 4), [[Term(k + 1, 1.0)] for k in range(8)])
    counts, res, _, got = run(px, Bench(), m, xrec, 4)
    assert got.sp == [row * 4 + k for k in range(4)]
    assert got == model(m, xrec, 4)


# ---------------------------------------------------------------------------
# keys past 2^31
# ---------------------------------------------------------------------------

B31 = product_loops.B31


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("case, ecols, want_sp", [
    ("inner", 3, [0, 2, 4, 7, 8]),   # X (2^31 - 1) x 3: keys to 6.4e9, rows and columns in 64 bits
    ("one_column", 1, [0, 1]),       # a one-dimensional X: its key 2^31 - 2 is its row
])
def test_sparse_variable_keys_beyond_int32(px, layout, case, ecols, want_sp):
    w = product_loops.check_wide(px, product_loops.wide_matrix_times_sparse_variable, layout, case)
    assert w.result.sp == want_sp
    m = cells_matrix(max(i for i, _ in w.matrix) + 1, B31, w.matrix)
    assert same_elements(w.result, model(m, w.operand, ecols))


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("ecols, rows, want_sp", [
    (1, [0, B31 - 1], [0, 2**31 - 2]),
    (2, [0, (1 << 30) - 2], [0, 1, 2**31 - 4, 2**31 - 3]),
])
def test_dense_variable_linear_index_at_the_int32_top(px, layout, ecols, rows, want_sp):
    # msubi*ecols + k is formed in int32 (the result has fewer than 2^31 elements): its largest values.
    w = product_loops.check_wide(px, product_loops.wide_matrix_times_dense_variable, layout, ecols, rows)
    assert w.result.sp == want_sp
    assert same_elements(w.result, model(cells_matrix(rows[-1] + 1, 1, w.matrix), w.operand, ecols))


@pytest.mark.parametrize("seed", range(60))
def test_passes_match_plain_loops(px, seed):
    # Each call beside its plain loop on copies of the same stacks: results and every buffer slot agree,
    # from fresh and running positions and totals, on strided and "l"-format stacks.
    product_loops.check(px, "matrix_times_variable", seed)
