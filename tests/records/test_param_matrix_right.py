"""Records times a sparse parameter matrix on the right, R = E.P."""
import numpy as np
import pytest

from support.param_products import (Bench, ParamMatrix, assert_records_equal, call, expected_record, flat,
                                    int_params, operand, random_params, ref_right, reserve, result, segments, sizes,
                                    snapshot, unchanged, variables)
from support.records import Record, Term, random_record

LAYOUTS = [dict(step=1, fmt="q"), dict(step=2, fmt="q"), dict(step=1, fmt="l")]


def run(px, bench, e, pm, ecols, pcols, ebatch=0):
    """Column order of P, count, reserve, fill; returns (counts, result placement, fill return)."""
    pe = bench.w.put(e)
    pm.put(bench.x, cols=pcols)
    ops = dict(operand(pe), ecols=ecols, pcols=pcols, ebatch=ebatch)
    counts = call(px, 355 if e.hassp else 354, bench, ops, pm.args(), rncodeatom=0, rnelem=0, rnnz=0)
    natoms, nelem, nnz = counts
    res = reserve(bench.r, (e.shape[0], pcols), nelem, nnz, natoms)
    snap = snapshot(bench)
    out = call(px, 356, bench, ops, pm.args(), result(res), code_pos=0, elem_pos=0, term_pos=0)
    assert unchanged(bench, snap)
    return counts, res, out


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("sparse", [False, True])
@pytest.mark.parametrize("code", [False, True])
def test_random_against_numpy(px, layout, sparse, code):
    rng = np.random.default_rng([sparse, code, layout["step"], 31])
    params = int_params(rng)
    for _ in range(5):
        rows, ecols, pcols = (int(v) for v in rng.integers(1, 5, size=3))
        e = random_record(rng, (rows, ecols), sparse=sparse, code=code, nparams=len(params))
        pm = random_params(rng, (ecols, pcols), nparams=len(params))
        bench = Bench(**layout)
        counts, res, out = run(px, bench, e, pm, ecols, pcols, ebatch=rows)
        model = ref_right(e, pm, ecols, pcols, ebatch=rows)
        assert counts == sizes(e, model)
        assert out == (counts[0], counts[1], counts[2])
        got = bench.r.get(res)
        assert_records_equal(got, expected_record(e, model, (rows, pcols)))
        assert bench.r.untouched_outside(segments(res))
        idx = variables(e)
        ev = flat(e, idx, params).reshape(rows, ecols, len(idx))
        want = np.einsum("rkv,kc->rcv", ev, pm.dense((ecols, pcols), params))
        np.testing.assert_array_equal(flat(got, idx, params).reshape(want.shape), want)


def test_dense_and_fully_stored_sparse_agree(px):
    # A sparse E that stores every position gives the same record as the dense E.
    rng = np.random.default_rng(5)
    dense = random_record(rng, (3, 4), code=True)
    sparse = Record(dense.shape, dense.elems, sp=list(range(12)))
    pm = random_params(rng, (4, 3), density=0.6)
    got = []
    for e in (dense, sparse):
        bench = Bench()
        _, res, _ = run(px, bench, e, pm, 4, 3, ebatch=3)
        got.append(bench.r.get(res))
    assert_records_equal(got[0], got[1])


def test_worked_example(px):
    # P holds (0, 1) and (2, 1); E's row 0 stores columns 1 and 2: only k = 2 meets.
    e = Record((1, 3), [[Term(4, 1.0)], [Term(6, 2.0), Term(7, 3.0)]], sp=[1, 2])
    pm = ParamMatrix([0 * 2 + 1, 2 * 2 + 1], [8, 9])
    bench = Bench()
    counts, res, _ = run(px, bench, e, pm, ecols=3, pcols=2)
    assert counts == (6, 1, 2)
    got = bench.r.get(res)
    assert got.sp == [1]
    assert [t.nidx for t in got.elems[0]] == [6, 7]
    assert [t.code[1][1] for t in got.elems[0]] == [9.0, 9.0]


