"""Parameter-code simplifier (_c_closure_366): worked rewrites, the value it
keeps as a property, error reporting through `err`, and that it writes only
inside the areas the caller reserves."""
import math

import numpy as np
import pytest

from support.param_code import (OP_ADD, OP_CONST, OP_FIXED, OP_MUL, OP_NEG, OP_NOP, OP_PARAM, OP_RECIP, OP_SUM,
                                random_program, simplifier_call, tree_areas)
from support.records import SENT_F64, SENT_I32, Stack, eval_code

NAN = float("nan")
# operands that carry meaning; the others may be left as found
MEANINGFUL = (OP_PARAM, OP_CONST, OP_SUM, OP_FIXED)


class Run:
    """One call of the simplifier over `rows` with all its areas on sentinel-filled stacks."""

    def __init__(self, px, rows, fixterm, out_pos=0, err=-1, step=1, depth=77, nnode=88):
        self.rows, self.out0 = rows, out_pos
        sizes = [len(r) for r in rows]
        total = sum(sizes)
        W, T, X = Stack(1024, step=step), Stack(1024, step=step), Stack(1024, step=step)
        self.W, self.T, self.X = W, T, X
        self.code_base, self.const_base = W.alloc("i32", total), W.alloc("f64", total)
        self.ptr_base, self.fix_base = W.alloc("i32", len(rows) + 1), W.alloc("f64", len(rows))
        a = 0
        W.i32[self.ptr_base] = 0
        for r, row in enumerate(rows):
            for op, val in row:
                W.i32[self.code_base + a], W.f64[self.const_base + a] = op, val
                a += 1
            W.i32[self.ptr_base + r + 1] = a
            W.f64[self.fix_base + r] = fixterm[r]
        nout = out_pos + sum(m + 2 for m in sizes)
        self.tcode_base, self.tconst_base = T.alloc("i32", nout), T.alloc("f64", nout)
        self.tptr_base = T.alloc("i32", len(rows) + 1)
        T.i32[self.tptr_base] = out_pos
        self.areas, self.tree_reserved = tree_areas(X, max(sizes, default=1))
        self.result = simplifier_call(
            px, X, self.areas, code=W.i32, code_base=self.code_base, consts=W.f64, const_base=self.const_base,
            out_pos=out_pos, err=err, fixterm=W.f64, fixterm_base=self.fix_base, nrows=len(rows), ptr=W.i32,
            ptr_base=self.ptr_base, depth=depth, target_code=T.i32, tcode_base=self.tcode_base,
            target_const=T.f64, tconst_base=self.tconst_base, target_ptr=T.i32, tptr_base=self.tptr_base,
            nnode=nnode)
        self.out_pos, self.err, self.depth, self.nnode = self.result
        self.nout = nout

    def fixterm(self, r):
        return float(self.W.f64[self.fix_base + r])

    def target_ptr(self, r):
        return int(self.T.i32[self.tptr_base + r])

    def program(self, r):
        lo, hi = self.target_ptr(r), self.target_ptr(r + 1)
        return [(int(self.T.i32[self.tcode_base + k]), float(self.T.f64[self.tconst_base + k]))
                for k in range(lo, hi)]

    def written_only_where_reserved(self):
        n = len(self.rows)
        w = {"i32": [(self.code_base, sum(len(r) for r in self.rows)), (self.ptr_base, n + 1)],
             "f64": [(self.const_base, sum(len(r) for r in self.rows)), (self.fix_base, n)]}
        t = {"i32": [(self.tcode_base + self.out0, self.nout - self.out0), (self.tptr_base, n + 1)],
             "f64": [(self.tconst_base + self.out0, self.nout - self.out0)]}
        return (self.W.untouched_outside(w) and self.T.untouched_outside(t)
                and self.X.untouched_outside(self.tree_reserved))


def same_program(got, want):
    if len(got) != len(want):
        return False
    for (go, gv), (wo, wv) in zip(got, want):
        if go != wo:
            return False
        if go in MEANINGFUL and not (gv == wv or (math.isnan(gv) and math.isnan(wv))):
            return False
    return True


def same_number(a, b):
    return a == b or (math.isnan(a) and math.isnan(b))


