"""Every allocation a call makes, failed on purpose.

The sanitizer build carries an allocation switch (support.alloc_faults): it
counts the scratch arrays and object-list tables that the frame and the
kernels allocate and fails a chosen one.  Each case below is a valid call
that reaches its allocations.  It runs once to count them, then once with
each of them failing in turn, on fresh arrays every time.  A failed
allocation must give MemoryError with every view released (the reference
counts of the caller's objects are back where they were) and the caller's
arrays as the call left them: untouched, but for what the kernel writes
before it allocates.  The one kernel whose scratch table only speeds up a
scatter must give its usual result without it.

The cases run in child processes: a kernel that goes on after its
allocation failed writes through a null pointer, which ends the child, not
the suite, and is reported against that case.  The child's own leak check
runs when it exits.
"""
import json
import os
import subprocess
import sys

import numpy as np
import pytest

from support import algebra, structure
from support.alloc_faults import allocation_switch
from support.arrays import f64, i32, i64
from support.buffers import numpy_list
from support.indexsets import strides, table
from support.structure import Stacks, operand_table, operand_args, rand_rec, reserve, result_args

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)


class Run:
    """One call: its entry point, arguments, the arrays it may have written
    before the allocation that failed (argument position -> contents), and
    whether it does without the allocation."""

    def __init__(self, entry, args, written=None, falls_back=False):
        self.entry, self.args = entry, list(args)
        self.written = written or {}
        self.falls_back = falls_back


class _Arguments:
    """Stands in for the module: a helper's call gives back its argument list."""

    def __getattr__(self, name):
        return lambda *args: list(args)


ARGUMENTS = _Arguments()
CASES = {}


def case(name):
    def register(build):
        CASES[name] = build
        return build
    return register


# --- indexsets ------------------------------------------------------------------

@case("97 grouping sort")
def _(px):
    # ptrb is cleared, counted and summed before the copy of perm is made
    return Run(97, [2, 2, 1, i64([0, 1, 2, 3]), i64([9, 9, 9]), i64([3, 0, 2, 1])], written={4: [0, 2, 4]})


@case("164 sparse transpose")
def _(px):
    return Run(164, [i64([0] * 3), i64([10, 11, 12]), i32([2, 3]), i64([0] * 3), i64([1, 3, 5])])


@case("181 dense box, int64")
def _(px):
    return Run(181, [i32([1, 1]), i32([3, 3]), i64(range(100, 112)), 2, i32([3, 4]), i64([0] * 4), 4])


@case("254 dense box, int32")
def _(px):
    return Run(254, [i32([1, 1]), i32([3, 3]), i32(range(100, 112)), 2, i32([3, 4]), i32([0] * 4), 4])


@case("202 axis permutation")
def _(px):
    return Run(202, [i64(range(10, 16)), 2, 6, i32([1, 0]), i64([2, 1]), i64([0] * 6), i32([2, 3])])


@case("203 permuted positions")
def _(px):
    return Run(203, [2, 6, i32([1, 0]), i64([2, 1]), i64([0] * 6), i32([2, 3])])


@case("393 table linearisation")
def _(px):
    return Run(393, [table([[1, 2], [0, 1]]), 2, i32([2, 3]), i64([0, 0])])


def _counted_buckets(digits, nbucket):
    """The bucket slots of a counting pass after its count and prefix steps."""
    slots = [0] * (nbucket + 1)
    for d in digits:
        slots[d + 1] += 1
    for k in range(nbucket):
        slots[k + 1] += slots[k]
    return slots


@case("61 table pass")
def _(px):
    rows = [[1, 0], [0, 2], [1, 1], [0, 0]]
    return Run(61, [i32([0, 1, 2, 3]), 1, table(rows), 4, 2, i32([0] * 3), i32([2, 3]), i32([-1] * 4)],
               falls_back=True)


