"""The product fill M x (468), the sum b + M x (491) and the product with a
variable M X (482) of the typical request, on contiguous stacks (the fast
path) and on strided stacks (the general path), at 10^5 and 10^6 rows of M
(10 entries a row, x of as many variables, shuffled); with parameter code
(the general path too) at 10^5 rows.  Every result is checked first against
its formulation in numpy, segment by segment, and every other slot of the
result stacks is checked untouched.

Beside them, numpy doing the memory work of the fast path: for 468 and 482
one gather of x's native indexes and coefficients at M's columns and one
multiply by M's values (np.take / np.multiply into kept outputs); for 491 one
copy of the two operands' native indexes and coefficients.  A ratio near 1
means the kernel runs at the speed of that gather or copy; the strided and
code rows show what the general path costs beside it.

    /usr/bin/python3 bench/product_paths.py [BUILD] [--quick]
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from kernels import FILL, best, load, options, written_exactly  # noqa: E402  (shared with the other benchmarks)
from support.arrays import strided  # noqa: E402
from support.pipeline import (Rec, Stack, call, push_constant, push_variable,  # noqa: E402
                              times_parameter)
from support.records import OP_CONST, OP_MUL  # noqa: E402

# Rows of M (as many variables in x, 10 entries a row); with parameter code at CODE_ROWS rows and fewer.
ROWS, QUICK_ROWS, CODE_ROWS = (100_000, 1_000_000), (1_000,), 100_000
PER_ROW = 10
RESULTS = ("ri32", "ri64", "rf64")

LEGEND = """\
pendrix: ns per entry of M of one call; B/e: the bytes of result it writes per entry of M.
numpy: the memory work of the contiguous path without code alone, a floor rather than the same job (numpy has
no form of the strided or the code rows): for 468 and 482 one gather of x's native indexes and coefficients at
M's columns and one multiply by M's values, for 491 one copy of M x's native indexes and coefficients; each
writes 16 bytes per entry (an index and a coefficient).
ratio = pendrix time / that numpy time: near 1 the kernel runs at the speed of that gather or copy, below 1 it
is faster.
contiguous rows without code take the unit-stride path.  strided: every array a view of element stride 2 (the
general path), so every entry spans twice the cache lines.  code: x times a parameter, so every term carries
its program: M x copies x's three atoms per term and appends the scale suffix (two atoms), b + M x copies those
five and appends two more, one filler atom for each term of b; each atom is 12 bytes (opcode and constant).
Ratios of several times 1 on those rows are the price of that work beside a floor that does none of it, not a
regression: compare a row with the same row of an earlier run, not with 1."""


def spans(starts, lengths):
    """The positions starts[k] .. starts[k] + lengths[k] - 1 for every k, in order, as one array."""
    ends = np.cumsum(lengths)
    return np.repeat(np.asarray(starts) - (ends - lengths), lengths) + np.arange(ends[-1] if len(ends) else 0)


def programs(code, cconst, starts, lengths, weight, filler):
    """The atoms a fill writes for its result terms: term k copies the operand's atoms starts[k] ..
    starts[k] + lengths[k] - 1 of `code` and `cconst`, then the scale suffix (op_const, weight[k])(op_mul);
    where filler[k] the term has no operand atoms and gets the filler (op_const, 0.0) alone.  Returns the
    codeptr entries from 1, the code, the cconst and the mask of the cconst slots written (not op_mul's)."""
    own = np.where(filler, 0, lengths)
    codeptr = np.cumsum(own + np.where(filler, 1, 2))
    first = codeptr - own - np.where(filler, 1, 2)
    out_code, out_cconst = np.empty(codeptr[-1], np.int32), np.zeros(codeptr[-1])
    written = np.ones(codeptr[-1], bool)
    dst, src = spans(first, own), spans(starts, own)
    out_code[dst], out_cconst[dst] = code[src], cconst[src]
    suffix = first + own
    out_code[suffix], out_cconst[suffix] = OP_CONST, np.where(filler, 0.0, weight)
    mul = suffix[~filler] + 1
    out_code[mul], written[mul] = OP_MUL, False
    return codeptr, out_code, out_cconst, written


def program_segments(w, src, r, starts, lengths, weight, filler):
    """The (array, base, values, mask) segments of the programs of `r`'s terms, copied from `src` on `w`."""
    codeptr, code, cconst, mask = programs(w.i32[src.code_base:], w.f64[src.cconst_base:], starts, lengths,
                                           weight, filler)
    return [("ri32", r.codeptr_base + 1, codeptr, None), ("ri32", r.code_base, code, None),
            ("rf64", r.cconst_base, cconst, mask)]


def row_runs(msubi):
    """M's rows that hold entries, and the end of each row's run of triplets."""
    rows, counts = np.unique(msubi, return_counts=True)
    return rows, np.cumsum(counts)


def product(px, x, s2, msubi, msubj, mval):
    """The arguments of M x (465 counts, the result reserved on s2)."""
    w, mrows = x.stack, int(msubi[-1]) + 1
    rncodeatom, rnelem, rnnz = call(px, 465, codeptr_base=x.codeptr_base, ecols=1, mrows=mrows, msparse=1,
                                    mnnz=len(msubi), msubi=msubi, msubj=msubj, ncodeatom=x.ncodeatom, nnz=x.nnz,
                                    ptr_base=x.ptr_base, wi32=w.i32)
    r = Rec(s2, rnelem, rnnz, 0, s2.alloc("i32", rnelem + 1), s2.alloc("i64", rnelem), s2.alloc("i64", rnnz),
            s2.alloc("f64", rnnz), hassp=1)
    r.reserve_code(rncodeatom)
    return r, dict(**x.code_args(), cof_base=x.cof_base, ecols=1, mend=len(msubi), msubi=msubi, msubj=msubj,
                   mval=mval, nidxs_base=x.nidxs_base, ptr_base=x.ptr_base, rcof_base=r.cof_base,
                   rncodeatom=rncodeatom, rnidxs_base=r.nidxs_base, rptr_base=r.ptr_base, rsp_base=r.sp_base,
                   **r.code_args("r"), **s2.as_result(), **w.as_operand())


def product_result(x, r, msubi, msubj, mval):
    """M x as 468 writes it: one element per row of M with entries (sp: the row), its terms x's terms at
    the row's columns (x's element j is its term j) times M's values; with code each term's program and the
    suffix of M's value.  Returns the fill's counters and the result's segments."""
    w, n = x.stack, len(msubi)
    rows, ends = row_runs(msubi)
    segments = [("ri32", r.ptr_base + 1, ends, None), ("ri64", r.sp_base, rows, None),
                ("ri64", r.nidxs_base, w.i64[x.nidxs_base + msubj], None),
                ("rf64", r.cof_base, w.f64[x.cof_base + msubj] * mval, None)]
    if r.ncodeatom:
        codeptr = w.i32[x.codeptr_base:x.codeptr_base + x.nnz + 1]
        segments += program_segments(w, x, r, codeptr[msubj], np.diff(codeptr)[msubj], mval, np.zeros(n, bool))
    return (r.ncodeatom, len(rows), n, n), segments


def sum_args(a, b, st):
    """The arguments of a + b (a dense, b sparse, both on one stack) into st, and the result."""
    w, nnz, code = a.stack, a.nnz + b.nnz, b.ncodeatom > 0
    r = Rec(st, a.nelem, nnz, st.alloc("i32", 1), st.alloc("i32", a.nelem + 1), 0, st.alloc("i64", nnz),
            st.alloc("f64", nnz))
    r.reserve_code(b.ncodeatom + 2 * b.nnz + a.nnz if code else 0)
    return r, dict(alpha=1.0, beta=1.0, anelem=a.nelem, bnelem=b.nelem, acof_base=a.cof_base, bcof_base=b.cof_base,
                   anidxs_base=a.nidxs_base, bnidxs_base=b.nidxs_base, aptr_base=a.ptr_base, bptr_base=b.ptr_base,
                   bsp_base=b.sp_base, rcof_base=r.cof_base, rnidxs_base=r.nidxs_base, rptr_base=r.ptr_base,
                   ahascode=0, bhascode=int(code), rhascode=int(code), **a.code_args("a"), **b.code_args("b"),
                   **r.code_args("r"), **st.as_result(), **w.as_operand())


def sum_result(a, b, r, msubi):
    """b + M x as 491 writes it, for a constant a with one term per element and b = M x: element i holds
    a's term i, then M x's terms of row i (with code the filler atom for a's term, the suffix of weight 1.0
    after each of M x's programs).  Returns the fill's counters and the result's segments."""
    w, nrows, n = a.stack, a.nelem, b.nnz
    assert a.nnz == nrows
    i = np.arange(nrows)
    at_a = i + np.searchsorted(msubi, i)  # a's term i follows M x's terms of the rows above i
    at_b = np.arange(n) + msubi + 1       # M x's term k follows a's terms of rows up to its own
    ends = i + 1 + np.searchsorted(msubi, i, side="right")
    nidxs, cof = np.empty(nrows + n, np.int64), np.empty(nrows + n)
    nidxs[at_a], nidxs[at_b] = w.i64[a.nidxs_base + i], w.i64[b.nidxs_base:b.nidxs_base + n]
    cof[at_a], cof[at_b] = w.f64[a.cof_base + i], w.f64[b.cof_base:b.cof_base + n]
    segments = [("ri32", r.ptr_base + 1, ends, None), ("ri64", r.nidxs_base, nidxs, None),
                ("rf64", r.cof_base, cof, None)]
    if r.ncodeatom:
        codeptr = w.i32[b.codeptr_base:b.codeptr_base + n + 1]
        m = nrows + n
        starts, lengths, filler = np.zeros(m, np.int64), np.zeros(m, np.int64), np.zeros(m, bool)
        starts[at_b], lengths[at_b], filler[at_a] = codeptr[:-1], np.diff(codeptr), True
        segments += program_segments(w, b, r, starts, lengths, np.ones(m), filler)
    return (r.ncodeatom, nrows, nrows, b.nelem, nrows + n), segments


def variable_product_result(n, msubi, msubj, mval, xidx):
    """M X as 482 writes it with the bases the benchmark passes (ptr at 0, nidxs at 0, sp at n, cof at 0)."""
    rows, ends = row_runs(msubi)
    return [("ri32", 0, np.concatenate(([0], ends)), None), ("ri64", 0, xidx[msubj], None),
            ("ri64", n, rows, None), ("rf64", 0, mval, None)]


def laid_out(kw, layout, tops):
    """The arguments on the given layout, with result arrays of their own (FILL up to the stack's top)."""
    out = dict(kw)
    for k in RESULTS:
        out[k] = np.full(tops[k[1:]], FILL, kw[k].dtype)
    if layout == "strided":
        out = {k: strided(v, fill=FILL) if isinstance(v, np.ndarray) else v for k, v in out.items()}
    return out


def checked(label, got, want, result, segments):
    """Exits unless the call returned `want` and wrote exactly `segments` into its result arrays."""
    arrays = [result[k] for k in RESULTS]
    if want is not None and (got is None or tuple(got) != want):
        sys.exit("%s: the fill returned %r, not %r" % (label, got, want))
    if not written_exactly(arrays, [(result[k], base, v, mask) for k, base, v, mask in segments]):
        sys.exit("%s: the result differs from its numpy formulation" % label)
    return sum((len(v) if mask is None else int(mask.sum())) * result[k].itemsize for k, _, v, mask in segments)


def report(label, layout, t, nbytes, ref, n):
    print("%-34s %-10s %9.2f %6.0f %11.2f %7.2fx" % (label, layout, t / n * 1e9, nbytes / n, ref / n * 1e9,
                                                    t / ref))


def main():
    args = options(__doc__)
    px = load(args.module)
    runs = args.runs
    rng = np.random.default_rng(0)
    print(LEGEND)
    print()
    print("%-34s %-10s %9s %6s %11s %8s" % ("step (ns per entry of M)", "layout", "pendrix", "B/e", "numpy", "ratio"))
    for mrows in QUICK_ROWS if args.quick else ROWS:
        key = np.unique(rng.integers(0, mrows * mrows, size=mrows * PER_ROW))
        msubi, msubj = (key // mrows).astype(np.int32), (key % mrows).astype(np.int32)
        mval, n = rng.normal(size=len(key)), len(key)
        xidx = (rng.permutation(mrows) + 1).astype(np.int64)
        xcof = np.ones(mrows)
        nidx_out, cof_out = np.zeros(n, np.int64), np.zeros(n)

        def gather():
            np.take(xidx, msubj, out=nidx_out)
            np.take(xcof, msubj, out=cof_out)
            np.multiply(cof_out, mval, out=cof_out)
        gather_t = best(gather, runs)
        for code in (False, True) if mrows <= CODE_ROWS else (False,):
            size = (12 if code else 3) * n + 4 * mrows + 64  # with code, room for the atoms
            s1, s2, s3 = Stack(size), Stack(size), Stack(size)
            x = push_variable(px, s1, xidx)
            x = times_parameter(px, x, s1, 1) if code else x
            assert np.array_equal(s1.i32[x.ptr_base:x.ptr_base + mrows + 1], np.arange(mrows + 1))
            mx, kw = product(px, x, s2, msubi, msubj, mval)
            mx_tops = dict(s2.top)
            call(px, 468, **kw)  # M x on s2, the operand of the sum
            bc = push_constant(px, s2, rng.normal(size=mrows))
            sm, skw = sum_args(bc, mx, s3)
            copy = best(lambda: (np.copyto(s3.i64[:n], s2.i64[:n]), np.copyto(s3.f64[:n], s2.f64[:n])), runs)
            steps = [("M x fill (468)", 468, kw, mx_tops, product_result(x, mx, msubi, msubj, mval), gather_t),
                     ("b + M x (491)", 491, skw, s3.top, sum_result(bc, mx, sm, msubi), copy)]
            for layout in ("contiguous", "strided"):
                for name, entry, kwargs, tops, (want, segments), ref in steps:
                    label = "%s%s, %d rows" % (name, ", code" if code else "", mrows)
                    a = laid_out(kwargs, layout, tops)
                    nbytes = checked(label + ", " + layout, call(px, entry, **a), want, a, segments)
                    t = best(lambda: call(px, entry, **a), runs)
                    report(label, layout, t, nbytes, ref, n)
        # np.take above: the native index and the coefficient of x's element msubj[k]
        assert np.array_equal(nidx_out, xidx[msubj]) and np.array_equal(cof_out, mval)
        segments = variable_product_result(n, msubi, msubj, mval, xidx)
        for layout in ("contiguous", "strided"):
            s = (lambda v: strided(v, fill=FILL)) if layout == "strided" else (lambda v: v)
            res = dict(rf64=s(np.full(n, FILL, np.float64)), ri32=s(np.full(mrows + 1, FILL, np.int32)),
                       ri64=s(np.full(n + mrows, FILL, np.int64)))
            a = [s(mval), n, s(msubi), s(msubj), 0, 0, res["rf64"], res["ri32"], res["ri64"], 0, 0, n, 1, s(xidx)]
            label = "M X fill (482), %d rows" % mrows
            nbytes = checked(label + ", " + layout, px._c_closure_482(*a), None, res, segments)
            t = best(lambda: px._c_closure_482(*a), runs)
            report(label, layout, t, nbytes, gather_t, n)


if __name__ == "__main__":
    main()