@pytest.mark.parametrize("prog, fix, want, want_fix", [
    ([(OP_CONST, 2.0), (OP_CONST, 3.0), (OP_MUL, 0.0)], 1.0, [(OP_FIXED, 0.0)], 7.0),
    ([(OP_PARAM, 3.0), (OP_CONST, 0.0), (OP_ADD, 0.0)], 0.0, [(OP_PARAM, 3.0)], 0.0),
    ([(OP_PARAM, 3.0), (OP_CONST, 0.0), (OP_ADD, 0.0)], 2.5,
     [(OP_PARAM, 3.0), (OP_CONST, 2.5), (OP_ADD, 0.0)], 0.0),
    ([(OP_PARAM, 3.0), (OP_CONST, 0.0), (OP_ADD, 0.0)], NAN, [(OP_PARAM, 3.0)], NAN),
    ([(OP_PARAM, 3.0), (OP_CONST, 0.0), (OP_ADD, 0.0)], -0.0, [(OP_PARAM, 3.0)], -0.0),
    ([(OP_PARAM, 1.0), (OP_CONST, 1.0), (OP_MUL, 0.0)], 0.0, [(OP_PARAM, 1.0)], 0.0),
    ([(OP_CONST, 1.0), (OP_PARAM, 1.0), (OP_MUL, 0.0)], 0.0, [(OP_PARAM, 1.0)], 0.0),
    ([(OP_PARAM, 1.0), (OP_CONST, 0.0), (OP_MUL, 0.0)], 0.0, [(OP_FIXED, 0.0)], 0.0),
    ([(OP_CONST, -0.0), (OP_PARAM, 1.0), (OP_MUL, 0.0)], 4.0, [(OP_FIXED, 0.0)], 4.0),
    ([(OP_CONST, NAN), (OP_PARAM, 1.0), (OP_ADD, 0.0)], 0.0,
     [(OP_CONST, NAN), (OP_PARAM, 1.0), (OP_ADD, 0.0)], 0.0),
    ([(OP_CONST, 2.0), (OP_PARAM, 1.0), (OP_CONST, 3.0), (OP_SUM, 3.0)], 0.0,
     [(OP_CONST, 5.0), (OP_PARAM, 1.0), (OP_SUM, 2.0)], 0.0),
    ([(OP_PARAM, 1.0), (OP_PARAM, 2.0), (OP_SUM, 2.0)], 0.0,
     [(OP_PARAM, 2.0), (OP_PARAM, 1.0), (OP_SUM, 2.0)], 0.0),
    # one constant: the list [p1, 1.0] is partitioned to [1.0, p1] and kept whole
    ([(OP_CONST, 1.0), (OP_PARAM, 1.0), (OP_SUM, 2.0)], 0.0,
     [(OP_CONST, 1.0), (OP_PARAM, 1.0), (OP_SUM, 2.0)], 0.0),
    ([(OP_PARAM, 1.0), (OP_CONST, 1.0), (OP_PARAM, 2.0), (OP_CONST, 2.0), (OP_PARAM, 3.0), (OP_SUM, 5.0)], 0.0,
     [(OP_CONST, 3.0), (OP_PARAM, 2.0), (OP_PARAM, 3.0), (OP_PARAM, 1.0), (OP_SUM, 4.0)], 0.0),
    ([(OP_CONST, 1.0), (OP_CONST, 2.0), (OP_SUM, 2.0)], 0.5, [(OP_FIXED, 0.0)], 3.5),
    ([(OP_PARAM, 1.0), (OP_SUM, 1.0)], 0.0, [(OP_PARAM, 1.0)], 0.0),
    ([(OP_SUM, 0.0)], 1.0, [(OP_FIXED, 0.0)], 1.0),
    ([(OP_CONST, 2.0), (OP_RECIP, 0.0), (OP_NEG, 0.0)], 1.0, [(OP_FIXED, 0.0)], 0.5),
    ([(OP_PARAM, 0.0), (OP_NEG, 0.0), (OP_NOP, 5.0)], 0.0, [(OP_PARAM, 0.0), (OP_NEG, 0.0)], 0.0),
    ([(OP_PARAM, 0.0), (OP_RECIP, 0.0)], 3.0, [(OP_PARAM, 0.0), (OP_RECIP, 0.0), (OP_CONST, 3.0), (OP_ADD, 0.0)],
     0.0),
    ([(OP_PARAM, 0.0), (OP_PARAM, 1.0), (OP_MUL, 7.0)], 0.0,
     [(OP_PARAM, 0.0), (OP_PARAM, 1.0), (OP_MUL, 7.0)], 0.0),
    ([(OP_CONST, -0.0), (OP_PARAM, 1.0), (OP_ADD, 0.0)], 0.0, [(OP_PARAM, 1.0)], 0.0),   # -0.0 is 0.0
    # the count is truncated toward zero, and the sum node carries the count, not the operand
    ([(OP_PARAM, 1.0), (OP_PARAM, 2.0), (OP_SUM, 2.7)], 0.0,
     [(OP_PARAM, 2.0), (OP_PARAM, 1.0), (OP_SUM, 2.0)], 0.0),
    ([(OP_SUM, -0.9)], 1.0, [(OP_FIXED, 0.0)], 1.0),                                    # a count of 0, no failure
])
def test_worked_rewrites(px, prog, fix, want, want_fix):
    run = Run(px, [prog], [fix])
    assert run.err < 0
    assert same_program(run.program(0), want), run.program(0)
    assert math.copysign(1, run.fixterm(0)) == math.copysign(1, want_fix) and same_number(run.fixterm(0), want_fix)
    assert run.out_pos == len(want) == run.target_ptr(1)
    assert run.written_only_where_reserved()


