"""Parameter row storage: count (_c_closure_129), allocate (130), fill (131),
removal (132, 138), code length of a row (133), parameter values (95, 96)."""
import numpy as np
import pytest

from support.arrays import f64, i32, i64, strided
from support.param_code import ALL_OPCODES, OP_CONST, OP_FIXED, OP_MUL, OP_PARAM, random_program
from support.records import SENT_F64, SENT_I32, SENT_I64, Record, Stack, Term, eval_code

NROWS = 12


def stored(prog):
    return not (len(prog) == 1 and prog[0][0] in (OP_CONST, OP_FIXED))


class Rows:
    """A ParamRows store with its four running totals."""

    def __init__(self, nslots=64, natoms=256, step=1, fmt="q"):
        conv = (lambda a: strided(a, step)) if step > 1 else (lambda a: a)
        self.rcp = conv(np.zeros(NROWS, dtype=np.int32))
        self.ptrb = conv(np.zeros(NROWS, dtype=np.int32))
        self.ptre = conv(np.zeros(NROWS, dtype=np.int32))
        self.sizes = conv(np.full(nslots, SENT_I32, dtype=np.int32))
        self.varidx = conv(i64(np.full(nslots, SENT_I64), fmt))
        self.code = conv(np.full(natoms, SENT_I32, dtype=np.int32))
        self.cconst = conv(np.full(natoms, SENT_F64))
        self.param_pos = self.code_pos = self.nparam = self.ncode = 0

    def count(self, px, st, p):
        return px._c_closure_129(p.code_base, p.codeptr_base, p.nelem, self.nparam, self.ncode, p.ptr_base,
                                 st.i32)

    def allocate(self, px, st, p, nat):
        return px._c_closure_130(p.code_base, p.codeptr_base, self.code_pos, self.param_pos, nat, p.nelem,
                                 p.ptr_base, st.i32, self.rcp, self.ptrb, self.ptre)

    def fill(self, px, st, p, nat, nonneg=1):
        return px._c_closure_131(self.cconst, p.cconst_base, self.code, p.code_base, p.codeptr_base, nat,
                                 p.nelem, p.nidxs_base, nonneg, self.sizes, self.varidx, p.ptr_base, st.f64,
                                 st.i32, st.i64, self.rcp, self.ptrb)

    def store(self, px, st, p, nat, nonneg=1):
        """The three passes, with the room the count asks for taken behind the positions."""
        self.nparam, self.ncode = self.count(px, st, p)
        self.code_pos, self.param_pos = self.allocate(px, st, p, nat)
        return self.fill(px, st, p, nat, nonneg)

    def evaluate(self, px, params):
        n = len(self.sizes)
        subi, subj = np.full(n, SENT_I32, dtype=np.int32), np.full(n, SENT_I32, dtype=np.int32)
        val, x = np.full(n, SENT_F64), np.full(32, SENT_F64)
        c, top = px._c_closure_128(self.cconst, self.code, 0, self.sizes, params, self.varidx, self.rcp,
                                   self.ptrb, self.ptre, 0, 0, subi, subj, val, x)
        return list(zip(subi[:c].tolist(), subj[:c].tolist(), val[:c].tolist()))


def expected_triplets(recs, params):
    """Per row in row order: the stored terms of the element mapped to it, in term order."""
    byrow = {}
    for rec, nat in recs:
        for e, terms in enumerate(rec.elems):
            s = [t for t in terms if stored(t.code)]
            if s:
                byrow[int(nat[e])] = s
    out = []
    for r in sorted(byrow):
        for t in byrow[r]:
            out.append((r, int(np.int64(t.nidx).astype(np.int32)), eval_code(t.code, params)))
    return out


def put(rec, step=1, fmt="q"):
    st = Stack(size=1024, step=step, fmt=fmt)
    return st, st.put(rec)


@pytest.mark.parametrize("op", ALL_OPCODES)
def test_stored_term_test_on_one_atom_programs(px, op):
    rec = Record((1,), [[Term(4, 1.0, [(op, 2.5)])]])
    st, p = put(rec)
    rows = Rows()
    nonneg = rows.store(px, st, p, i32([3]))
    keep = op not in (OP_CONST, OP_FIXED)
    assert (rows.nparam, rows.ncode) == ((1, 1) if keep else (0, 0))
    assert (rows.param_pos, rows.code_pos) == ((1, 1) if keep else (0, 0))
    assert nonneg is True
    if keep:
        assert (rows.ptrb[3], rows.ptre[3], rows.rcp[3]) == (0, 1, 0)
        assert (rows.sizes[0], rows.varidx[0], rows.code[0], rows.cconst[0]) == (1, 4, op, 2.5)
    else:
        assert rows.sizes[0] == SENT_I32 and rows.code[0] == SENT_I32