def test_empty_parameter_matrix_and_empty_batch(px):
    e = Record((2, 2), [[Term(1, 1.0)]] * 4)
    bench = Bench()
    pe = bench.w.put(e)
    ops = dict(operand(pe), ecols=2, pcols=2, ebatch=2)
    empty = dict(pnnz=0, xperm_base=0, xsp_base=0, xpar_base=0)
    for n in (354, 355):
        assert call(px, n, bench, ops, empty, rncodeatom=3, rnelem=4, rnnz=5) == (3, 4, 5)
    res = reserve(bench.r, (2, 2), 0, 0, 0)
    snap = snapshot(bench, "wxr")
    for hassp in (0, 1):
        assert call(px, 356, bench, ops, empty, result(res), hassp=hassp, code_pos=1, elem_pos=2,
                    term_pos=3) == (1, 2, 3)
    assert unchanged(bench, snap)
    pm = ParamMatrix([0, 3], [1, 2]).put(bench.x, cols=2)
    ops["ebatch"] = 0
    assert call(px, 354, bench, ops, pm.args(), rncodeatom=0, rnelem=0, rnnz=0) == (0, 0, 0)
    assert call(px, 356, bench, ops, pm.args(), result(reserve(bench.r, (0, 2), 0, 0, 0)), hassp=0,
                code_pos=0, elem_pos=0, term_pos=0) == (0, 0, 0)


def test_column_naming_empty_elements(px):
    # P's column 1 names only E elements without terms.
    pm = ParamMatrix([0 * 2 + 0, 1 * 2 + 1], [1, 2])
    dense = Record((2, 2), [[Term(5, 1.0)], [], [Term(6, 1.0)], []])
    bench = Bench()
    counts, res, _ = run(px, bench, dense, pm, 2, 2, ebatch=2)
    got = bench.r.get(res)
    assert got.sp == [0, 1, 2, 3] and [len(x) for x in got.elems] == [1, 0, 1, 0]
    # A sparse E gets an empty element only where a stored element matched.
    sparse = Record((2, 2), [[Term(5, 1.0)], [], [Term(6, 1.0)]], sp=[0, 1, 2])
    bench = Bench()
    counts, res, _ = run(px, bench, sparse, pm, 2, 2)
    got = bench.r.get(res)
    assert got.sp == [0, 1, 2] and [len(x) for x in got.elems] == [1, 0, 1]


def test_sparse_row_without_matching_column(px):
    e = Record((2, 3), [[Term(5, 1.0)], [Term(6, 1.0)]], sp=[0, 4])  # (0, 0) and (1, 1)
    pm = ParamMatrix([1 * 2 + 0], [3])                                 # P(1, 0) only
    bench = Bench()
    counts, res, _ = run(px, bench, e, pm, 3, 2)
    assert counts == (3, 1, 1)
    assert bench.r.get(res).sp == [1 * 2 + 0]


