"""Sums and products of records whose code is a single atom in all.

Such a record carries code: its atom is copied and its terms get the scale
suffix (op_const, c)(op_mul), while operands without code beside it in a
weighted sum get one filler atom per term.
"""
import pytest

from support import product_loops
from support.algebra import call, model_pattern, model_scalar, model_weighted_sum
from support.arrays import f64, i32, i64
from support.one_atom import one_atom, one_atom_operand, operands
from support.structure import (LAYOUTS, Stacks, operand_args, operand_table, reserve, result_args, segments,
                               size)


# ---------------------------------------------------------------------------
# Weighted sums of an operand table
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("entry, table, scalars, want", [
    (497, dict(ncodeatom=[0, 1, 0]), dict(hascode=0, nrec=3), True),
    (497, dict(ncodeatom=[1]), dict(hascode=0, nrec=1), True),
    # the atom and its two suffix atoms per term, one filler per term of the other
    (498, dict(ncodeatom=[1, 0], nnz=[2, 2]), dict(hascode=1, nrec=2, rncodeatom=0, rnnz=0), (1 + 4 + 2, 4)),
    (498, dict(ncodeatom=[0, 1], nnz=[3, 1]), dict(hascode=1, nrec=2, rncodeatom=5, rnnz=1), (5 + 3 + 3, 5)),
    (499, dict(ncodeatom=[1, 0], nelem=[1, 1], nnz=[2, 2], sp_base=[0, 1]),
     dict(hascode=1, nrec=2, rncodeatom=0, rnelem=0, rnnz=0), (1 + 4 + 2, 2, 4)),
])
def test_counts_of_a_table_with_one_atom(px, entry, table, scalars, want):
    t = {k: i32(v) for k, v in table.items()}
    assert call(px, entry, t, scalars, wi64=i64([3, 5])) == want


def weighted_table(placed, w):
    t = operand_table(placed)
    t["nd"], t["w"] = t["nds"], f64(w)
    return t


def sum_dense(px, st, t, recs):
    """The dense form: counts, shape, atom and term buckets, per-operand counts, prefix sums, scatters."""
    nrec = len(recs)
    hascode = int(call(px, 497, t, hascode=0, nrec=nrec))
    rnca, rnnz = call(px, 498, t, hascode=hascode, nrec=nrec, rncodeatom=0, rnnz=0)
    rnelem = size(recs[0].shape)
    q = reserve(st.r, recs[0].shape, rnelem, rnnz, rnca, False, preset=False, write_shape=False)
    call(px, 500, t, st.arrays(), rshape_base=q.shape_base)
    common = dict(st.arrays(), hascode=hascode, rnelem=rnelem, xcode_base=st.x.alloc("i32", rnelem + 1),
                  rptr_base=q.ptr_base)
    for step in (501, 502, "count", 505, 506, "scatter", 509):
        for i, r in enumerate(recs if isinstance(step, str) else [None]):
            n = step if r is None else {"count": 503, "scatter": 507}[step] + (not r.hassp)
            call(px, n, t, common, result_args(q), opnum=i)
    call(px, 501, common, rnelem=0)
    st.r.i32[q.codeptr_base] = 0  # the caller's
    return q, hascode


def sum_sparse(px, st, t, recs):
    hascode = int(call(px, 497, t, hascode=0, nrec=len(recs)))
    rnca, rnelem, rnnz = call(px, 499, t, st.arrays(), hascode=hascode, nrec=len(recs), rncodeatom=0, rnelem=0,
                              rnnz=0)
    q = reserve(st.r, recs[0].shape, rnelem, rnnz, rnca, True, write_shape=False)
    call(px, 500, t, st.arrays(), rshape_base=q.shape_base)
    call(px, 510, t, result_args(q), st.arrays(), hascode=hascode, nrec=len(recs))
    return q, hascode


# the form and the operands' kinds (for support.one_atom.operands)
SUMS = {
    "dense-atom-first": (sum_dense, [("atom", (2, 3), None, 4), ("plain", (2, 3), None)]),
    "dense-plain-first": (sum_dense, [("plain", (2, 3), [1, 2, 5]), ("atom", (2, 3), [0, 4], 1),
                                      ("plain", (2, 3), None)]),
    "dense-empty": (sum_dense, [("empty", (2, 3), [1, 2]), ("atom", (2, 3), None, 5)]),
    "sparse-atom-first": (sum_sparse, [("atom", (2, 3), [1, 3, 4], 2), ("plain", (2, 3), [0, 3])]),
    "sparse-plain-first": (sum_sparse, [("plain", (2, 3), [2]), ("atom", (2, 3), [2, 5], 0)]),
}


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("alone", [True, False], ids=["alone", "among-plain-terms"])
@pytest.mark.parametrize("name", list(SUMS))
def test_weighted_sum_with_one_atom_operand(px, layout, alone, name):
    run, kinds = SUMS[name]
    recs = operands(kinds, alone)
    w = [1.5, -2.0, 3.0][:len(recs)]
    st = Stacks(layout)
    placed = [st.w.put(r) for r in recs[:-1]] + [st.put(recs[-1])]
    q, hascode = run(px, st, weighted_table(placed, w), recs)
    assert hascode == 1
    want = model_weighted_sum(recs, w, hascode, sparse=run is sum_sparse)
    assert st.r.get(q) == want and q.ncodeatom == want.ncodeatom
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