def _pattern_scatter(entry):
    shape, sp, axis = [3, 4], [1, 4, 6, 11, 2], 1
    s = strides(shape)
    ptr = _counted_buckets([(k // s[axis]) % shape[axis] for k in sp], shape[axis])
    cur, tgt = i32(range(len(sp))), i32([-1] * len(sp))
    if entry == 297:
        return Run(297, [axis, cur, tgt, i32(ptr), len(sp), i32(shape), i64(s), i64(sp)], falls_back=True)
    return Run(entry, [cur, axis, i32(ptr), len(sp), i32(shape), i64(sp), i64(s), tgt], falls_back=True)


for _entry in (217, 238, 297):
    case("%d pattern scatter" % _entry)(lambda px, _entry=_entry: _pattern_scatter(_entry))


@case("250 stacked index lists")
def _(px):
    lists = numpy_list([i32([1, 2]), i32([3, 4]), i32([5, 6])])
    return Run(250, [3, i32([0] * 6), 1, lists, i32([2])])


# --- shape ----------------------------------------------------------------------

@case("225 stacked shape, padded")
def _(px):
    return Run(225, [0, 3, i32([0, 0]), numpy_list([i32([2, 3]), None, i32([4, 3])])])


@case("431 stacked shape after the first")
def _(px):
    return Run(431, [0, i32([2, 3]), numpy_list([i32([2, 3]), i32([4, 3])])])


# --- structure ------------------------------------------------------------------

def _sparse_record(seed, shape, code=True):
    return rand_rec(np.random.default_rng(seed), shape, sparse=True, code=code)


@case("403 sparse slice fill")
def _(px):
    st, rec = Stacks(), _sparse_record(1, (4, 3, 5))
    p = st.put(rec)
    first, last = (1, 0, 2), (3, 3, 5)
    box = dict(first=i32(first), last=i32(last), st=i64(strides(rec.shape)))
    ops, arr = operand_args(p), st.arrays()
    rnca, rnelem, rnnz = structure.call(px, 400, ops, arr, box, rncodeatom=0, rnelem=0, rnnz=0)
    shape = [b - a for a, b in zip(first, last)]
    q = reserve(st.r, shape, rnelem, rnnz, rnca, True)
    args = structure.call(ARGUMENTS, 403, ops, result_args(q), arr, box, rst=i64(strides(shape)), code_pos=0,
                          elem_pos=0, term_pos=0)
    return Run(403, args)


@case("428 sparse stack key sort")
def _(px):
    st, keys = Stacks(), [7, 0, 5, 2]
    sb = st.r.alloc("i32", 3)
    st.r.i32[sb:sb + 3] = [2, 2, 2]
    x = st.x
    xkey = x.alloc("i64", len(keys))
    x.i64[xkey:xkey + len(keys)] = keys
    a, b, xptr = x.alloc("i32", len(keys)), x.alloc("i32", len(keys)), x.alloc("i32", 3)
    args = structure.call(ARGUMENTS, 428, st.arrays(), xperm_base=a, rnd=3, rnelem=len(keys), rshape_base=sb,
                          xperm2_base=b, xkey_base=xkey, xptr_base=xptr)
    return Run(428, args)


@case("513 axis sum sort")
def _(px):
    st, rec = Stacks(), _sparse_record(2, (3, 4, 2), code=False)
    p = st.put(rec)
    a, b = st.x.alloc("i32", rec.nelem), st.x.alloc("i32", rec.nelem)
    xptr = st.x.alloc("i32", max(rec.shape) + 1)
    structure.call(px, 512, xperm_base=a, nelem=rec.nelem, xi32=st.x.i32)
    args = structure.call(ARGUMENTS, 513, operand_args(p), st.arrays(), xperm_base=a, axis=0, xptr_base=xptr,
                          xperm2_base=b)
    return Run(513, args)


# --- algebra --------------------------------------------------------------------

def _sparse_sum_operands():
    st = Stacks()
    recs = [_sparse_record(3, (3, 4), code=False), _sparse_record(4, (3, 4), code=False)]
    placed = [st.w.put(r) for r in recs]
    t = operand_table(placed)
    t["nd"] = i32([q.nd for q in placed])
    t["w"] = f64([2.0, -1.0])
    return st, recs, t


@case("499 sum of several, sparse count")
def _(px):
    st, recs, t = _sparse_sum_operands()
    args = algebra.call(ARGUMENTS, 499, t, st.arrays(), hascode=0, nrec=len(recs), rncodeatom=0, rnelem=0, rnnz=0)
    return Run(499, args)


@case("510 sum of several, sparse fill")
def _(px):
    st, recs, t = _sparse_sum_operands()
    rnca, rnelem, rnnz = algebra.call(px, 499, t, st.arrays(), hascode=0, nrec=len(recs), rncodeatom=0, rnelem=0,
                                      rnnz=0)
    q = reserve(st.r, recs[0].shape, rnelem, rnnz, rnca, True, preset=True, write_shape=False)
    args = algebra.call(ARGUMENTS, 510, t, result_args(q), st.arrays(), hascode=0, nrec=len(recs))
    return Run(510, args)


# --- model ----------------------------------------------------------------------

@case("76 sparse domain bounds")
def _(px):
    return Run(76, [f64([0.0] * 6), f64([0.0] * 6), 0, f64([1.0, 2.0]), 0, table([[1, 2], [0, 1]]),
                    f64([3.0, 4.0]), 2, 6, i32([2, 3]), 0])


# --- the runs, in a child process -----------------------------------------------

def _contents(obj):
    """What a call may change of an argument: an array's elements, an object
    list's items' elements; scalars and None as they are."""
    if isinstance(obj, np.ndarray):
        if obj.dtype == object:
            return [None if item is None else np.array(item).tolist() for item in obj]
        return obj.tolist()
    return obj


def _referents(args):
    """The objects whose views a call takes: array arguments and list items."""
    out = []
    for a in args:
        if isinstance(a, np.ndarray):
            out.append(a)
            if a.dtype == object:
                out.extend(item for item in a if item is not None)
    return out


def _check_failure(px, switch, build, n, want):
    """Runs the call with its n-th allocation failing; returns what went wrong, or None."""
    run = build(px)
    before = [_contents(a) for a in run.args]
    objs = _referents(run.args)
    counts = [sys.getrefcount(o) for o in objs]
    fn = getattr(px, "_c_closure_%d" % run.entry)
    switch.fail(n)
    try:
        got, raised = fn(*run.args), None
    except MemoryError as e:
        got, raised = None, e
    finally:
        switch.fail(0)
    if [sys.getrefcount(o) for o in objs] != counts:
        return "allocation %d: a view is still held" % n
    after = [_contents(a) for a in run.args]
    if run.falls_back:
        if raised is not None:
            return "allocation %d: MemoryError, where the kernel does without it" % n
        if (got, after) != want:
            return "allocation %d: the result differs from the call with every allocation" % n
        return None
    if raised is None:
        return "allocation %d: no MemoryError (returned %r)" % (n, got)
    for k, (b, a) in enumerate(zip(before, after)):
        expect = list(run.written[k]) if k in run.written else b
        if a != expect:
            return "allocation %d: argument %d holds %r, expected %r" % (n, k, a, expect)
    return None


def run_case(px, switch, name):
    """Counts the case's allocations, then fails each in turn."""
    build = CASES[name]
    run = build(px)
    switch.fail(0)
    got = getattr(px, "_c_closure_%d" % run.entry)(*run.args)
    made = switch.made()
    if made == 0:
        return "the call made no allocation"
    want = (got, [_contents(a) for a in run.args])
    for n in range(1, made + 1):
        problem = _check_failure(px, switch, build, n, want)
        if problem:
            return problem
    return None


def child_main(names):
    """In the child: one JSON line per case, a START line before each, so a
    crash is pinned on the case that was running."""
    import conftest
    px = conftest.PX
    switch = allocation_switch(px)
    for name in names:
        print("START " + json.dumps(name), flush=True)
        print("DONE " + json.dumps([name, run_case(px, switch, name)]), flush=True)


def _run_children(px, names):
    """Runs the cases in children, a new child after any crash; returns
    {name: problem or None} and the children's exit reports."""
    outcome, leaks, todo = {}, [], list(names)
    while todo:
        code = ("import sys; sys.path[:0] = [%r, %r]; import importlib.util as u; "
                "s = u.spec_from_file_location('allocation_failures', %r); m = u.module_from_spec(s); "
                "s.loader.exec_module(m); m.child_main(%r)" % (TESTS, HERE, __file__, todo))
        proc = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, cwd=TESTS,
                              env=dict(os.environ, PENDRIX_MODULE=px.__file__))
        running = None
        for line in proc.stdout.splitlines():
            if line.startswith("START "):
                running = json.loads(line[6:])
            elif line.startswith("DONE "):
                name, problem = json.loads(line[5:])
                outcome[name] = problem
                running = None
        report = "exit %d:\n%s" % (proc.returncode, proc.stderr[-3000:])
        if running is not None:
            outcome[running] = "the call ended the process, " + report
        else:
            # the child ran to its end: a non-zero exit now is its leak check
            # (or a failure before the first case, which leaves the rest unrun)
            if proc.returncode != 0:
                leaks.append(report)
            for n in todo:
                outcome.setdefault(n, "not run: the child stopped early, " + report)
        todo = [n for n in todo if n not in outcome]
    return outcome, leaks


def _switch(px):
    switch = allocation_switch(px)
    if switch is None:
        pytest.skip("the allocation switch is built into the sanitizer build only (make asan)")
    return switch


@pytest.fixture(scope="module")
def outcomes(px):
    _switch(px)
    return _run_children(px, sorted(CASES))


@pytest.mark.parametrize("name", sorted(CASES))
def test_each_failed_allocation_releases_everything(outcomes, name):
    problem = outcomes[0][name]
    assert problem is None, problem


def test_children_exit_cleanly_without_leaks(outcomes):
    assert outcomes[1] == []


def test_the_switch_fails_only_the_chosen_allocation(px):
    switch = _switch(px)
    # 181's three scratch arrays: failing none, then the third, then a count past them
    for n, fails in ((0, False), (3, True), (4, False)):
        out = i64([0] * 4)
        switch.fail(n)
        try:
            px._c_closure_181(i32([1, 1]), i32([3, 3]), i64(range(12)), 2, i32([3, 4]), out, 4)
            raised = False
        except MemoryError:
            raised = True
        finally:
            made = switch.made()
            switch.fail(0)
        assert (raised, made) == (fails, 3)
        assert out.tolist() == ([0] * 4 if fails else [5, 6, 9, 10])
