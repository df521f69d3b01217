"""M*E of a constant matrix and a record (sparse or dense M and E), and E*M of two dense operands."""
import numpy as np
import pytest

from support import product_loops
from support.matrix_products import (LAYOUTS, Bench, Matrix, call, cells_matrix, coefficients, column_sort, expand,
                                     full_matrix, matrix_args, matrix_positions, matrix_times_record as run, operand,
                                     pattern, product, random_matrix, read, record_positions, reserve, result,
                                     same_elements, sizes, stored, stored_matrix, variables, written)
from support.records import STACK_IDS, STACK_LAYOUTS, Record, Term, random_record

COMBOS = [("sparse", "sparse"), ("dense", "sparse"), ("sparse", "dense")]
GRID = {("sparse", "sparse"): "matched", ("dense", "sparse"): "all", ("sparse", "dense"): "left_rows"}


def model(m, e, ecols, mform, eform):
    elems = product(matrix_positions(m, dense=mform == "dense"), record_positions(e, ecols), m.rows, ecols,
                    GRID[(mform, eform)])
    return expand(e, [(key, [(el, v) for v, el in pairs]) for key, pairs in elems], (m.rows, ecols),
                  e.ncodeatom > 0, sparse=mform == "sparse")


@pytest.mark.parametrize("layout", LAYOUTS, ids=["plain", "strided", "fmt-l", "strided-fmt-l"])
@pytest.mark.parametrize("mform, eform", COMBOS)
@pytest.mark.parametrize("code", [False, True])
def test_random_products_against_numpy(px, layout, mform, eform, code):
    rng = np.random.default_rng([len(mform), len(eform), code, layout["step"], len(layout["fmt"])])
    for _ in range(6):
        mrows, inner, ecols = (int(v) for v in rng.integers(1, 5, size=3))
        m = random_matrix(rng, mrows, inner, density=0.5)
        e = random_record(rng, (inner, ecols), sparse=eform == "sparse", density=0.6, code=code)
        bench = Bench(**layout)
        counts, res, out, got = run(px, bench, m, e, ecols, mform == "sparse")
        want = model(m, e, ecols, mform, eform)
        assert counts == sizes(want)
        assert got == want
        natoms, nelem, nnz = counts
        if (mform, eform) == ("dense", "sparse"):
            assert out == (natoms, nelem, nnz)
        elif eform == "dense":
            assert out == (natoms, nelem, m.nnz, nnz)
        assert bench.r.untouched_outside(written(res))
        assert bench.unchanged(bench.w_snap, "w")
        if (mform, eform) == ("sparse", "sparse"):
            assert got.sp == pattern(stored_matrix(m), stored(e, (inner, ecols)))
        idx = variables(e)
        expect = np.einsum("ig,gjv->ijv", m.dense(), coefficients(e, idx, (inner, ecols)))
        np.testing.assert_array_equal(coefficients(got, idx, (mrows, ecols)), expect)


def test_storage_forms_give_one_tensor(px):
    rng = np.random.default_rng(5)
    m = random_matrix(rng, 4, 3, density=0.6)
    e_sparse = random_record(rng, (3, 5), sparse=True, density=0.5, code=True)
    e_dense = Record(e_sparse.shape, [[] for _ in range(15)])
    for k, lin in enumerate(e_sparse.sp):
        e_dense.elems[lin] = e_sparse.elems[k]
    idx = variables(e_sparse)
    tensors = []
    for msparse, e in [(True, e_sparse), (False, e_sparse), (True, e_dense)]:
        _, _, _, got = run(px, Bench(), m, e, 5, msparse)
        tensors.append(coefficients(got, idx, (4, 5)))
    # A dense M stored as triplets with every entry (zeros included) gives the same tensor.
    _, _, _, full = run(px, Bench(), full_matrix(m), e_sparse, 5, True)
    tensors.append(coefficients(full, idx, (4, 5)))
    for t in tensors[1:]:
        np.testing.assert_array_equal(t, tensors[0])


