"""The product fills M*E (468) and M*X (482) and the sums of two records (489,
491, 495) take a shortcut for contiguous stacks without parameter code.  Each kernel runs on
the same inputs once with every array contiguous and once with some arrays
replaced by strided copies (which take the general path), with and without
code: the returned positions and every buffer must agree bit for bit, and a
strided copy's gaps must stay untouched.  The copies are made a group of
arrays at a time and, since a shortcut must look at every array it reads or
writes, one array at a time."""
import numpy as np
import pytest

from support.arrays import strided
from support.pipeline import (ARGS, ARRAYS, Stack, add_dense_sparse, call, matrix_times_record, push_constant,
                              push_variable, times_parameter)

# Between a strided copy's elements: no index, pointer or value of the data,
# so a shortcut that reads a strided copy as unit stride reads values that show.
GAP = -7
RESULT, OPERAND, MATRIX = ("ri32", "ri64", "rf64"), ("wi32", "wi64", "wf64"), ("msubi", "msubj", "mval")
# Which arrays become strided copies: none (the reference), each group alone, all of them.
LAYOUTS = {"result": RESULT, "operand": OPERAND, "matrix": MATRIX, "all": RESULT + OPERAND + MATRIX}


# The rows of the sums the pipeline does not call, by argument name.
ROWS = dict(ARGS)
ROWS.update({k: v.split() for k, v in {
    489: "acconst_base bcconst_base acode_base bcode_base code_pos acodeptr_base bcodeptr_base acof_base bcof_base "
         "term_pos alpha beta ahascode bhascode anidxs_base bnidxs_base aptr_base bptr_base rcconst_base rcode_base "
         "rcodeptr_base rcof_base rf64 ri32 ri64 rhascode n rnidxs_base rptr_base wf64 wi32 wi64",
    495: "acconst_base bcconst_base acode_base bcode_base acodeptr_base bcodeptr_base acof_base bcof_base alpha beta "
         "ahascode bhascode anelem bnelem anidxs_base bnidxs_base aptr_base bptr_base rcconst_base rcode_base "
         "rcodeptr_base rcof_base rf64 ri32 ri64 rhascode rnidxs_base rptr_base rsp_base asp_base bsp_base wf64 wi32 "
         "wi64",
    482: "mcof mnnz msubi msubj xsubj_base rcof_base rf64 ri32 ri64 rnidxs_base rptr_base rsp_base ecols xi64",
}.items()})


def run(px, entry, kw, names=()):
    """The call on copies of kw's arrays (strided copies for `names`): its
    result and the arrays' values afterwards."""
    args, gaps = {}, []
    for k, v in kw.items():
        if isinstance(v, np.ndarray):
            v = strided(v, fill=GAP) if k in names else v.copy()
            if k in names:
                gaps.append(v.base[1::2])
        args[k] = v
    out = getattr(px, "_c_closure_%d" % entry)(*[args.get(n, None if n in ARRAYS else 0) for n in ROWS[entry]])
    for g in gaps:
        assert np.all(g == GAP), "a kernel wrote between the elements of a strided view"
    return out, {k: np.array(v) for k, v in args.items() if isinstance(v, np.ndarray)}


def same_everywhere(px, entry, kw, layouts=LAYOUTS):
    want, want_arrays = run(px, entry, kw)
    for layout, names in layouts.items():
        got, got_arrays = run(px, entry, kw, [n for n in names if n in kw and kw[n] is not None])
        assert got == want, layout
        for k, a in want_arrays.items():
            assert got_arrays[k].tobytes() == a.tobytes(), (layout, k)
    return want, want_arrays


def stacks(size):
    return Stack(size), Stack(size), Stack(size)