def test_longer_programs_are_stored_whole(px):
    prog = [(OP_CONST, 2.0), (OP_PARAM, 1.0), (OP_MUL, 0.0)]
    rec = Record((2,), [[Term(2**31, 0.0, prog)], [Term(6, 0.0, [(OP_CONST, 0.5), (OP_CONST, 1.0)])]])
    st, p = put(rec)
    rows = Rows()
    rows.store(px, st, p, i32([0, 1]))
    assert (rows.nparam, rows.ncode) == (2, 5)
    assert list(rows.sizes[:2]) == [3, 2] and list(rows.varidx[:2]) == [2**31, 6]   # kept whole
    assert list(rows.code[:5]) == [OP_CONST, OP_PARAM, OP_MUL, OP_CONST, OP_CONST]
    # two constants leave two values: the bottom one is what a row emits
    assert rows.evaluate(px, f64([0.0, 1.5])) == [(0, -2**31, 3.0), (1, 6, 0.5)]


def test_element_of_fillers_gets_no_slots(px):
    rec = Record((2,), [[Term(1, 1.0, [(OP_CONST, 0.0)]), Term(2, 1.0, [(OP_FIXED, 0.0)])],
                        [Term(3, 1.0, [(OP_PARAM, 0.0)])]])
    st, p = put(rec)
    rows = Rows()
    rows.ptrb[7], rows.ptre[7], rows.rcp[7] = 4, 4, 9
    rows.code_pos, rows.param_pos = 10, 20
    rows.store(px, st, p, i32([7, 2]))
    assert (rows.ptrb[7], rows.ptre[7], rows.rcp[7]) == (4, 4, 9)
    assert (rows.ptrb[2], rows.ptre[2], rows.rcp[2]) == (20, 21, 10)
    assert (rows.nparam, rows.ncode, rows.param_pos, rows.code_pos) == (1, 1, 21, 11)


@pytest.mark.parametrize("seed, nidxs, expected", [
    (1, [3, 0, 2], True),
    (1, [-1, 4], False),        # a negative index that is not the last stored still clears
    (1, [4, -2], False),
    (0, [3, 4], False),         # a check never sets its flag
    (5, [3], True),
    (1, [2**31, 2**32 - 1, 2**40], True),      # beyond int32 the sign is that of the whole index ...
    (1, [-(2**40)], False),                    # ... not of its low 32 bits
    (1, [3, -(2**32) + 5], False),
])
def test_nonneg_covers_every_stored_term(px, seed, nidxs, expected):
    rec = Record((1,), [[Term(v, 0.0, [(OP_PARAM, 0.0)]) for v in nidxs]])
    st, p = put(rec)
    assert Rows().store(px, st, p, i32([0]), nonneg=seed) is expected


@pytest.mark.parametrize("seed", [0, 1])
def test_nonneg_ignores_terms_not_stored(px, seed):
    rec = Record((2,), [[Term(-3, 1.0, [(OP_CONST, 0.0)])], [Term(-4, 1.0, [(OP_FIXED, 0.0)])]])
    st, p = put(rec)
    assert Rows().store(px, st, p, i32([0, 1]), nonneg=seed) is bool(seed)
    empty = Record((0,), [])
    st, p = put(empty)
    assert Rows().store(px, st, p, None, nonneg=seed) is bool(seed)


def random_coded_record(rng, nelem, nparams):
    elems = []
    for _ in range(nelem):
        terms = []
        for _ in range(int(rng.integers(0, 4))):
            kind = rng.integers(0, 4)
            if kind == 0:
                prog = [(OP_CONST, float(rng.integers(-3, 4)))]
            elif kind == 1:
                prog = [(OP_FIXED, 0.0)]
            elif kind == 2:
                prog = [(OP_PARAM, float(rng.integers(0, nparams)))]
            else:
                prog = random_program(rng, nparams)
            terms.append(Term(int(rng.integers(-3, 2**33)), float(rng.integers(-2, 3)), prog))
        elems.append(terms)
    if not any(elems):
        elems.append([Term(1, 0.0, [(OP_PARAM, 0.0)])])
    return Record((len(elems),), elems)