# ---------------------------------------------------------------------------
# Products with a linear pattern and with a scalar
# ---------------------------------------------------------------------------

def pattern_product(px, st, e, fmt, msp, mcof, flag=None):
    """Count and fill; the fill uses the atom total only for its sign, so `flag` may stand in for it."""
    p = st.put(e)
    args = dict(operand_args(p), msp=i64(msp, fmt), mcof=f64(mcof))
    rnca, rnelem, rnnz = call(px, 447, args, st.arrays(), rncodeatom=0, rnelem=0, rnnz=0)
    q = reserve(st.r, e.shape, rnelem, rnnz, rnca, True, preset=False, write_shape=False)
    call(px, 449, args, result_args(q), st.arrays(), rncodeatom=rnca if flag is None else flag, rnd=e.nd)
    return q, model_pattern(e, msp, mcof)


def scalar_product(px, st, e, fmt, alpha):
    p = st.put(e)
    q = reserve(st.r, e.shape, e.nelem, e.nnz, e.ncodeatom + 2 * e.nnz, e.hassp, preset=False, write_shape=False)
    call(px, 450, operand_args(p), result_args(q), st.arrays(), alpha=alpha, nnz=e.nnz)
    return q, model_scalar(e, alpha)


# name: (runner, pattern of the (2, 3) record or None, element with the atom, the runner's arguments)
PRODUCTS = {
    "pattern-dense": (pattern_product, None, 4, dict(msp=[0, 4, 5], mcof=[2.0, -3.0, 0.5])),
    "pattern-sparse": (pattern_product, [1, 2, 4], 1, dict(msp=[0, 2, 4, 6], mcof=[2.0, -3.0, 0.5, 4.0])),
    "pattern-flag-one": (pattern_product, [1, 2, 4], 1, dict(msp=[2, 4], mcof=[2.0, -3.0], flag=1)),
    "scalar-dense": (scalar_product, None, 2, dict(alpha=-1.5)),
    "scalar-sparse": (scalar_product, [0, 5], 1, dict(alpha=2.5)),
}


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("alone", [True, False], ids=["alone", "among-plain-terms"])
@pytest.mark.parametrize("name", list(PRODUCTS))
def test_product_keeps_the_one_atom(px, layout, alone, name):
    run, sp, at, kw = PRODUCTS[name]
    e = one_atom((2, 3), at, sp, alone)
    st = Stacks(layout)
    q, want = run(px, st, e, st.fmt, **kw)
    assert st.r.get(q) == want
    assert q.ncodeatom == want.ncodeatom > 0
    assert st.r.untouched_outside(segments(q))
    assert st.w_unchanged()


# ---------------------------------------------------------------------------
# Products with constant matrices, beside their plain loops
# ---------------------------------------------------------------------------

RECORD_SCENARIOS = ["matrix_times_scalar", "diagonal_record_matrix", "diagonal_matrix_record",
                    "record_times_sparse_matrix", "sparse_record_times_dense_matrix", "matrix_times_record",
                    "dense_record_times_dense_matrix"]


def scenario_runs(px, scenario, seeds):
    """Runs the scenario on each seed, naming the seed of a failing run."""
    for seed in seeds:
        try:
            product_loops.check(px, scenario, seed)
        except AssertionError as err:
            raise AssertionError(f"{scenario}, seed {seed}: {err}") from None


@pytest.mark.parametrize("scenario", RECORD_SCENARIOS)
def test_matrix_products_of_one_atom_operands_match_plain_loops(px, monkeypatch, scenario):
    # Each scenario's operand record gets a single atom in all; every count and fill call is run beside its
    # plain loop on copies of the same stacks, results and every buffer slot compared.
    made = []

    def operand(*args):
        made.append(one_atom_operand(*args))
        return made[-1]

    monkeypatch.setattr(product_loops, "random_operand", operand)
    scenario_runs(px, scenario, range(150))
    assert [r.ncodeatom for r in made] == [1 if r.elems else 0 for r in made]
    assert sum(r.ncodeatom for r in made) >= 50


# The fills that use the count's atom total only for its sign, by scenario: diag(M*E) of a dense E and M*E.
# The caller may pass any positive value for a result with code, 1 included.
SIGN_ONLY = {"diagonal_matrix_record": {442}, "matrix_times_record": {466, 467, 468}}


@pytest.mark.parametrize("scenario", sorted(SIGN_ONLY))
def test_fills_take_an_atom_total_of_one_for_code(px, monkeypatch, scenario):
    # The scenarios beside their plain loops, with 1 in place of every positive atom total these fills get.
    run = product_loops.Env.run
    flagged = set()

    def run_with_flag_one(env, n, s):
        if n in SIGN_ONLY[scenario] and s["rncodeatom"] > 0:
            flagged.add(n)
            s = dict(s, rncodeatom=1)
        return run(env, n, s)

    monkeypatch.setattr(product_loops.Env, "run", run_with_flag_one)
    scenario_runs(px, scenario, range(200))
    assert flagged == SIGN_ONLY[scenario]