def random_triplets(rng, mrows, mcols, per_row):
    """Row-major triplets with some empty rows."""
    key = np.unique(rng.integers(0, mrows * mcols, size=mrows * per_row))
    key = key[(key // mcols) % 5 != 3]
    return (key // mcols).astype(np.int32), (key % mcols).astype(np.int32), rng.normal(size=len(key))


def operand(px, rng, n, code, size):
    """A dense record of n elements with 0 to several terms each (b + M0 x for
    a sparse M0, b with zeros, x shuffled), times parameter 1 with code: on a
    stack of its own."""
    s0, s1, s2 = stacks(size)
    x = push_variable(px, s0, rng.permutation(3 * n)[:n] + 1)
    msubi, msubj, mval = random_triplets(rng, n, n, 2)
    mx = matrix_times_record(px, x, s1, n, msubi, msubj, mval)
    b = np.where(rng.random(n) < 0.4, 0.0, rng.normal(size=n))
    e = add_dense_sparse(px, push_constant(px, s1, b), mx, s2)
    return times_parameter(px, e, s0.__class__(size), 1) if code else e


# ---------------------------------------------------------------------------
# M*E, E a dense record: the typical request's product
# ---------------------------------------------------------------------------

def product_call(px, rng, mrows, mcols, ecols, code, part):
    """The 468 arguments of M*E for a random M and E of mcols x ecols
    elements, filling `part` (quarters) of M's entries from non-zero result
    positions."""
    size = 40 * (mrows + mcols) * ecols + 256
    e = operand(px, rng, mcols * ecols, code, size)
    w, s2 = e.stack, Stack(size)
    msubi, msubj, mval = random_triplets(rng, mrows, mcols, 4)
    rncodeatom, rnelem, rnnz = call(px, 465, codeptr_base=e.codeptr_base, ecols=ecols, mrows=mrows, msparse=1,
                                    mnnz=len(msubi), msubi=msubi, msubj=msubj, ncodeatom=e.ncodeatom, nnz=e.nnz,
                                    ptr_base=e.ptr_base, wi32=w.i32)
    elem0, term0, code0 = 2, 3, (5 if code else 0)
    rptr = s2.alloc("i32", elem0 + rnelem + 1)
    rsp, rnidxs, rcof = s2.alloc("i64", elem0 + rnelem), s2.alloc("i64", term0 + rnnz), s2.alloc("f64", term0 + rnnz)
    code_bases = {}
    if code:
        code_bases = dict(rcodeptr_base=s2.alloc("i32", term0 + rnnz + 1),
                          rcode_base=s2.alloc("i32", code0 + rncodeatom),
                          rcconst_base=s2.alloc("f64", code0 + rncodeatom))
    lo, hi = part
    mpos = 0 if lo == 0 else int(np.searchsorted(msubi, msubi[len(msubi) * lo // 4]))
    mend = len(msubi) if hi == 4 else int(np.searchsorted(msubi, msubi[len(msubi) * hi // 4]))
    return dict(**e.code_args(), code_pos=code0, cof_base=e.cof_base, ecols=ecols, elem_pos=elem0, mend=mend,
                mpos=mpos, msubi=msubi, msubj=msubj, mval=mval, nidxs_base=e.nidxs_base, term_pos=term0,
                ptr_base=e.ptr_base, rcof_base=rcof, rncodeatom=rncodeatom, rnidxs_base=rnidxs, rptr_base=rptr,
                rsp_base=rsp, **code_bases, **s2.as_result(), **w.as_operand())


@pytest.mark.parametrize("code", [False, True], ids=["plain", "code"])
@pytest.mark.parametrize("ecols", [1, 3])
@pytest.mark.parametrize("part", [(0, 4), (1, 3), (2, 2)], ids=["all", "middle", "empty"])
def test_matrix_times_record_fill(px, code, ecols, part):
    rng = np.random.default_rng(ecols * 10 + part[0])
    kw = product_call(px, rng, 60, 50, ecols, code, part)
    (code_pos, elem_pos, mpos, term_pos), _ = same_everywhere(px, 468, kw)
    assert mpos == kw["mend"]
    assert (elem_pos > kw["elem_pos"]) == (part[0] != part[1])
    assert (code_pos > kw["code_pos"]) == (code and part[0] != part[1])


def test_matrix_times_record_fill_values(px):
    """The fast path's terms are E's native indexes and E's coefficients times
    M's values, entry after entry: the same doubles as a plain product."""
    rng = np.random.default_rng(7)
    kw = product_call(px, rng, 40, 30, 1, False, (0, 4))
    (_, elem_pos, _, term_pos), arrays = same_everywhere(px, 468, kw)
    w32, w64, wf = kw["wi32"], kw["wi64"], kw["wf64"]
    nidx, cof = [], []
    for k in range(kw["mend"]):
        e = kw["msubj"][k]
        for t in range(w32[kw["ptr_base"] + e], w32[kw["ptr_base"] + e + 1]):
            nidx.append(w64[kw["nidxs_base"] + t])
            cof.append(wf[kw["cof_base"] + t] * kw["mval"][k])
    t0 = kw["term_pos"]
    assert term_pos - t0 == len(nidx)
    assert arrays["ri64"][kw["rnidxs_base"] + t0:kw["rnidxs_base"] + term_pos].tolist() == nidx
    assert arrays["rf64"][kw["rcof_base"] + t0:kw["rcof_base"] + term_pos].tobytes() == np.array(cof).tobytes()
    rows = np.unique(kw["msubi"])
    assert elem_pos - kw["elem_pos"] == len(rows)
    assert arrays["ri64"][kw["rsp_base"] + kw["elem_pos"]:kw["rsp_base"] + elem_pos].tolist() == rows.tolist()


# ---------------------------------------------------------------------------
# alpha*A + B: paired (489), dense with sparse (491), sparse with sparse (495)
# ---------------------------------------------------------------------------

# Code of A, code of B, and a result that carries code all the same (fillers).
CODES = [(False, False, False), (False, False, True), (True, False, False), (False, True, False),
         (True, True, False)]


def code_id(code):
    """plain or code; for the sums, which of A, B and the result (r) carry code."""
    if isinstance(code, tuple):
        code = "".join(x for x, v in zip("abr", code) if v)
        return "code-" + code if code else "plain"
    return "code" if code else "plain"


def sparse_operands(px, rng, n, codes, size):
    """Two sparse records M1 x and M2 x on one stack, each times parameter 1
    where it has code."""
    s0, s1 = Stack(size), Stack(size)
    x = push_variable(px, s0, rng.permutation(3 * n)[:n] + 1)
    recs = [matrix_times_record(px, x, s1, n, *random_triplets(rng, n, n, 2)) for _ in range(2)]
    return [times_parameter(px, r, s1, 1) if c else r for r, c in zip(recs, codes)]


def sum_call(px, rng, entry, codes):
    n, size = 40, 4000
    a_code, b_code, extra = codes
    if entry == 495:
        a, b = sparse_operands(px, rng, n, (a_code, b_code), size)
    else:
        b = (sparse_operands(px, rng, n, (b_code, False), size)[0] if entry == 491 else
             operand(px, rng, n, b_code, size))
        a = push_constant(px, b.stack, np.where(rng.random(n) < 0.3, 0.0, rng.normal(size=n)))
        a = times_parameter(px, a, b.stack, 1) if a_code else a
    w, st = a.stack, Stack(size)
    rhascode = int(a_code or b_code or extra)
    atoms = sum(x.ncodeatom + 2 * x.nnz if x.ncodeatom > 0 else x.nnz for x in (a, b)) if rhascode else 0
    nelem, nnz = a.nelem + b.nelem, a.nnz + b.nnz
    term0, code0 = (0, 0) if entry == 495 else (3, 4 * rhascode)
    r = dict(rptr_base=st.alloc("i32", nelem + 1), rsp_base=st.alloc("i64", nelem),
             rnidxs_base=st.alloc("i64", term0 + nnz), rcof_base=st.alloc("f64", term0 + nnz),
             rcodeptr_base=st.alloc("i32", term0 + nnz + 1), rcode_base=st.alloc("i32", code0 + atoms),
             rcconst_base=st.alloc("f64", code0 + atoms))
    kw = dict(alpha=-1.5, beta=0.75, ahascode=int(a_code), bhascode=int(b_code), rhascode=rhascode,
              **{p + k: v for p, x in (("a", a), ("b", b))
                 for k, v in dict(ptr_base=x.ptr_base, nidxs_base=x.nidxs_base, cof_base=x.cof_base, sp_base=x.sp_base,
                                  nelem=x.nelem, **x.code_args()).items()},
              **r, **st.as_result(), **w.as_operand())
    if entry == 489:
        kw.update(n=n, code_pos=code0, term_pos=term0)
    elif entry == 491:
        kw.update(elem_pos=1, apos=0, bpos=0, code_pos=code0, term_pos=term0)
    return kw


@pytest.mark.parametrize("codes", CODES, ids=code_id)
@pytest.mark.parametrize("entry", [489, 491, 495])
def test_sum_of_two_records(px, entry, codes):
    rng = np.random.default_rng(entry + 7 * sum(codes))
    kw = sum_call(px, rng, entry, codes)
    out, _ = same_everywhere(px, entry, kw, {k: v for k, v in LAYOUTS.items() if k != "matrix"})
    if entry == 491:
        assert out[1:4] == (kw["elem_pos"] + kw["anelem"], kw["anelem"], kw["bnelem"])


# ---------------------------------------------------------------------------
# M*X, X a dense variable on the x-stack
# ---------------------------------------------------------------------------

def variable_call(rng, ecols):
    """The 482 arguments of M*X for a random M of 70 x 40 and X of 40 x ecols
    elements, X's native indexes after two others on the x-stack.  The result
    has room for one element per entry of M and column of X, so a fill that
    misreads M's rows writes wrong values inside its arrays, not past them."""
    mrows, mcols = 70, 40
    msubi, msubj, mcof = random_triplets(rng, mrows, mcols, 4)
    n = len(msubi) * ecols
    xi64 = np.concatenate(([-1, -2], rng.permutation(3 * mcols * ecols)[:mcols * ecols] + 1)).astype(np.int64)
    return dict(mcof=mcof, mnnz=len(msubi), msubi=msubi, msubj=msubj, xsubj_base=2, rcof_base=1,
                rf64=np.zeros(n + 1), ri32=np.zeros(n + 3, np.int32), ri64=np.zeros(2 * n + 8, np.int64),
                rnidxs_base=3, rptr_base=2, rsp_base=n + 3, ecols=ecols, xi64=xi64)


@pytest.mark.parametrize("ecols", [1, 3])
def test_matrix_times_variable_fill(px, ecols):
    kw = variable_call(np.random.default_rng(ecols), ecols)
    msubi, msubj, mcof, xi64, n = kw["msubi"], kw["msubj"], kw["mcof"], kw["xi64"], kw["mnnz"] * ecols
    layouts = {"result": RESULT, "matrix": ("msubi", "msubj", "mcof"), "operand": ("xi64",),
               "all": RESULT + ("msubi", "msubj", "mcof", "xi64")}
    _, arrays = same_everywhere(px, 482, kw, layouts)
    # Row by row and column by column: X's native index of (column of M, j) with M's value.
    want = [(xi64[2 + c * ecols + j], v) for i in np.unique(msubi) for j in range(ecols)
            for c, v in zip(msubj[msubi == i], mcof[msubi == i])]
    assert arrays["ri64"][3:3 + n].tolist() == [t[0] for t in want]
    assert arrays["rf64"][1:1 + n].tobytes() == np.array([t[1] for t in want]).tobytes()


# ---------------------------------------------------------------------------
# One array strided at a time: each fast path is chosen from every array it
# reads or writes, so striding any single one of them alone must take the
# general path and give the same results bit for bit.
# ---------------------------------------------------------------------------

# The array arguments among the rows' names (the rest are scalars).
ROW_ARRAYS = ARRAYS | {"mcof", "xi64"}


def fast_path_call(px, entry, code):
    """The arguments of one call of `entry` as the tests above make them; the
    code-free ones take the fast path when every array is contiguous."""
    rng = np.random.default_rng([entry, 3])
    if entry == 468:
        return product_call(px, rng, 60, 50, 3, code, (0, 4))
    if entry == 482:
        return variable_call(rng, 3)
    return sum_call(px, rng, entry, code)


CALLS = [(468, False), (468, True), (482, False)] + [(entry, codes) for entry in (489, 491, 495) for codes in CODES]
ONE_STRIDED = [pytest.param(entry, code, name, id="%d-%s-%s" % (entry, code_id(code), name))
               for entry, code in CALLS for name in ROWS[entry] if name in ROW_ARRAYS]


@pytest.mark.parametrize("entry, code, name", ONE_STRIDED)
def test_one_array_strided(px, entry, code, name):
    kw = fast_path_call(px, entry, code)
    assert isinstance(kw.get(name), np.ndarray), "the call reads every array of its row"
    same_everywhere(px, entry, kw, {name: (name,)})
