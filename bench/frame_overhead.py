"""Per-call cost of the entry frame, beside two hand-written C functions of
the same arity: one that takes each buffer with PyObject_GetBuffer, one that
makes a memory view of each.  Each case calls an entry point whose kernel
does no work for the counts given (every count 0, every array that sets a
loop's length empty), so what is measured is the frame: the arguments
parsed, every array acquired and checked, released, the result built.

    /usr/bin/python3 bench/frame_overhead.py [BUILD] [--quick]
"""
import array
import os
import subprocess
import sys
import sysconfig
import tempfile
import timeit

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from kernels import load, options  # noqa: E402  (the loader and command line of the other benchmarks)
from support.processes import without_sanitizer  # noqa: E402

# (label, entry point, argument template): "i" an int 0; an array of four
# zeros: "a" int32, "q" int64, "f" double; an empty array: "A" int32, "Q"
# int64.  All counts are 0, and an array whose length is a kernel's count is
# empty, so no kernel reads or writes an entry.
CASES = [
    ("scalars only", "_c_closure_134", "ii"),                    # capacity already large enough
    ("1 array", "_c_closure_0", "iA"),                           # extent product of an empty shape
    ("4 arrays", "_c_closure_383", "iiiiiiiifaqa"),              # term-merge count, no elements
    ("8 arrays", "_c_closure_398", "iiiiiQiiiiiiiifaqiiifaqa"),  # pick fill, no indexes
]
CASE_STEPS = ("scalars only: the capacity check (134); 1 array: the extent product (0) of an empty shape; 4 arrays:"
              " the merge\ncount (383) of no elements; 8 arrays: the pick fill (398) of an empty index list")
DTYPES = {"a": np.int32, "q": np.int64, "f": np.float64}
FORMATS = {"a": "i", "q": "q", "f": "d"}


C_HEAD = r"""
#define PY_SSIZE_T_CLEAN
#include <Python.h>
/* The same kind of result as the entry point measured: one int or a tuple. */
static PyObject *result(const int *s, int n) {
    if (n == 1) return PyLong_FromLong(s[0]);
    PyObject *t = PyTuple_New(n);
    if (!t) return NULL;
    for (int k = 0; k < n; ++k) PyTuple_SET_ITEM(t, k, PyLong_FromLong(s[k]));
    return t;
}
static int check(Py_buffer *v, char want) {
    const char *f = v->format ? v->format : "B";
    if (v->ndim != 1 || (f[0] != want && !(want == 'q' && f[0] == 'l'))) {
        PyErr_SetString(PyExc_ValueError, "Invalid array shape or type for argument 'x'");
        return 0;
    }
    return 1;
}
"""

C_GETBUF = r"""
static const char want_%(n)s[] = "%(want)s";
static PyObject *getbuf_%(n)s(PyObject *self, PyObject *args) {
    int s[%(ns)d]; PyObject *o[%(na)d] = {0}; Py_buffer b[%(na)d]; int held = 0;
    if (!PyArg_ParseTuple(args, "%(fmt)s"%(dest)s)) return NULL;
    for (int k = 0; k < %(narr)d; ++k) {
        if (o[k] == Py_None) { b[k].obj = NULL; held++; continue; }
        if (PyObject_GetBuffer(o[k], &b[k], PyBUF_FULL_RO) != 0) goto fail;
        held++;
        if (!check(&b[k], want_%(n)s[k])) goto fail;
    }
    for (int k = held - 1; k >= 0; --k) PyBuffer_Release(&b[k]);
    return result(s, %(nres)d);
fail:
    for (int k = held - 1; k >= 0; --k) PyBuffer_Release(&b[k]);
    return NULL;
}
static PyObject *memview_%(n)s(PyObject *self, PyObject *args) {
    int s[%(ns)d]; PyObject *o[%(na)d] = {0}; PyObject *v[%(na)d] = {0}; int held = 0;
    if (!PyArg_ParseTuple(args, "%(fmt)s"%(dest)s)) return NULL;
    for (int k = 0; k < %(narr)d; ++k) {
        if (o[k] == Py_None) { held++; continue; }
        v[k] = PyMemoryView_FromObject(o[k]);
        if (!v[k]) goto fail;
        held++;
        if (!check(PyMemoryView_GET_BUFFER(v[k]), want_%(n)s[k])) goto fail;
    }
    for (int k = held - 1; k >= 0; --k) Py_XDECREF(v[k]);
    return result(s, %(nres)d);
fail:
    for (int k = held - 1; k >= 0; --k) Py_XDECREF(v[k]);
    return NULL;
}
"""


