"""Models and harnesses for the parameter-code tests.

`ValueStackModel` runs atoms on value-stack slots of a real double array,
written from the opcode table: pushes write slot base+top, op_sum adds one
value at a time from the top down, op_fixed pushes 0.0, unassigned opcodes
are skipped, and a value that is not on the stack reads as 0.0 with the
result landing at base or above.  It is used for the stored-row and pair
evaluators, whose emitted values depend on slot contents.

`random_program` makes random well-formed programs; `random_junk` makes
arbitrary atom runs of every opcode, malformed ones included.
"""
import math

import numpy as np

OP_NOP, OP_PARAM, OP_CONST, OP_ADD, OP_NEG, OP_MUL, OP_RECIP, OP_SUM, OP_FIXED = 0, 1, 2, 3, 4, 5, 6, 8, 10
ALL_OPCODES = [-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]


def bits(a):
    """Bit patterns of a double array, every NaN made the same (the sign and
    payload of a NaN are not defined by the arithmetic)."""
    a = np.array(a, dtype=np.float64)
    a[np.isnan(a)] = np.nan
    return a.view(np.int64)


def same_bits(a, b):
    """Exactly the same values: -0.0 differs from 0.0, NaN equals NaN."""
    return np.array_equal(bits(a), bits(b))


def trunc(v):
    return int(math.trunc(v))


class ValueStackModel:
    """The value stack: slots x[base], x[base+1], ... of a double array, `top` values."""

    def __init__(self, x, base, top):
        self.x, self.base, self.top = x, base, max(top, 0)

    def below(self, k):
        return float(self.x[self.base + self.top - k]) if self.top >= k else 0.0

    def push(self, v):
        self.x[self.base + self.top] = v
        self.top += 1

    def replace(self, n, v):
        low = max(self.top - n, 0)
        self.x[self.base + low] = v
        self.top = low + 1

    def atom(self, op, param=None, const=None, count=None):
        """One atom; param / const / count are thunks giving the operand in the form's own way."""
        with np.errstate(all="ignore"):
            if op == OP_PARAM:
                self.push(param())
            elif op == OP_CONST:
                self.push(const())
            elif op == OP_ADD:
                self.replace(2, np.float64(self.below(1)) + np.float64(self.below(2)))
            elif op == OP_NEG:
                self.replace(1, -np.float64(self.below(1)))
            elif op == OP_MUL:
                self.replace(2, np.float64(self.below(1)) * np.float64(self.below(2)))
            elif op == OP_RECIP:
                self.replace(1, np.float64(1.0) / np.float64(self.below(1)))
            elif op == OP_SUM:
                n = count()
                if n < 1:
                    self.push(0.0)
                else:
                    s = 0.0
                    for k in range(1, n + 1):  # top first, one addition at a time
                        s = s + self.below(k)
                    self.replace(n, s)
            elif op == OP_FIXED:
                self.push(0.0)

    def run_record(self, atoms, params):
        for op, val in atoms:
            self.atom(op, param=lambda: float(params[trunc(val)]), const=lambda: float(val),
                      count=lambda: trunc(val))


def random_program(rng, nparams, depth=3, consts=(0.0, 1.0, -1.0, 2.0, 0.5, -0.0, 4.0, 3.0),
                   ops=("add", "mul", "neg", "recip", "sum"), sum_counts=(0, 5)):
    """A random well-formed program (one value) as a list of (opcode, operand);
    op_sum counts are drawn from range(*sum_counts)."""
    def leaf():
        if rng.random() < 0.5:
            return [(OP_PARAM, float(rng.integers(0, nparams)))]
        return [(OP_CONST, float(consts[rng.integers(0, len(consts))]))]

    def build(d):
        if d == 0 or rng.random() < 0.25:
            return leaf()
        kind = ops[rng.integers(0, len(ops))]
        if kind == "add":
            return build(d - 1) + build(d - 1) + [(OP_ADD, 0.0)]
        if kind == "mul":
            return build(d - 1) + build(d - 1) + [(OP_MUL, 0.0)]
        if kind == "neg":
            return build(d - 1) + [(OP_NEG, 0.0)]
        if kind == "recip":
            # reciprocals of parameters only: no division by a zero that folding would hide
            return [(OP_PARAM, float(rng.integers(0, nparams))), (OP_RECIP, 0.0)]
        n = int(rng.integers(*sum_counts))
        prog = []
        for _ in range(n):
            prog += build(d - 1)
        return prog + [(OP_SUM, float(n))]

    return build(depth)


def random_junk(rng, n, nparams):
    """n atoms of any opcode with operands that keep op_param and op_sum in range."""
    out = []
    for _ in range(n):
        op = int(ALL_OPCODES[rng.integers(0, len(ALL_OPCODES))])
        if op == OP_PARAM:
            val = float(rng.integers(0, nparams)) + float(rng.choice([0.0, 0.3, 0.9]))
        elif op == OP_SUM:
            val = float(rng.integers(-2, 6))
        else:
            val = float(rng.choice([0.0, 1.0, -0.0, 2.5, -3.0, 1e16, -1e16, np.nan]))
        out.append((op, val))
    return out


def tree_areas(stack, m):
    """Reserve the simplifier's tree areas for rows of up to m atoms on an x-stack
    (a records.Stack): 2m types and values, 2m+1 child pointers, m child slots,
    m node-stack entries.  Returns the bases and the reserved ranges."""
    m = max(m, 1)
    b = dict(type_base=stack.alloc("i32", 2 * m), childptr_base=stack.alloc("i32", 2 * m + 1),
             child_base=stack.alloc("i32", m), stack_base=stack.alloc("i32", m),
             value_base=stack.alloc("f64", 2 * m))
    reserved = {"i32": [(b["type_base"], 2 * m), (b["childptr_base"], 2 * m + 1), (b["child_base"], m),
                        (b["stack_base"], m)],
                "f64": [(b["value_base"], 2 * m)]}
    return b, reserved


def simplifier_call(px, X, areas, *, code, code_base, consts, const_base, out_pos, err, fixterm, fixterm_base,
                    nrows, ptr, ptr_base, depth, target_code, tcode_base, target_const, tconst_base, target_ptr,
                    tptr_base, nnode):
    """_c_closure_366 with its arguments by name; the tree lives on stack X at `areas`."""
    return px._c_closure_366(areas["child_base"], areas["childptr_base"], code, code_base, consts, const_base,
                             out_pos, err, fixterm, fixterm_base, nrows, ptr, ptr_base, areas["stack_base"], depth,
                             target_code, tcode_base, target_const, tconst_base, target_ptr, tptr_base,
                             areas["value_base"], areas["type_base"], nnode, X.f64, X.i32)