def test_sparse_dense_fill_split_at_row_runs(px):
    rng = np.random.default_rng(8)
    m = Matrix(5, 3, [0, 0, 2, 3, 3, 3, 4], [0, 2, 1, 0, 1, 2, 2], [1.0, 2.0, -1.0, 3.0, 0.0, 2.0, -2.0])
    e = random_record(rng, (3, 2), code=True)
    bench = Bench()
    counts, res, _, whole = run(px, bench, m, e, 2, True)
    natoms, nelem, nnz = counts
    bench2 = Bench()
    pe = bench2.w.put(e)
    margs = matrix_args(bench2, m, True)
    res2 = reserve(bench2.r, nelem, nnz, natoms)
    pos = dict(code_pos=0, elem_pos=0, term_pos=0)
    for start, end in [(0, 2), (2, 3), (3, 3), (3, 6), (6, 7)]:
        out = call(px, 468, bench2, operand(pe), margs, result(res2), pos, ecols=2, rncodeatom=natoms, mpos=start,
                   mend=end)
        code_pos, elem_pos, mpos, term_pos = out
        assert mpos == end
        pos = dict(code_pos=code_pos, elem_pos=elem_pos, term_pos=term_pos)
    assert (pos["code_pos"], pos["elem_pos"], pos["term_pos"]) == (natoms, nelem, nnz)
    assert read(bench2.r, res2, (5, 2)) == whole
    # A range that starts at or past its end returns every position as passed.
    assert call(px, 468, bench2, operand(pe), margs, result(res2), code_pos=4, elem_pos=5, term_pos=6, ecols=2,
                rncodeatom=natoms, mpos=7, mend=3) == (4, 5, 7, 6)


def test_sparse_product_edges(px):
    # E (3 x 3): column 1 has no element; E(2, 2) matches but has no terms.
    e = Record((3, 3), [[Term(4, 1.0, [(2, 3.0), (1, 0.0), (5, 0.0)])], [Term(5, 2.0, [(2, 1.0)])], []],
               sp=[0, 5, 8])
    m = Matrix(2, 3, [0, 1, 1], [0, 1, 2], [2.0, 0.0, -1.0])
    bench = Bench()
    counts, res, _, got = run(px, bench, m, e, 3, True)
    # (0, 0): E(0, 0)*2; (1, 2): E(1, 2)*0 then E(2, 2)*(-1) which adds no term.
    assert got.sp == [0, 5]
    assert [len(x) for x in got.elems] == [1, 1]
    assert got.elems[0][0].code[:3] == [(2, 3.0), (1, 0.0), (5, 0.0)] and len(got.elems[0][0].code) == 5
    assert got.elems[1][0].cof == 0.0 and got.elems[1][0].code[-2][1] == 0.0
    assert counts == (5 + 3, 2, 2)
    # Dense M: every (i, j) is an element, column 1 of E included, with no sp.
    counts, res, out, got = run(px, Bench(), m, e, 3, False)
    assert counts[1] == 6 and got.sp is None and [len(x) for x in got.elems] == [1, 0, 1, 1, 0, 1]


def test_empty_matrix(px):
    e = random_record(np.random.default_rng(1), (2, 2), sparse=True, density=1.0, code=True)
    bench = Bench()
    pe = bench.w.put(e)
    ops = dict(operand(pe), ecols=2, rncodeatom=7, rnelem=8, rnnz=9)
    ops.update(column_sort(px, bench, pe, e.nelem, 2))
    empty = dict(msubi=None, msubj=None, mval=None, mnnz=0, mrows=3, msparse=1)
    assert call(px, 464, bench, ops, empty) == (7, 8, 9)
    assert call(px, 465, bench, ops, empty) == (7, 8, 9)
    snap = bench.snapshot()
    assert call(px, 466, None, ops, empty, rcconst_base=0, rcode_base=0, rcodeptr_base=0, rcof_base=0,
                rnidxs_base=0, rptr_base=0, rsp_base=0, rncodeatom=5, rf64=None, ri32=None, ri64=None,
                wf64=bench.w.f64, wi32=bench.w.i32, wi64=bench.w.i64, xi32=bench.x.i32) is None
    assert call(px, 468, None, ops, empty, rcconst_base=0, rcode_base=0, rcodeptr_base=0, rcof_base=0,
                rnidxs_base=0, rptr_base=0, rsp_base=0, rncodeatom=5, rf64=None, ri32=None, ri64=None, wf64=None,
                wi32=None, wi64=None, code_pos=1, elem_pos=2, term_pos=3, mpos=0, mend=0) == (1, 2, 0, 3)
    assert bench.unchanged(snap)
    # A dense M sets the totals from the closed form; with no rows they are 0.
    dense = dict(msubi=None, msubj=None, mnnz=0, mrows=0, msparse=0)
    for n in (464, 465):
        assert call(px, n, None, ops, dense, wi32=None, wi64=None, xi32=None) == (0, 0, 0)
        assert call(px, n, None, ops, dense, wi32=None, wi64=None, xi32=None, ncodeatom=0) == (7, 0, 0)
        assert call(px, n, None, ops, dense, wi32=None, wi64=None, xi32=None, mrows=3, nnz=5, ncodeatom=4) == \
            (3 * 4 + 2 * 15, 6, 15)


