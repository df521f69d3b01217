"""Evaluators of stored parameter rows (_c_closure_128 with row numbers,
_c_closure_25 without), checked bit for bit against the value-stack model."""
import numpy as np
import pytest

from support.arrays import f64, i32, i64, strided
from support.param_code import (OP_ADD, OP_CONST, OP_FIXED, OP_MUL, OP_NEG, OP_PARAM, OP_RECIP, OP_SUM,
                                ValueStackModel, bits, random_junk, random_program, same_bits)
from support.records import SENT_F64, SENT_I32

BASE = 3


class Store:
    """ParamRows built from rows of (native index, program); the atoms start
    at `lead` so that row_code_ptr is seen to be an absolute position."""

    def __init__(self, rows, lead=2, step=1, fmt="q"):
        self.rows = rows
        code, cconst, sizes, varidx = [-5] * lead, [9.5] * lead, [], []
        ptrb, ptre, rcp = [], [], []
        for row in rows:
            rcp.append(len(code))
            ptrb.append(len(sizes))
            for nidx, prog in row:
                sizes.append(len(prog))
                varidx.append(nidx)
                for op, val in prog:
                    code.append(op)
                    cconst.append(val)
            ptre.append(len(sizes))
        conv = (lambda a: strided(a, step)) if step > 1 else (lambda a: a)
        self.code, self.cconst = conv(i32(code)), conv(f64(cconst))
        self.sizes, self.varidx = conv(i32(sizes)), conv(i64(varidx, fmt))
        self.ptrb, self.ptre, self.rcp = conv(i32(ptrb)), conv(i32(ptre)), conv(i32(rcp))
        self.nterms = len(sizes)


def outputs(n, step=1):
    conv = (lambda a: strided(a, step, fill=0)) if step > 1 else (lambda a: a)
    return (conv(np.full(n, SENT_I32, dtype=np.int32)), conv(np.full(n, SENT_I32, dtype=np.int32)),
            conv(np.full(n, SENT_F64)), conv(np.full(64, SENT_F64)))


def model(st, params, count, base, top, nrows, with_rows=True, nout=None):
    subi, subj, val, x = outputs(nout if nout is not None else st.nterms + count)
    for r in range(nrows):
        b, e = int(st.ptrb[r]), int(st.ptre[r])
        if b >= e:
            continue
        pos = int(st.rcp[r])
        for j in range(b, e):
            n = int(st.sizes[j])
            vs = ValueStackModel(x, base, top)
            if n > 0:
                vs.run_record([(int(st.code[pos + k]), float(st.cconst[pos + k])) for k in range(n)], params)
                pos += n
            if with_rows:
                subi[count] = r
            subj[count] = np.int64(st.varidx[j]).astype(np.int32)
            val[count] = x[base]
            count += 1
            top = 0
    return (count, top), subi, subj, val, x


def run128(px, st, params, count=0, base=BASE, top=0, step=1, nout=None, ptrb="given"):
    subi, subj, val, x = outputs(nout if nout is not None else st.nterms + count, step)
    res = px._c_closure_128(st.cconst, st.code, count, st.sizes, params, st.varidx, st.rcp,
                            st.ptrb if ptrb == "given" else ptrb, st.ptre, base, top, subi, subj, val, x)
    return res, subi, subj, val, x


def run25(px, st, params, count=0, base=BASE, top=0, nrows=None, step=1):
    _, subj, val, x = outputs(st.nterms + count, step)
    res = px._c_closure_25(st.cconst, st.code, st.varidx, st.rcp, st.sizes, count,
                           len(st.rows) if nrows is None else nrows, params, st.ptrb, st.ptre, base, top,
                           subj, val, x)
    return res, subj, val, x


def value_of(px, prog, params=(0.0,)):
    """The emitted value of a one-term program, and the value stack afterwards."""
    st = Store([[(7, prog)]])
    res, subi, subj, val, x = run128(px, st, f64(params))
    assert res == (1, 0) and subi[0] == 0 and subj[0] == 7
    return val[0], x


