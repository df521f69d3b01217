"""Pair-form parameter code: rebasing (_c_closure_282) and row evaluation (_c_closure_283)."""
import numpy as np
import pytest

from support.arrays import f64, i32, strided
from support.param_code import (ALL_OPCODES, OP_ADD, OP_CONST, OP_FIXED, OP_MUL, OP_PARAM, OP_SUM,
                                ValueStackModel, same_bits)
from support.records import SENT_F64

BASE = 2


@pytest.mark.parametrize("words, shift, nwords, expected", [
    ([2, 0, 1, 1], 5, 4, [2, 5, 1, 1]),                 # only op_const operands move
    ([1, 2, 2, 3, 8, 2], -1, 6, [1, 2, 2, 2, 8, 2]),    # an operand word equal to 2 is no opcode
    ([2, 0, 2, 1], 5, 2, [2, 5, 2, 1]),                  # only the block's own words
    ([2, 2**31 - 1], 1, 2, [2, -2**31]),                 # int32 wraps
    ([2, 4], 3, 0, [2, 4]),
])
def test_rebase(px, words, shift, nwords, expected):
    for conv in (i32, lambda w: strided(i32(w), 3)):
        code = conv(words)
        assert px._c_closure_282(code, shift, nwords) is None
        assert list(code) == expected


def evaluate(px, rows, P, consts=None, first=0, top=0, ntarget=8, step=1):
    """rows: lists of (opcode, operand word).  Returns (top, target, xf64) of the module."""
    code, ptr = [], [0]
    for row in rows:
        for op, operand in row:
            code += [op, operand]
        ptr.append(len(code))
    if consts is None:
        consts = [float(k) + 0.25 for k in range(len(code) // 2 + 1)]
    conv = (lambda a: strided(a, step)) if step > 1 else (lambda a: a)
    target = conv(f64(np.arange(ntarget, dtype=float) * 100))
    x = conv(np.full(48, SENT_F64))
    got = px._c_closure_283(conv(f64(P)), conv(i32(code)), conv(f64(consts)), first, conv(i32(ptr)), BASE,
                            top, target, x)
    return got, np.array(target), np.array(x), code, ptr, consts


def model(code, ptr, consts, P, first, top, ntarget=8):
    target = np.arange(ntarget, dtype=float) * 100
    x = np.full(48, SENT_F64)
    vs = ValueStackModel(x, BASE, top)
    for o in range(len(ptr) - 1):
        for w in range(ptr[o], ptr[o + 1], 2):
            vs.atom(code[w], param=lambda: float(P[code[w + 1]]), const=lambda: float(consts[w // 2]),
                    count=lambda: code[w + 1])
        target[first + o] = target[first + o] + vs.below(1)
    return vs.top, target, x


def test_rows_keep_their_values_on_the_stack(px):
    got, target, x, *_ = evaluate(px, [[(OP_PARAM, 0)], [(OP_PARAM, 0)]], [2.0], first=3)
    assert got == 2
    assert list(target[3:5]) == [302.0, 402.0] and target[2] == 200.0 and target[5] == 500.0
    assert list(x[BASE:BASE + 2]) == [2.0, 2.0]


def test_constant_comes_from_the_instruction_slot(px):
    # the op_const is instruction 7: it pushes consts[7], whatever its operand word says
    rows = [[(OP_PARAM, 0)] * 3 + [(OP_ADD, 0), (OP_ADD, 0), (0, 0)],
            [(OP_PARAM, 0), (OP_CONST, 123), (OP_MUL, 0)]]
    consts = [0.0] * 7 + [0.5, 0.0]
    got, target, *_ = evaluate(px, rows, [3.0], consts=consts)
    assert got == 2 and target[0] == 9.0 and target[1] == 100.0 + 1.5


def test_sum(px):
    got, target, x, *_ = evaluate(px, [[(OP_SUM, 0)], [(OP_CONST, 0)] * 4 + [(OP_SUM, 4)]], [0.0],
                                  consts=[0.0, 1.0, 1e16, -1e16, 3.0])
    # (((0.0 + d) + c) + b) + a with a..d = 1.0, 1e16, -1e16, 3.0 (d on top)
    assert got == 2 and target[0] == 0.0 and target[1] == 100.0 + ((((0.0 + 3.0) - 1e16) + 1e16) + 1.0)


def test_fixed_marker_pushes_zero(px):
    got, target, *_ = evaluate(px, [[(OP_PARAM, 0), (OP_FIXED, 0), (OP_ADD, 0)], [(OP_FIXED, 0)]], [1.5])
    assert got == 2 and target[0] == 1.5 and target[1] == 100.0


def test_empty_rows(px):
    # an empty first row finds nothing on the stack: it adds 0.0 and reads nothing below base
    got, target, x, *_ = evaluate(px, [[], [(OP_PARAM, 0)], []], [2.5])
    assert got == 1 and list(target[:3]) == [0.0, 102.5, 202.5]
    assert np.all(x[:BASE] == SENT_F64)


def test_no_rows(px):
    x, target = np.full(4, SENT_F64), f64([1.0])
    assert px._c_closure_283(None, None, None, 0, None, 0, 3, target, x) == 3
    assert px._c_closure_283(None, None, None, 0, i32([0]), 0, 3, None, None) == 3
    assert target[0] == 1.0 and np.all(x == SENT_F64)


@pytest.mark.parametrize("step", [1, 2])
def test_random_rows_against_model(px, step):
    rng = np.random.default_rng(5 + step)
    P = [0.5, -3.0, 2.0, 0.0]
    for _ in range(60):
        rows = []
        for _ in range(int(rng.integers(0, 5))):
            row = []
            for _ in range(int(rng.integers(1, 6))):
                op = int(rng.choice(ALL_OPCODES))
                operand = int(rng.integers(0, 4)) if op == OP_PARAM else int(rng.integers(-2, 6))
                row.append((op, operand))
            rows.append(row)
        first, top = int(rng.integers(0, 3)), int(rng.integers(0, 3))
        got, target, x, code, ptr, consts = evaluate(px, rows, P, first=first, top=top, step=step)
        mtop, mtarget, mx = model(code, ptr, consts, P, first, top)
        assert got == mtop
        assert same_bits(target, mtarget) and same_bits(x, mx)