def test_dense_count_widths(px):
    # rnnz is int64 and set from mrows*nnz, beyond 2^31.
    args = dict(codeptr_base=0, ecols=1, mrows=70000, msparse=0, mnnz=0, msubi=None, msubj=None, ncodeatom=0,
                nnz=40000, ptr_base=0, rncodeatom=0, rnelem=0, rnnz=0, wi32=None)
    assert call(px, 465, None, args) == (0, 70000, 70000 * 40000)


def test_column_sort(px):
    bench = Bench()
    e = Record((4, 3), [[] for _ in range(5)], sp=[2, 3, 5, 6, 11])
    pe = bench.w.put(e)
    order = column_sort(px, bench, pe, 5, 3)
    xperm, xptr = order["xperm_base"], order["xptr_base"]
    # Columns 2, 0, 2, 0, 2: column 0 holds elements 1, 3; column 2 holds 0, 2, 4.
    assert list(bench.x.i32[xperm:xperm + 5]) == [1, 3, 0, 2, 4]
    assert list(bench.x.i32[xptr:xptr + 4]) == [0, 2, 2, 5]
    assert bench.x.untouched_outside({"i32": [(xperm, 5), (xptr, 4)]})
    # Nothing to sort: the slots are cleared; ecols < 0 still writes slot 0.
    for ecols, slots in [(2, 3), (-1, 1)]:
        bench = Bench()
        assert call(px, 463, bench, ecols=ecols, xperm_base=20, xptr_base=10, nelem=0, sp_base=0, wi64=None) is None
        assert list(bench.x.i32[10:10 + slots]) == [0] * slots
        assert bench.x.untouched_outside({"i32": [(10, slots)]})
    with pytest.raises(TypeError):
        call(px, 463, None, ecols=1, xperm_base=0, xptr_base=0, nelem=0, sp_base=0, wi64=None, xi32=None)


@pytest.mark.parametrize("eform", ["sparse", "dense"])
def test_linear_index_beyond_int32(px, eform):
    # Rows of M far down: i*ecols + j passes 2^31 and must not wrap.
    ecols = 4
    rows = [1, 600_000_000]
    m = Matrix(600_000_001, 2, [rows[0], rows[1], rows[1]], [1, 0, 1], [2.0, 3.0, -1.0])
    if eform == "sparse":
        e = Record((2, ecols), [[Term(1, 1.0)], [Term(2, 1.0)], [Term(3, 1.0)]], sp=[0, 4, 7])
    else:
        e = Record((2, ecols), [[Term(10 + k, 1.0)] for k in range(8)])
    counts, res, _, got = run(px, Bench(), m, e, ecols, True)
    want = model(m, e, ecols, "sparse", eform)
    assert got == want
    assert max(got.sp) > 2**31 and got.sp == sorted(got.sp)
    assert got.sp[-1] == rows[1] * ecols + (3 if eform == "sparse" else 3)


@pytest.mark.parametrize("code", [False, True])
def test_dense_record_times_dense_matrix(px, code):
    rng = np.random.default_rng(4 + code)
    for layout in LAYOUTS:
        erows, ecols, mcols = 3, 4, 2
        e = random_record(rng, (erows, ecols), code=code)
        m = random_matrix(rng, ecols, mcols, density=1.0)
        bench = Bench(**layout)
        pe = bench.w.put(e)
        nnz = mcols * e.nnz
        natoms = mcols * (e.ncodeatom + 2 * e.nnz) if code else 0
        res = reserve(bench.r, erows * mcols, nnz, natoms, sparse=False)
        out = call(px, 460, bench, operand(pe), result(res), erows=erows, ecols=ecols, mcols=mcols,
                   mval=m.dense_values(layout["step"]), code_pos=0, elem_pos=0, term_pos=0)
        assert out == (natoms, erows * mcols, nnz)
        got = read(bench.r, res, (erows, mcols))
        elems = product(record_positions(e, ecols), matrix_positions(m, dense=True), erows, mcols, "all")
        assert got == expand(e, elems, (erows, mcols), code, sparse=False)
        assert bench.r.untouched_outside(written(res))
        idx = variables(e)
        np.testing.assert_array_equal(coefficients(got, idx, (erows, mcols)),
                                      np.einsum("igv,gj->ijv", coefficients(e, idx, (erows, ecols)), m.dense()))