def test_rows_follow_one_another(px):
    rows = [[(OP_PARAM, 1.0)], [(OP_CONST, 2.0)], [(OP_PARAM, 2.0), (OP_CONST, 2.0), (OP_MUL, 0.0)]]
    run = Run(px, rows, [0.0, 1.0, 1.0], out_pos=4)
    assert run.err < 0 and run.out_pos == 4 + 1 + 1 + 5
    assert [run.target_ptr(r) for r in range(4)] == [4, 5, 6, 11]
    assert run.program(1) == [(OP_FIXED, 0.0)] and run.fixterm(1) == 3.0
    assert same_program(run.program(2), [(OP_PARAM, 2.0), (OP_CONST, 2.0), (OP_MUL, 0.0), (OP_CONST, 1.0),
                                         (OP_ADD, 0.0)])
    assert run.nnode == 3
    assert run.written_only_where_reserved()


@pytest.mark.parametrize("rows, err, depth, nnode", [
    ([[(OP_ADD, 0.0)]], 0, 0, 0),
    ([[(OP_PARAM, 0.0)], [(OP_ADD, 0.0)]], 1, 0, 0),                       # positions count from code_base
    ([[(OP_PARAM, 1.0), (OP_PARAM, 2.0)]], 2, 2, 2),                       # two values left: the node count
    ([[]], 0, 0, 0),
    ([[(OP_PARAM, 0.0)], []], 0, 0, 0),
    ([[(OP_PARAM, 0.0), (OP_FIXED, 0.0)]], 1, 1, 1),
    ([[(OP_PARAM, 0.0), (7, 0.0)]], 1, 1, 1),
    ([[(OP_PARAM, 0.0), (9, 0.0)]], 1, 1, 1),
    ([[(OP_PARAM, 0.0), (11, 0.0)]], 1, 1, 1),
    ([[(OP_PARAM, 0.0), (-1, 0.0)]], 1, 1, 1),
    ([[(OP_PARAM, 0.0), (OP_SUM, -1.0)]], 1, 1, 1),
    ([[(OP_PARAM, 0.0), (OP_SUM, 2.0)]], 1, 1, 1),                         # count above the height
    ([[(OP_NEG, 0.0), (OP_PARAM, 0.0)]], 0, 1, 1),
    ([[(OP_RECIP, 0.0), (OP_PARAM, 0.0)]], 0, 1, 1),
    ([[(OP_PARAM, 0.0), (OP_MUL, 0.0)]], 1, 1, 1),
    ([[(OP_ADD, 0.0), (OP_PARAM, 0.0), (7, 0.0)]], 2, 1, 1),               # the last failing atom counts
    ([[(OP_PARAM, 0.0), (OP_SUM, 1.9), (OP_SUM, 2.5)]], 2, 1, 2),           # counts 1 and 2: the second is too high
])
def test_errors(px, rows, err, depth, nnode):
    run = Run(px, rows, [1.5] * len(rows))
    assert run.err == err and run.depth == depth and run.nnode == nnode
    last = len(rows) - 1
    assert run.fixterm(last) == 1.5 and run.target_ptr(last + 1) == SENT_I32
    assert run.written_only_where_reserved()