def build_handwritten(cases, nres, outdir):
    """Compile the hand-written functions, one pair per case, with the same formats."""
    os.makedirs(outdir, exist_ok=True)
    src, methods = [C_HEAD], []
    for k, ((_, _, tmpl), nr) in enumerate(zip(cases, nres)):
        fmt = "".join("i" if c == "i" else "O" for c in tmpl)
        want = "".join(FORMATS[c.lower()] for c in tmpl if c != "i")
        ns, na = max(1, tmpl.count("i")), max(1, len(want))
        si = ai = 0
        dest = ""
        for c in tmpl:
            if c != "i":
                dest += ", &o[%d]" % ai
                ai += 1
            else:
                dest += ", &s[%d]" % si
                si += 1
        src.append(C_GETBUF % dict(n=k, ns=ns, na=na, fmt=fmt, dest=dest, want=want, narr=len(want), nres=nr))
        methods.append('{"getbuf_%d", getbuf_%d, METH_VARARGS, ""},' % (k, k))
        methods.append('{"memview_%d", memview_%d, METH_VARARGS, ""},' % (k, k))
    src.append("static PyMethodDef M[] = {%s {NULL, NULL, 0, NULL}};" % "\n".join(methods))
    src.append('static struct PyModuleDef D = {PyModuleDef_HEAD_INIT, "handwritten", "", -1, M};')
    src.append("PyMODINIT_FUNC PyInit_handwritten(void) { return PyModule_Create(&D); }")
    c_path = os.path.join(outdir, "handwritten.c")
    so_path = os.path.join(outdir, "handwritten.so")
    with open(c_path, "w") as fh:
        fh.write("\n".join(src))
    inc = sysconfig.get_paths()["include"]
    # The compiler runs as a user's shell starts it, without the sanitizer run's preloaded runtime; the
    # functions themselves are plain C in either build's interpreter.
    subprocess.run(["gcc", "-O2", "-shared", "-fPIC", "-I", inc, c_path, "-o", so_path], check=True,
                   env=without_sanitizer())
    return load(so_path, "handwritten")


def arguments(tmpl, kind):
    def arr(c):
        n = 0 if c.isupper() else 4
        if kind == "numpy":
            return np.zeros(n, dtype=DTYPES[c.lower()])
        return array.array(FORMATS[c.lower()], [0] * n)
    return tuple(0 if c == "i" else arr(c) for c in tmpl)


def ns_per_call(fn, args, number, runs):
    t = timeit.Timer("f(*a)", globals={"f": fn, "a": args})
    return min(t.repeat(runs, number)) / number * 1e9


def main():
    args = options(__doc__)
    px = load(args.module)
    number, runs = (100, 1) if args.quick else (200000, 5)
    cases, nres = [], []
    for label, name, tmpl in CASES:
        try:
            got = getattr(px, name)(*arguments(tmpl, "numpy"))
        except NotImplementedError:
            print("%-14s %s is not built yet" % (label, name))
            continue
        cases.append((label, name, tmpl))
        nres.append(len(got) if isinstance(got, tuple) else 1)
    if args.quick:  # the suite's run: nothing is left in the source tree
        with tempfile.TemporaryDirectory() as scratch:
            hw = build_handwritten(cases, nres, scratch)
    else:
        hw = build_handwritten(cases, nres, os.path.join(HERE, "build"))
    # With every count 0 each entry point hands its scalars back as they came, as the hand-written
    # functions do.
    for k, (label, name, tmpl) in enumerate(cases):
        for kind in ("numpy", "array"):
            a = arguments(tmpl, kind)
            want = [getattr(hw, f % k)(*a) for f in ("getbuf_%d", "memview_%d")]
            if want != [getattr(px, name)(*a)] * 2:
                sys.exit("%s (%s, %s arrays): %r, the hand-written functions %r"
                         % (label, name, kind, getattr(px, name)(*a), want))
    print("ns per call of an entry point whose kernel does no work, beside hand-written C functions of the same")
    print("arity (getbuffer: PyObject_GetBuffer per array; memoryview: a memory view per array).")
    print(CASE_STEPS)
    print("ratio = pendrix time / the faster hand-written time: below 1 pendrix is faster.")
    print("%-14s %-8s %12s %12s %12s %8s" % ("case", "arrays", "pendrix", "getbuffer", "memoryview", "ratio"))
    for k, (label, name, tmpl) in enumerate(cases):
        for kind in ("numpy", "array"):
            a = arguments(tmpl, kind)
            fn = getattr(px, name)
            ns_per_call(fn, a, number // 10, 1)  # warm up
            p = ns_per_call(fn, a, number, runs)
            g = ns_per_call(getattr(hw, "getbuf_%d" % k), a, number, runs)
            m = ns_per_call(getattr(hw, "memview_%d" % k), a, number, runs)
            print("%-14s %-8s %10.1f ns %10.1f ns %10.1f ns %7.2fx" % (label, kind, p, g, m, p / min(g, m)))


if __name__ == "__main__":
    main()