@pytest.mark.parametrize("prog, params, expected", [
    ([(OP_PARAM, 2.0), (OP_CONST, 3.0), (OP_MUL, 0.0)], [0, 0, 0.5], 1.5),
    ([(OP_CONST, 1.0), (OP_CONST, 4.0), (OP_ADD, 0.0)], [0], 5.0),
    ([(OP_PARAM, 3.9)], [0, 1, 2, 3.25, 4], 3.25),          # truncated toward zero
    ([(OP_PARAM, -0.7)], [6.5, 1], 6.5),
    ([(OP_CONST, 2.0), (OP_RECIP, 0.0), (OP_NEG, 0.0)], [0], -0.5),
    ([(OP_SUM, 0.0)], [0], 0.0),
    ([(OP_CONST, -0.0), (OP_SUM, 1.0)], [0], 0.0),          # 0.0 + -0.0 is +0.0
    ([(OP_CONST, -0.0), (OP_NEG, 0.0), (OP_NEG, 0.0)], [0], -0.0),
])
def test_worked_programs(px, prog, params, expected):
    v, _ = value_of(px, prog, params)
    assert same_bits([v], [expected])


def test_sum_removes_nothing_for_counts_below_one(px):
    for n in (0.0, -2.0, 0.9):
        v, x = value_of(px, [(OP_CONST, 5.0), (OP_SUM, n)])
        assert v == 5.0 and same_bits(x[BASE + 1:BASE + 2], [0.0])


@pytest.mark.parametrize("values", [(1.0, 1e16, -1e16), (1e16, 1.0, -1e16), (-1e16, 1e16, 1.0),
                                    (1e16, -1e16, 1.0), (1.0, -1e16, 1e16)])
def test_sum_adds_from_the_top_down(px, values):
    prog = [(OP_CONST, v) for v in values] + [(OP_SUM, 3.0)]
    a, b, c = values
    v, _ = value_of(px, prog)
    assert same_bits([v], [((0.0 + c) + b) + a])
    v4, _ = value_of(px, [(OP_CONST, 3.0)] + prog[:3] + [(OP_SUM, 4.0)])
    assert same_bits([v4], [(((0.0 + c) + b) + a) + 3.0])


def test_order_matters_in_the_sum_example():
    # the case above really distinguishes the order: bottom-up would give 0.0
    assert ((0.0 + -1e16) + 1e16) + 1.0 == 1.0 and ((1.0 + 1e16) + -1e16) == 0.0


@pytest.mark.parametrize("op", [0, 7, 9, 11, -1, 2**31 - 1, -2**31])
def test_unassigned_opcodes_change_nothing(px, op):
    v, x = value_of(px, [(OP_CONST, 7.0), (op, 99.0)])
    assert v == 7.0 and x[BASE + 1] == SENT_F64


def test_fixed_marker_pushes_zero(px):
    v, x = value_of(px, [(OP_FIXED, 0.0)])
    assert same_bits([v], [0.0]) and x[BASE + 1] == SENT_F64


@pytest.mark.parametrize("prog, expected", [
    # parameter product code over a term whose program folded to the marker: 6 * p
    ([(OP_CONST, 6.0), (OP_FIXED, 0.0), (OP_CONST, 2.0), (OP_MUL, 0.0), (OP_ADD, 0.0),
      (OP_PARAM, 1.0), (OP_MUL, 0.0)], 6.0 * 0.75),
    ([(OP_CONST, 3.0), (OP_FIXED, 0.0), (OP_ADD, 0.0), (OP_PARAM, 1.0), (OP_MUL, 0.0)], 2.25),
    ([(OP_FIXED, 0.0), (OP_CONST, 3.0), (OP_MUL, 0.0)], 0.0),                 # scale suffix
    ([(OP_PARAM, 1.0), (OP_FIXED, 0.0), (OP_SUM, 2.0)], 0.75),                # merged duplicates
])
def test_marker_composes_like_its_value(px, prog, expected):
    v, x = value_of(px, prog, [0.0, 0.75])
    assert v == expected
    assert np.all(x[:BASE] == SENT_F64)