U, S = -9999, SENT_F64  # an unset node type; a value slot left as found


@pytest.mark.parametrize("prog, types, values, childptr, children, depth, nnode", [
    # list [3.0, p1, 2.0] partitioned to [3.0, 2.0, p1]: folded constant 3, sum node 4 over (3, p1)
    ([(OP_CONST, 2.0), (OP_PARAM, 1.0), (OP_CONST, 3.0), (OP_SUM, 3.0)],
     [OP_CONST, OP_PARAM, OP_CONST, OP_CONST, OP_SUM], [2.0, 1.0, 3.0, 5.0, 2.0], [0, 0, 0, 0, 0, 2], [3, 1], 0, 5),
    ([(OP_PARAM, 1.0), (OP_PARAM, 2.0), (OP_SUM, 2.0)],
     [OP_PARAM, OP_PARAM, OP_SUM], [1.0, 2.0, 2.0], [0, 0, 0, 2], [1, 0], 0, 3),
    # every operand constant: the folded node is the result, no sum node
    ([(OP_CONST, 1.0), (OP_CONST, 2.0), (OP_SUM, 2.0)],
     [OP_CONST, OP_CONST, OP_CONST], [1.0, 2.0, 3.0], [0, 0, 0, 0], [], 1, 3),
    # spent node numbers: a count of 1, a push back without and with a child slot
    ([(OP_PARAM, 1.0), (OP_SUM, 1.0)], [OP_PARAM, U], [1.0, S], [0, 0, 0], [], 0, 2),
    ([(OP_CONST, 0.0), (OP_PARAM, 1.0), (OP_ADD, 0.0)], [OP_CONST, OP_PARAM, U], [0.0, 1.0, S], [0, 0, 0, 0], [],
     0, 3),
    ([(OP_PARAM, 1.0), (OP_CONST, 1.0), (OP_MUL, 0.0)], [OP_PARAM, OP_CONST, U], [1.0, 1.0, S], [0, 0, 0, 1], None,
     0, 3),
    # a unary node's value slot is not written
    ([(OP_PARAM, 1.0), (OP_NEG, 0.0)], [OP_PARAM, OP_NEG], [1.0, S], [0, 0, 1], [0], 0, 2),
    ([(OP_PARAM, 1.0), (OP_PARAM, 2.0), (OP_ADD, 6.0)], [OP_PARAM, OP_PARAM, OP_ADD], [1.0, 2.0, 6.0],
     [0, 0, 0, 2], [0, 1], 0, 3),
    # a constant row is not walked: its root stays on the node stack
    ([(OP_CONST, 2.0), (OP_CONST, 3.0), (OP_MUL, 0.0)], [OP_CONST, OP_CONST, OP_CONST], [2.0, 3.0, 6.0],
     [0, 0, 0, 0], [], 1, 3),
])
def test_tree_on_the_x_stack(px, prog, types, values, childptr, children, depth, nnode):
    run = Run(px, [prog], [0.0])
    assert run.err < 0 and (run.depth, run.nnode) == (depth, nnode)
    a, X = run.areas, run.X
    assert [int(X.i32[a["type_base"] + n]) for n in range(nnode)] == types
    assert [float(X.f64[a["value_base"] + n]) for n in range(nnode)] == values
    assert [int(X.i32[a["childptr_base"] + n]) for n in range(nnode + 1)] == childptr
    if children is not None:  # the slot a push back takes holds nothing in particular
        assert [int(X.i32[a["child_base"] + k]) for k in range(len(children))] == children
    # types of the nodes never made stay unset for the row's first m numbers
    assert all(int(X.i32[a["type_base"] + n]) == U for n in range(nnode, len(prog)))