@pytest.mark.parametrize("step, fmt", [(1, "q"), (2, "l")])
def test_store_then_evaluate_equals_each_stored_term(px, step, fmt):
    rng = np.random.default_rng(3 + step)
    params = f64([0.5, -2.0, 4.0, 1.25])
    for _ in range(25):
        rows = Rows(step=step, fmt=fmt)
        recs = []
        free = list(rng.permutation(NROWS))
        for _ in range(2):  # two records into one store, totals running on
            rec = random_coded_record(rng, int(rng.integers(1, 5)), len(params))
            nat = i32([free.pop() for _ in range(rec.nelem)])
            st, p = put(rec, step, fmt)
            before = (rows.nparam, rows.ncode, rows.param_pos, rows.code_pos)
            nonneg = rows.store(px, st, p, nat if step == 1 else strided(nat, step))
            kept = [t for e in rec.elems for t in e if stored(t.code)]
            assert rows.nparam - before[0] == len(kept) == rows.param_pos - before[2]
            assert rows.ncode - before[1] == sum(len(t.code) for t in kept) == rows.code_pos - before[3]
            assert nonneg is all(t.nidx >= 0 for t in kept)
            recs.append((rec, nat))
        assert rows.evaluate(px, params) == expected_triplets(recs, params)

        # empty the first record's rows: the rest evaluates alone
        rec, nat = recs[0]
        ncode, nparam = px._c_closure_132(rows.ncode, nat, rows.sizes, rows.ptrb, rows.ptre, rows.nparam)
        kept = [t for e in rec.elems for t in e if stored(t.code)]
        assert (rows.ncode - ncode, rows.nparam - nparam) == (sum(len(t.code) for t in kept), len(kept))
        assert all(rows.ptrb[r] == 0 and rows.ptre[r] == 0 for r in nat)
        assert rows.evaluate(px, params) == expected_triplets(recs[1:], params)


def test_remove_rows_with_atoms(px):
    sizes = i32([2, 3, 4, 5])
    ptrb, ptre = i32([1, 3, 3, 0]), i32([3, 4, 3, 0])
    assert px._c_closure_132(100, i32([0, 2]), sizes, ptrb, ptre, 10) == (93, 8)
    assert list(ptrb) == [0, 3, 0, 0] and list(ptre) == [0, 4, 0, 0]
    assert px._c_closure_132(100, strided(i32([1])), sizes, strided(ptrb), strided(ptre), 10) == (95, 9)
    assert px._c_closure_132(7, i32([0]), sizes, None, ptre, 3) == (7, 3)
    assert px._c_closure_132(7, None, None, ptrb, ptre, 3) == (7, 3)


def test_remove_rows_slots_only(px):
    rcp = i32([0, 0, 0])
    ptrb, ptre = i32([0, 2, 5]), i32([2, 5, 6])
    assert px._c_closure_138(10, i32([2, 0, 1]), 2, rcp, ptrb, ptre) == 7
    assert list(ptrb) == [0, 2, 0] and list(ptre) == [0, 5, 0]
    assert px._c_closure_138(10, i32([1]), 1, None, ptrb, ptre) == 10
    assert (ptrb[1], ptre[1]) == (2, 5)
    assert px._c_closure_138(10, None, 0, rcp, None, None) == 10


def test_code_length_of_one_row(px):
    sizes = i32([2, 3, 4, 5])
    assert px._c_closure_133(1, 1, sizes, i32([0, 1, 4]), i32([1, 4, 4])) == 13
    assert px._c_closure_133(1, 2, None, i32([0, 1, 4]), i32([1, 4, 4])) == 1
    assert px._c_closure_133(2**31 - 1, 0, i32([1]), i32([0]), i32([1])) == -2**31
    with pytest.raises(TypeError):
        px._c_closure_133(0, 0, sizes, None, i32([1]))
    with pytest.raises(TypeError):
        px._c_closure_133(0, 0, sizes, i32([0]), None)


def test_gather_and_set_values(px):
    pv = f64([0.5, 1.5, 2.5, 3.5])
    res = np.zeros(3)
    assert px._c_closure_95(i32([3, 0, 3]), pv, res) is None
    assert list(res) == [3.5, 0.5, 3.5]
    res = strided(np.zeros(2))
    px._c_closure_95(strided(i32([2, 1])), strided(pv), res)
    assert list(res) == [2.5, 1.5]
    assert px._c_closure_96(i32([1, 2, 1]), pv, f64([10.0, 20.0, 30.0])) is None
    assert list(pv) == [0.5, 30.0, 20.0, 3.5]   # a repeated index keeps the last value
    px._c_closure_95(None, None, None)
    px._c_closure_96(None, None, None)