def test_shapes_beyond_int32_positions(px):
    # Dense E: result keys c + pcols*b pass 2^31 within the batch.
    pcols, ebatch, ecols = 1_000_003, 2500, 2
    pm = ParamMatrix([0 * pcols + 5, 1 * pcols + 999_999], [1, 2])
    elems = [[] for _ in range(ebatch * ecols)]
    for b in (0, 1, 2146, 2147, 2499):
        elems[b * ecols + 1] = [Term(b + 1, 1.0)]
    dense = Record((ebatch, ecols), elems)
    bench = Bench(size=16384)
    counts, res, _ = run(px, bench, dense, pm, ecols, pcols, ebatch=ebatch)
    model = ref_right(dense, pm, ecols, pcols, ebatch=ebatch)
    assert counts == sizes(dense, model)
    got = bench.r.get(res)
    assert max(got.sp) > 2**31
    assert_records_equal(got, expected_record(dense, model, got.shape))
    # Sparse E: its linear indexes and the result keys pass 2^31, and rows stay whole.
    ecols, pcols = 3, 5
    rows = [0, 715_827_882, 715_827_883, 1_000_000_000]
    sp = [r * ecols + k for r in rows for k in (0, 2)]
    sparse = Record((rows[-1] + 1, ecols), [[Term(i + 1, 1.0)] for i in range(len(sp))], sp=sp)
    pm = ParamMatrix([0 * pcols + 4, 2 * pcols + 1, 2 * pcols + 4], [1, 2, 3])
    bench = Bench()
    counts, res, _ = run(px, bench, sparse, pm, ecols, pcols)
    model = ref_right(sparse, pm, ecols, pcols)
    assert counts == sizes(sparse, model)
    got = bench.r.get(res)
    assert_records_equal(got, expected_record(sparse, model, got.shape))
    assert got.sp == sorted(set(got.sp)) and max(got.sp) > 2**32


# ---------------------------------------------------------------------------
# Keys beyond the int32 range
# ---------------------------------------------------------------------------

def big_sparse_case():
    """A sparse E (3 x 2*10^9) whose row 1 straddles 2^31 and whose linear indexes reach 2^32 + 5 (5 in its
    low 32 bits), times P (2*10^9 x 3) whose keys 3k + c reach 2^31, 2^32 + 5 and beyond."""
    ecols, pcols = 2_000_000_000, 3
    ks = [5, 294_967_301, 715_827_882, 1_431_655_767, 1_999_999_999]
    ek = [(0, 5), (0, 1_431_655_767), (1, 5), (1, 715_827_882), (1, 1_999_999_999), (2, 294_967_301), (2, 5)]
    ek.sort()
    e = Record((3, ecols), [[Term(2**40 + q, 1.0 + q), Term(~(2**33) - q, -1.0)] for q in range(len(ek))],
               sp=[r * ecols + k for r, k in ek])
    assert 2**32 + 5 in e.sp and e.sp[2] < 2**31 < e.sp[3]
    # Column 1 starts past 2^31: its first row is the 1431655767 of 2^32 + 6.
    keys = sorted([k * pcols + c for k in ks for c in (0, 2)] + [k * pcols + 1 for k in ks[3:]])
    assert 2**31 in keys and 2**32 + 5 in keys
    return e, ParamMatrix(keys, list(range(len(keys)))), ecols, pcols, 0


def dense_at_limit_case():
    """A dense E (1 x 3) times P (3 x (2^31 - 1)): keys k*pcols + c pass 2^32 (column 7 starts past 2^31)
    while the result keys c + pcols*b stay at the top of the int32 range."""
    ecols, pcols = 3, 2**31 - 1
    e = Record((1, ecols), [[Term(2**32 + 5, 1.0), Term(5, 2.0)], [], [Term(-(2**40), 3.0)]])
    keys = sorted([k * pcols + c for k in (0, 1, 2) for c in (5, pcols - 1) if (k, c) != (1, pcols - 1)] +
                  [1 * pcols + 7, 2 * pcols + 7])
    assert keys[-1] > 2**32
    return e, ParamMatrix(keys, list(range(len(keys)))), ecols, pcols, 1


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("case", [big_sparse_case, dense_at_limit_case], ids=["sparse", "dense-at-limit"])
def test_keys_beyond_int32(px, layout, case):
    e, pm, ecols, pcols, ebatch = case()
    bench = Bench(**layout)
    counts, res, out = run(px, bench, e, pm, ecols, pcols, ebatch=ebatch)
    model = ref_right(e, pm, ecols, pcols, ebatch=ebatch)
    assert counts == sizes(e, model) and out == counts
    assert model and all(pairs for _, pairs in model)
    got = bench.r.get(res)
    assert_records_equal(got, expected_record(e, model, (e.shape[0], pcols)))
    assert bench.r.untouched_outside(segments(res))