@pytest.mark.parametrize("c", [-0.0, 1.0, 2.5])
def test_one_constant_in_a_sum_is_not_folded(px, c):
    # Folding needs two constants: a lone one stays the node it is (no new
    # node is spent) and keeps its sign, -0.0 included.
    run = Run(px, [[(OP_CONST, c), (OP_PARAM, 1.0), (OP_SUM, 2.0)]], [0.0])
    assert run.err < 0 and (run.depth, run.nnode) == (0, 3)
    a, X = run.areas, run.X
    assert [int(X.i32[a["type_base"] + n]) for n in range(3)] == [OP_CONST, OP_PARAM, OP_SUM]
    assert [int(X.i32[a["child_base"] + k]) for k in range(2)] == [0, 1]
    node = float(X.f64[a["value_base"]])
    prog = run.program(0)
    assert prog == [(OP_CONST, c), (OP_PARAM, 1.0), (OP_SUM, 2.0)]
    assert math.copysign(1, node) == math.copysign(1, prog[0][1]) == math.copysign(1, c)


def test_rows_after_a_failure_are_skipped(px):
    rows = [[(OP_CONST, 2.0)], [(OP_PARAM, 0.0), (7, 0.0)], [(OP_CONST, 1.0)], [(OP_PARAM, 1.0)]]
    run = Run(px, rows, [1.0, 1.0, 1.0, 5.0])
    assert run.err == 2
    assert run.out_pos == 1 and run.target_ptr(1) == 1 and run.fixterm(0) == 3.0
    for r in (1, 2, 3):
        assert run.target_ptr(r + 1) == SENT_I32
    assert [run.fixterm(r) for r in (1, 2, 3)] == [1.0, 1.0, 5.0]
    assert run.T.i32[run.tcode_base + 1] == SENT_I32


def test_incoming_error_skips_everything(px):
    run = Run(px, [[(OP_PARAM, 0.0)]], [1.0], out_pos=3, err=0, depth=5, nnode=6)
    assert run.result == (3, 0, 5, 6)
    assert run.target_ptr(1) == SENT_I32 and run.fixterm(0) == 1.0


def test_no_rows(px):
    args = [0] * 26
    for k in (2, 4, 8, 11, 15, 17, 19, 24, 25):
        args[k] = None
    args[6], args[7], args[14], args[23] = 4, -1, 2, 3
    args[10] = 0
    assert px._c_closure_366(*args) == (4, -1, 2, 3)
    args[10] = -2
    assert px._c_closure_366(*args) == (4, -1, 2, 3)


def check_property(run, rows, fix, params):
    assert run.err < 0
    for r, prog in enumerate(rows):
        new = run.program(r)
        assert 1 <= len(new) <= len(prog) + 2
        with np.errstate(all="ignore"):
            old_value = fix[r] + eval_code(prog, params)
            new_value = run.fixterm(r) + eval_code(new, params)
        assert same_number(old_value, new_value), (prog, fix[r], new, run.fixterm(r))
        if new == [(OP_FIXED, 0.0)]:
            continue
        f = run.fixterm(r)
        assert f == 0.0 or math.isnan(f)  # a fixed coefficient moves into every program that is not constant
    assert run.written_only_where_reserved()


@pytest.mark.parametrize("step", [1, 2])
def test_value_is_kept(px, step):
    # powers of two keep every sum and product exact, whatever the order
    rng = np.random.default_rng(40 + step)
    params = [0.5, -2.0, 4.0, 0.25]
    for _ in range(60):
        nrows = int(rng.integers(1, 6))
        rows = [random_program(rng, len(params), depth=int(rng.integers(0, 5))) for _ in range(nrows)]
        rows = [r + [(OP_NOP, 1.0)] * int(rng.integers(0, 2)) for r in rows]
        fix = [float(rng.choice([0.0, -0.0, 2.5, -1.0, 3.0, NAN])) for _ in range(nrows)]
        check_property(Run(px, rows, fix, step=step), rows, fix, params)


def test_nan_stays_nan(px):
    # NaN constants in programs without zeros: no zero product can hide them
    rng = np.random.default_rng(7)
    params = [0.5, 2.0, 4.0]
    for _ in range(60):
        nrows = int(rng.integers(1, 5))
        rows = [random_program(rng, len(params), consts=(NAN, 2.0, 0.5, 3.0), ops=("add", "mul", "recip", "sum"),
                               sum_counts=(1, 4)) for _ in range(nrows)]
        fix = [float(rng.choice([0.0, 1.0, NAN])) for _ in range(nrows)]
        check_property(Run(px, rows, fix), rows, fix, params)