def test_sparse_count_term_total_is_int64(px):
    rng = np.random.default_rng(12)
    m = random_matrix(rng, 3, 3, density=0.8)
    e = random_record(rng, (3, 2), sparse=True, density=0.8, maxterms=2)
    counts, _, _, _ = run(px, Bench(), m, e, 2, True)
    bench = Bench()
    pe = bench.w.put(e)
    ops = dict(operand(pe), ecols=2, rncodeatom=0, rnelem=0, rnnz=2**31 - 1)
    ops.update(column_sort(px, bench, pe, e.nelem, 2))
    assert call(px, 464, bench, ops, matrix_args(bench, m, True)) == (0, counts[1], 2**31 - 1 + counts[2])


# ---------------------------------------------------------------------------
# keys past 2^31
# ---------------------------------------------------------------------------

B31 = product_loops.B31


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("code", [False, True])
def test_sparse_record_keys_beyond_int32(px, layout, code):
    # M (2^30 - 1) x (2^31 - 1) times a sparse E (2^31 - 1) x 2: E's keys reach 2^32 - 3 (columns from 64-bit
    # remainders in the sort, rows from 64-bit divisions in the merge); the result's int32 linear indexes
    # i*2 + j come within 3 of 2^31.
    w = product_loops.check_wide(px, product_loops.wide_sparse_matrix_times_sparse_record, layout, code)
    assert w.result.sp == [0, 1, 2**31 - 4, 2**31 - 3]
    assert same_elements(w.result, model(cells_matrix((1 << 30) - 1, B31, w.matrix), w.operand, 2, "sparse",
                                         "sparse"))


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("code", [False, True])
def test_dense_matrix_entries_beyond_int32(px, layout, code):
    # A dense 2 x (2^30 + 2) M, lazily mapped, times E (2^30 + 2) x 2: E's keys pass 2^31, and so does the
    # position i*mcols + r of M's entry (1, 2^30 + 1).
    w = product_loops.check_wide(px, product_loops.wide_dense_matrix_times_sparse_record, layout, code)
    elems = product(w.matrix, record_positions(w.operand, 2), 2, 2, "all")
    want = expand(w.operand, [(key, [(el, v) for v, el in pairs]) for key, pairs in elems], (2, 2), code,
                  sparse=False)
    assert same_elements(w.result, want) and [len(e) for e in w.result.elems] == [3, 3, 3, 3]


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("ecols, rows, want_sp", [
    (1, [0, B31 - 1], [0, 2**31 - 2]),
    (2, [0, (1 << 30) - 2], [0, 1, 2**31 - 4, 2**31 - 3]),
])
@pytest.mark.parametrize("code", [False, True])
def test_dense_record_linear_index_at_the_int32_top(px, layout, ecols, rows, want_sp, code):
    # msubi*ecols + j is formed in int32 (the result has fewer than 2^31 elements): its largest values.
    w = product_loops.check_wide(px, product_loops.wide_sparse_matrix_times_dense_record, layout, code, ecols, rows)
    assert w.result.sp == want_sp
    assert same_elements(w.result, model(cells_matrix(rows[-1] + 1, 1, w.matrix), w.operand, ecols, "sparse",
                                         "dense"))


@pytest.mark.parametrize("eform", ["sparse", "dense"])
@pytest.mark.parametrize("rnnz", [2**31 - 1, 2**40])
def test_sparse_matrix_count_adds_to_an_int64_term_total(px, eform, rnnz):
    # 464 (sparse E) and 465 (dense E) add their terms to an incoming int64 total without wrapping it
    rng = np.random.default_rng(13)
    m = random_matrix(rng, 3, 3, density=0.8)
    e = random_record(rng, (3, 2), sparse=eform == "sparse", density=0.8, maxterms=2)
    counts, _, _, _ = run(px, Bench(), m, e, 2, True)
    bench = Bench()
    pe = bench.w.put(e)
    ops = dict(operand(pe), ecols=2, rncodeatom=0, rnelem=0, rnnz=rnnz)
    if eform == "sparse":
        ops.update(column_sort(px, bench, pe, e.nelem, 2))
    got = call(px, 464 if eform == "sparse" else 465, bench, ops, matrix_args(bench, m, True))
    assert got == (0, counts[1], rnnz + counts[2])


@pytest.mark.parametrize("scenario", ["matrix_times_record", "dense_record_times_dense_matrix"])
@pytest.mark.parametrize("seed", range(60))
def test_passes_match_plain_loops(px, scenario, seed):
    # Each call beside its plain loop on copies of the same stacks: results and every buffer slot agree,
    # from fresh and running positions and totals, on strided and "l"-format stacks.
    product_loops.check(px, scenario, seed)
