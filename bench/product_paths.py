"""The product fill M x (468), the sum b + M x (491) and the product with a
variable M X (482) of the typical request, on contiguous stacks (the fast
path) and on strided stacks (the general path), at 10^5 and 10^6 rows of M
(10 entries a row, x of as many variables, shuffled); with parameter code
(the general path too) at 10^5 rows.

Beside them, numpy doing the memory work of the fast path: for 468 and 482
one gather of x's native indexes and coefficients at M's columns and one
multiply by M's values (np.take / np.multiply into kept outputs); for 491 one
copy of the two operands' native indexes and coefficients.  A ratio near 1
means the kernel runs at the speed of that gather or copy; the strided and
code rows show what the general path costs beside it.

    /usr/bin/python3 bench/product_paths.py [BUILD_DIR]
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from kernels import best, load  # noqa: E402  (the loader and timer of the other benchmarks)
from support.arrays import strided  # noqa: E402
from support.pipeline import (Rec, Stack, call, push_constant, push_variable,  # noqa: E402
                              times_parameter)


def product(px, rng, x, s2, msubi, msubj, mval):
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


def sum_args(a, b, st):
    """The arguments of a + b (a dense, b sparse, both on one stack) into st."""
    w, nnz, code = a.stack, a.nnz + b.nnz, b.ncodeatom > 0
    r = Rec(st, a.nelem, nnz, st.alloc("i32", 1), st.alloc("i32", a.nelem + 1), 0, st.alloc("i64", nnz),
            st.alloc("f64", nnz))
    r.reserve_code(b.ncodeatom + 2 * b.nnz + a.nnz if code else 0)
    return dict(alpha=1.0, beta=1.0, anelem=a.nelem, bnelem=b.nelem, acof_base=a.cof_base, bcof_base=b.cof_base,
                anidxs_base=a.nidxs_base, bnidxs_base=b.nidxs_base, aptr_base=a.ptr_base, bptr_base=b.ptr_base,
                bsp_base=b.sp_base, rcof_base=r.cof_base, rnidxs_base=r.nidxs_base, rptr_base=r.ptr_base,
                ahascode=0, bhascode=int(code), rhascode=int(code), **a.code_args("a"), **b.code_args("b"),
                **r.code_args("r"), **st.as_result(), **w.as_operand())


def laid_out(kw, layout):
    return {k: strided(v) if layout == "strided" and isinstance(v, np.ndarray) else v for k, v in kw.items()}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build")
    px = load(os.path.join(build, "pendrix.abi3.so"))
    rng = np.random.default_rng(0)
    print("%-34s %-10s %11s %11s %8s" % ("step (ns per entry of M)", "layout", "pendrix", "numpy", "ratio"))
    for mrows in (100_000, 1_000_000):
        key = np.unique(rng.integers(0, mrows * mrows, size=mrows * 10))
        msubi, msubj = (key // mrows).astype(np.int32), (key % mrows).astype(np.int32)
        mval, n = rng.normal(size=len(key)), len(key)
        xidx = (rng.permutation(mrows) + 1).astype(np.int64)
        xcof = np.ones(mrows)
        nidx_out, cof_out = np.zeros(n, np.int64), np.zeros(n)
        gather = best(lambda: (np.take(xidx, msubj, out=nidx_out), np.take(xcof, msubj, out=cof_out),
                               np.multiply(cof_out, mval, out=cof_out)))
        for code in (False, True) if mrows <= 100_000 else (False,):
            size = (12 if code else 3) * n + 4 * mrows + 64  # with code, room for the atoms
            s1, s2, s3 = Stack(size), Stack(size), Stack(size)
            x = push_variable(px, s1, xidx)
            x = times_parameter(px, x, s1, 1) if code else x
            mx, kw = product(px, rng, x, s2, msubi, msubj, mval)
            call(px, 468, **kw)
            bc = push_constant(px, s2, rng.normal(size=mrows))
            skw = sum_args(bc, mx, s3)
            copy = best(lambda: (np.copyto(s3.i64[:n], s2.i64[:n]), np.copyto(s3.f64[:n], s2.f64[:n])))
            for layout in ("contiguous", "strided"):
                steps = [("M x fill (468)", 468, laid_out(kw, layout), gather),
                         ("b + M x (491)", 491, laid_out(skw, layout), copy)]
                for name, entry, args, ref in steps:
                    t = best(lambda: call(px, entry, **args))
                    print("%-34s %-10s %11.2f %11.2f %7.2fx" % ("%s%s, %d rows" % (name, ", code" if code else "",
                                                                                 mrows),
                                                              layout, t / n * 1e9, ref / n * 1e9, t / ref))
        ri32, ri64, rf64 = np.zeros(mrows + 1, np.int32), np.zeros(n + mrows, np.int64), np.zeros(n)
        for layout in ("contiguous", "strided"):
            s = strided if layout == "strided" else (lambda a: a)
            args = [s(mval), n, s(msubi), s(msubj), 0, 0, s(rf64), s(ri32), s(ri64), 0, 0, n, 1, s(xidx)]
            t = best(lambda: px._c_closure_482(*args))
            print("%-34s %-10s %11.2f %11.2f %7.2fx" % ("M X fill (482), %d rows" % mrows, layout, t / n * 1e9,
                                                      gather / n * 1e9, t / gather))


if __name__ == "__main__":
    main()