@pytest.mark.parametrize("prog, expected", [
    ([(OP_ADD, 0.0)], 0.0),
    ([(OP_MUL, 0.0)], 0.0),
    ([(OP_NEG, 0.0)], -0.0),
    ([(OP_RECIP, 0.0)], np.inf),
    ([(OP_CONST, 2.0), (OP_ADD, 0.0)], 2.0),
    ([(OP_CONST, 2.0), (OP_SUM, 3.0)], 2.0),
    ([(OP_CONST, 2.0), (OP_SUM, 2.0**31 - 1)], 2.0),
    ([(OP_ADD, 0.0), (OP_ADD, 0.0), (OP_MUL, 0.0)], 0.0),
])
def test_underflow_never_reaches_below_base(px, prog, expected):
    v, x = value_of(px, prog)
    assert same_bits([v], [expected])
    assert np.all(x[:BASE] == SENT_F64)


def test_rows_without_terms_emit_nothing(px):
    st = Store([[(1, [(OP_PARAM, 0.0)])], [], [(2, [(OP_CONST, 4.0)]), (3, [(OP_PARAM, 0.0)])]])
    res, subi, subj, val, _ = run128(px, st, f64([2.0]), count=1)
    assert res == (4, 0)
    assert list(subi[1:4]) == [0, 2, 2] and list(subj[1:4]) == [1, 2, 3] and list(val[1:4]) == [2.0, 4.0, 2.0]
    assert subi[0] == SENT_I32 and val[0] == SENT_F64


def test_row_pointers_reversed_emit_nothing(px):
    st = Store([[(1, [(OP_PARAM, 0.0)])]])
    st.ptrb[0], st.ptre[0] = 1, 0
    assert run128(px, st, f64([2.0]), count=5, top=3, nout=8)[0] == (5, 3)


def test_no_rows_returns_positions_unchanged(px):
    st = Store([])
    empty = i32([])
    assert px._c_closure_128(None, None, 4, None, None, None, None, None, None, 0, 2,
                             None, None, None, None) == (4, 2)
    assert px._c_closure_128(None, None, 4, None, None, None, None, empty, None, 0, 2,
                             None, None, None, None) == (4, 2)
    for nrows in (0, -3):
        assert run25(px, st, f64([1.0]), count=4, top=2, nrows=nrows)[0] == (4, 2)


def test_native_index_written_as_low_32_bits(px):
    idx = [2**31 - 1, 2**31, 2**32 + 5, -1, -2**31 - 1, -(2**63)]
    st = Store([[(v, [(OP_PARAM, 0.0)]) for v in idx]])
    _, _, subj, _, _ = run128(px, st, f64([1.0]))
    assert list(subj) == [2**31 - 1, -2**31, 5, -1, 2**31 - 1, 0]


def random_rows(rng, nparams, nrows):
    rows = []
    for _ in range(nrows):
        row = []
        for _ in range(int(rng.integers(0, 4))):
            if rng.random() < 0.5:
                prog = random_program(rng, nparams)
            else:
                prog = random_junk(rng, int(rng.integers(0, 6)), nparams)
            row.append((int(rng.integers(-2**33, 2**33)), prog))
        rows.append(row)
    return rows


@pytest.mark.parametrize("step, fmt", [(1, "q"), (2, "q"), (1, "l"), (3, "l")])
def test_random_rows_against_model(px, step, fmt):
    rng = np.random.default_rng(12 + step)
    for trial in range(40):
        nparams = 5
        params = f64(rng.choice([0.5, -2.0, 3.0, 0.0, -0.0, 1e16, np.nan], nparams))
        st = Store(random_rows(rng, nparams, int(rng.integers(0, 6))), step=step, fmt=fmt)
        count, top = int(rng.integers(0, 3)), int(rng.integers(0, 3))
        want, msubi, msubj, mval, mx = model(st, params, count, BASE, top, len(st.rows))
        got, subi, subj, val, x = run128(px, st, params if step == 1 else strided(params, step),
                                         count=count, top=top, step=step)
        assert got == want
        assert np.array_equal(subi, msubi) and np.array_equal(subj, msubj)
        assert same_bits(val, mval) and same_bits(x, mx)
        got25, subj25, val25, x25 = run25(px, st, params, count=count, top=top, step=step)
        assert got25 == want
        assert np.array_equal(subj25, msubj) and same_bits(val25, mval) and same_bits(x25, mx)
