"""Compaction of simplified records (count _c_closure_372, fill 376), finishing
a record in place (375) and the segment copies (367, 369, 370, 371, 385)."""
import math

import numpy as np
import pytest

from support.arrays import f64, i32, i64, strided
from support.param_code import OP_CONST, OP_FIXED, OP_MUL, OP_PARAM, random_program, simplifier_call, tree_areas
from support.records import SENT_F64, SENT_I32, SENT_I64, Placed, Record, Stack, Term, tensor

NAN = float("nan")


def kept(cof, prog):
    """The kept-term table: (result cof, result atoms), or None for a dropped term."""
    if math.isnan(cof):
        return cof, prog
    if cof != 0.0:
        return cof, prog[:1]
    if len(prog) >= 2 or (len(prog) == 1 and prog[0][0] != OP_FIXED):
        return 0.0, prog
    return None


def expected(rec, simplified):
    """rec with every term's (cof, program) replaced by `simplified` and the table applied."""
    elems, sp, t = [], [], 0
    for e, terms in enumerate(rec.elems):
        out = []
        for term in terms:
            k = kept(*simplified[t])
            t += 1
            if k is not None:
                out.append(Term(term.nidx, k[0], list(k[1])))
        if out:
            elems.append(out)
            if rec.sp is not None:
                sp.append(rec.sp[e])
    return Record(rec.shape, elems, sp if rec.sp is not None else None)


def kept_elements(rec, simplified):
    """The operand's element numbers that keep at least one term."""
    out, t = [], 0
    for e, terms in enumerate(rec.elems):
        if any(kept(*simplified[t + k]) is not None for k in range(len(terms))):
            out.append(e)
        t += len(terms)
    return out


def same_record(a, b):
    if a.shape != b.shape or a.sp != b.sp or len(a.elems) != len(b.elems):
        return False
    for ea, eb in zip(a.elems, b.elems):
        if len(ea) != len(eb):
            return False
        for ta, tb in zip(ea, eb):
            if ta.nidx != tb.nidx or len(ta.code) != len(tb.code):
                return False
            if not (ta.cof == tb.cof or (math.isnan(ta.cof) and math.isnan(tb.cof))):
                return False
            if math.copysign(1, ta.cof) != math.copysign(1, tb.cof) and not math.isnan(ta.cof):
                return False
            for (oa, va), (ob, vb) in zip(ta.code, tb.code):
                if oa != ob or not (va == vb or (math.isnan(va) and math.isnan(vb))):
                    return False
    return True


class Compaction:
    """An operand on the w-stack with its simplified programs on the x-stack."""

    def __init__(self, rec, step=1, fmt="q"):
        self.rec = rec
        self.W, self.X, self.R = (Stack(1024, step=step, fmt=fmt) for _ in range(3))
        self.p = self.W.put(rec)
        self.xcodeptr_base = self.X.alloc("i32", rec.nnz + 1)
        self.X.i32[self.xcodeptr_base] = 0

    def set_simplified(self, simplified):
        """Place the simplifier's results by hand: per term (cof, program)."""
        natoms = sum(len(prog) for _, prog in simplified)
        self.xcode_base, self.xcconst_base = self.X.alloc("i32", natoms), self.X.alloc("f64", natoms)
        a = 0
        for t, (cof, prog) in enumerate(simplified):
            self.W.f64[self.p.cof_base + t] = cof
            for op, val in prog:
                self.X.i32[self.xcode_base + a], self.X.f64[self.xcconst_base + a] = op, val
                a += 1
            self.X.i32[self.xcodeptr_base + t + 1] = a

    def simplify(self, px):
        """Run the simplifier over the operand's terms, wired as the compaction reads it."""
        p, rec = self.p, self.rec
        out = sum(len(t.code) + 2 for e in rec.elems for t in e)
        self.xcode_base, self.xcconst_base = self.X.alloc("i32", out), self.X.alloc("f64", out)
        areas, _ = tree_areas(self.X, max((len(t.code) for e in rec.elems for t in e), default=1))
        W, X = self.W, self.X
        res = simplifier_call(px, X, areas, code=W.i32, code_base=p.code_base, consts=W.f64,
                              const_base=p.cconst_base, out_pos=0, err=-1, fixterm=W.f64, fixterm_base=p.cof_base,
                              nrows=p.nnz, ptr=W.i32, ptr_base=p.codeptr_base, depth=0, target_code=X.i32,
                              tcode_base=self.xcode_base, target_const=X.f64, tconst_base=self.xcconst_base,
                              target_ptr=X.i32, tptr_base=self.xcodeptr_base, nnode=0)
        assert res[1] < 0
        return res

    def simplified(self):
        out = []
        for t in range(self.p.nnz):
            lo, hi = int(self.X.i32[self.xcodeptr_base + t]), int(self.X.i32[self.xcodeptr_base + t + 1])
            out.append((float(self.W.f64[self.p.cof_base + t]),
                        [(int(self.X.i32[self.xcode_base + u]), float(self.X.f64[self.xcconst_base + u]))
                         for u in range(lo, hi)]))
        return out

    def count(self, px, seeds=(0, 0, 0)):
        p = self.p
        return px._c_closure_372(p.cof_base, p.nelem, p.ptr_base, *seeds, self.W.f64, self.W.i32, self.xcode_base,
                                 self.xcodeptr_base, self.X.i32)

    def fill(self, px, natoms, nelem, nnz, positions=(0, 0, 0)):
        """Reserve the result on the r-stack and fill it from the running positions; the
        bases passed are shifted so that the result lands in the fresh reservation."""
        R, W, X, p = self.R, self.W, self.X, self.p
        hassp = self.rec.hassp
        code0, elem0, term0 = positions
        q = Placed(shape_base=0, ptr_base=R.alloc("i32", nelem + 1), sp_base=R.alloc("i64", nelem) if hassp else 0,
                   nidxs_base=R.alloc("i64", nnz), cof_base=R.alloc("f64", nnz),
                   codeptr_base=R.alloc("i32", nnz + 1), code_base=R.alloc("i32", natoms),
                   cconst_base=R.alloc("f64", natoms), nd=0, nelem=nelem, nnz=nnz, ncodeatom=natoms, hassp=hassp)
        R.i32[q.ptr_base] = term0
        R.i32[q.codeptr_base] = code0
        res = px._c_closure_376(code0, p.cof_base, elem0, p.nelem, p.nidxs_base, term0, p.ptr_base,
                                q.cconst_base - code0, q.code_base - code0, q.codeptr_base - term0,
                                q.cof_base - term0, R.f64, hassp, R.i32, R.i64, q.nidxs_base - term0,
                                q.ptr_base - elem0, q.sp_base - elem0, p.sp_base, W.f64, W.i32, W.i64,
                                self.xcconst_base, self.xcode_base, self.xcodeptr_base, X.f64, X.i32)
        self.q = q
        # how Stack.get finds the terms and atoms, whose pointers run on from the positions
        self.view = Placed(shape_base=0, ptr_base=q.ptr_base, sp_base=q.sp_base, nidxs_base=q.nidxs_base - term0,
                           cof_base=q.cof_base - term0, codeptr_base=q.codeptr_base - term0,
                           code_base=q.code_base - code0, cconst_base=q.cconst_base - code0, nd=0, nelem=nelem,
                           nnz=nnz, ncodeatom=max(natoms, 1), hassp=hassp)
        return res, q

    def result(self):
        rec = self.R.get(self.view)
        return Record(self.rec.shape, rec.elems, rec.sp)

    def reserved(self):
        q = self.q
        w = {"i32": [(q.ptr_base, q.nelem + 1), (q.codeptr_base, q.nnz + 1), (q.code_base, q.ncodeatom)],
             "i64": [(q.nidxs_base, q.nnz)] + ([(q.sp_base, q.nelem)] if q.hassp else []),
             "f64": [(q.cof_base, q.nnz), (q.cconst_base, q.ncodeatom)]}
        return w


def compact(px, c, positions=(0, 0, 0), seeds=(0, 0, 0)):
    natoms, nelem, nnz = (a - s for a, s in zip(c.count(px, seeds), seeds))
    (code_pos, elem_pos, term_pos), q = c.fill(px, natoms, nelem, nnz, positions)
    assert (code_pos - positions[0], elem_pos - positions[1], term_pos - positions[2]) == (natoms, nelem, nnz)
    assert c.R.untouched_outside(c.reserved())
    return c.result()


FIX = [(OP_FIXED, 0.0)]
PROD = [(OP_PARAM, 1.0), (OP_CONST, 2.0), (OP_MUL, 0.0)]


@pytest.mark.parametrize("cof, prog, want", [
    (3.0, FIX, (3.0, FIX)),
    (0.0, FIX, None),
    (-0.0, FIX, None),
    (NAN, FIX, (NAN, FIX)),                   # NaN is not zero: it stays with its term
    (NAN, PROD, (NAN, PROD)),                 # ... with its whole program
    (0.0, PROD, (0.0, PROD)),
    (-0.0, PROD, (0.0, PROD)),
    (0.0, [(OP_PARAM, 4.0)], (0.0, [(OP_PARAM, 4.0)])),
    (-0.0, [(OP_CONST, 2.0)], (0.0, [(OP_CONST, 2.0)])),
    (np.inf, FIX, (np.inf, FIX)),
])
def test_kept_term_table(px, cof, prog, want):
    rec = Record((3,), [[Term(5, 0.0, [(OP_PARAM, 0.0)])], [Term(7, 0.0, [(OP_PARAM, 0.0)])],
                        [Term(9, 0.0, [(OP_PARAM, 0.0)])]])
    c = Compaction(rec)
    simplified = [(0.0, [(OP_PARAM, 0.0)]), (cof, prog), (1.0, FIX)]
    c.set_simplified(simplified)
    got = compact(px, c)
    assert same_record(got, expected(rec, simplified))
    assert len(got.elems) == (3 if want is not None else 2)


@pytest.mark.parametrize("step, fmt", [(1, "q"), (2, "l")])
def test_dropped_elements_leave_no_trace(px, step, fmt):
    rec = Record((10,), [[Term(1, 0.0, FIX)], [Term(2, 0.0, FIX), Term(3, 0.0, FIX)], [Term(4, 0.0, PROD)], [],
                         [Term(5, 0.0, FIX), Term(-6, 0.0, FIX)]], sp=[1, 3, 4, 7, 9])
    c = Compaction(rec, step, fmt)
    simplified = [(0.0, FIX), (2.0, FIX), (-0.0, FIX), (0.0, PROD), (0.0, FIX), (NAN, FIX)]
    c.set_simplified(simplified)
    got = compact(px, c)
    assert got.sp == [3, 4, 9]
    assert [[t.nidx for t in e] for e in got.elems] == [[2], [4], [-6]]
    assert same_record(got, expected(rec, simplified))


def test_positions_and_totals_carry_on(px):
    rec = Record((2,), [[Term(1, 0.0, FIX), Term(2, 0.0, PROD)], [Term(3, 0.0, FIX)]])
    c = Compaction(rec)
    c.set_simplified([(0.0, FIX), (0.0, PROD), (4.0, FIX)])
    assert c.count(px, (10, 20, 30)) == (14, 22, 32)
    got = compact(px, c, positions=(5, 6, 7), seeds=(10, 20, 30))
    assert [[(t.nidx, t.cof, len(t.code)) for t in e] for e in got.elems] == [[(2, 0.0, 3)], [(3, 4.0, 1)]]


@pytest.mark.parametrize("sparse, step", [(False, 1), (True, 1), (True, 2)])
def test_simplify_then_compact_keeps_the_value(px, sparse, step):
    rng = np.random.default_rng(60 + step + 2 * sparse)
    params = [0.5, -2.0, 4.0, 0.25]
    for _ in range(25):
        size = int(rng.integers(1, 7))
        sp = sorted(rng.choice(20, size, replace=False).tolist()) if sparse else None
        elems = []
        for _ in range(size):
            terms = []
            for _ in range(int(rng.integers(0, 4))):
                kind = rng.integers(0, 3)
                prog = ([(OP_CONST, float(rng.choice([0.0, 1.0, -2.0])))] if kind == 0 else
                        random_program(rng, len(params), depth=int(rng.integers(0, 4))))
                cof = float(rng.choice([0.0, -0.0, 1.0, -3.0, 0.5, NAN if kind == 2 else 0.0]))
                terms.append(Term(int(rng.integers(-3, 8)), cof, prog))
            elems.append(terms)
        if not any(elems):
            elems[0].append(Term(1, 0.0, [(OP_PARAM, 0.0)]))
        rec = Record((20,) if sparse else (size,), elems, sp)
        c = Compaction(rec, step)
        c.simplify(px)
        simplified = c.simplified()
        got = compact(px, c)
        assert same_record(got, expected(rec, simplified))
        if not sparse:
            # a dense operand's elements that keep nothing drop out: place the rest back
            got = Record(rec.shape, got.elems, kept_elements(rec, simplified))
        index = sorted({t.nidx for e in rec.elems for t in e})
        with np.errstate(all="ignore"):
            before, after = tensor(rec, index, params), tensor(got, index, params)
        assert np.array_equal(before, after, equal_nan=True)


def test_copy_ptr_segment(px):
    for nelem, n in ((3, 4), (0, 1), (-1, 0)):
        w = i32([9, 0, 2, 5, 6, 8])
        r = np.full(8, SENT_I32, dtype=np.int32)
        assert px._c_closure_367(nelem, 1, r, 2, w) is None
        assert list(r[2:2 + n]) == list(w[1:1 + n]) and np.all(r[2 + n:] == SENT_I32) and np.all(r[:2] == SENT_I32)
    r = strided(np.full(6, SENT_I32, dtype=np.int32))
    px._c_closure_367(2, 0, r, 1, strided(i32([0, 3, 4])))
    assert list(r) == [SENT_I32, 0, 3, 4, SENT_I32, SENT_I32]
    with pytest.raises(TypeError):
        px._c_closure_367(0, 0, None, 0, i32([0]))
    with pytest.raises(TypeError):
        px._c_closure_367(0, 0, i32([0]), 0, None)


@pytest.mark.parametrize("fmt", ["q", "l"])
def test_copy_nidxs_cof_and_sp(px, fmt):
    w64, r64 = i64([5, 2**40, -3, 7], fmt), i64(np.full(6, SENT_I64), fmt)
    px._c_closure_369(1, 3, r64, 2, w64)
    assert list(r64) == [SENT_I64, SENT_I64, 2**40, -3, 7, SENT_I64]
    wf, rf = f64([1.0, -0.0, NAN]), np.full(4, SENT_F64)
    px._c_closure_370(0, 3, 1, rf, wf)
    assert rf[0] == SENT_F64 and rf[1] == 1.0 and math.copysign(1, rf[2]) == -1 and math.isnan(rf[3])
    px._c_closure_369(0, 0, None, 0, None)
    px._c_closure_370(0, -2, 0, None, None)
    for entry in (px._c_closure_371, px._c_closure_385):
        r64 = strided(i64(np.full(4, SENT_I64), fmt))
        entry(1, 2, r64, 1, 2, strided(i64([0, 1, 4, 9], fmt)))
        assert list(r64) == [SENT_I64, 4, 9, SENT_I64]
        entry(0, 5, None, 0, 0, None)          # dense: no sp, whatever nelem
        entry(1, 0, None, 0, 0, None)


@pytest.mark.parametrize("step", [1, 2])
def test_finish_in_place_moves_down(px, step):
    conv = (lambda a: strided(a, step)) if step > 1 else (lambda a: a)
    S32, S64 = SENT_I32, SENT_I64
    ri32 = conv(i32([S32] * 3 + [0, 1, 3, 4, 6]))
    ri64 = conv(i64([S64, S64, S64, 20, 21, 22, 23, S64, S64, S64, S64]))
    rf64 = conv(np.full(4, SENT_F64))
    wi64, wf64 = conv(i64([5, 6, 7])), conv(f64([0.5, 1.5, 2.5]))
    # cof_base, hassp, nelem, nidxs_base, nnz, ptr_base, rcof_base, rf64, ri32, ri64, rnidxs_base,
    # rptr_base, rsp_base, sp_base, wf64, wi64
    assert px._c_closure_375(0, 1, 4, 0, 3, 3, 1, rf64, ri32, ri64, 8, 1, 1, 3, wf64, wi64) is None
    assert list(ri32) == [S32, 0, 1, 3, 4, 6, 4, 6]           # overlapping moves go in ascending order
    assert list(ri64) == [S64, 20, 21, 22, 23, 22, 23, S64, 5, 6, 7]
    assert list(rf64) == [SENT_F64, 0.5, 1.5, 2.5]


def test_finish_in_place_dense_and_empty(px):
    ri32 = i32([0, 2, 9, 9])
    px._c_closure_375(0, 0, 1, 0, 0, 0, 0, None, ri32, None, 0, 2, 0, 0, None, None)
    assert list(ri32) == [0, 2, 0, 2]
    px._c_closure_375(0, 1, -1, 0, 0, 0, 0, None, ri32, None, 0, 0, 0, 0, None, None)
    with pytest.raises(TypeError):
        px._c_closure_375(0, 0, -1, 0, 0, 0, 0, None, None, None, 0, 0, 0, 0, None, None)


# ---------------------------------------------------------------------------
# Keys beyond the int32 range
# ---------------------------------------------------------------------------

BIG_NIDXS = [2**40, -(2**40), ~(2**33), 2**32 + 5, 2**31, -(2**31) - 1]
BIG_SP = [5, 2**31 - 1, 2**31, 2**32 + 5, 2**40]
BIG_LAYOUTS = [(1, "q"), (2, "q"), (1, "l"), (3, "l")]


@pytest.mark.parametrize("step, fmt", BIG_LAYOUTS)
def test_compaction_keys_beyond_int32(px, step, fmt):
    """Native indexes and linear indexes past 2^31 come through the compaction whole: the element at
    2^32 + 5 keeps its key, not the 5 of its low 32 bits."""
    nidx = iter(BIG_NIDXS * 2)
    rec = Record((2**20, 2**20, 4), [[Term(next(nidx), 0.0, FIX), Term(next(nidx), 0.0, PROD)] for _ in BIG_SP],
                 sp=BIG_SP)
    c = Compaction(rec, step, fmt)
    # Element 0 keeps nothing; the others keep one term or both.
    simplified = [(0.0, FIX), (0.0, FIX)] + [(1.0 + t, FIX) if t % 3 else (0.0, FIX) for t in range(2, 10)]
    simplified[3] = (0.0, PROD)
    c.set_simplified(simplified)
    got = compact(px, c)
    assert same_record(got, expected(rec, simplified))
    assert got.sp == BIG_SP[1:]


@pytest.mark.parametrize("step, fmt", BIG_LAYOUTS)
def test_copies_keys_beyond_int32(px, step, fmt):
    conv = lambda a: strided(i64(a, fmt), step) if step > 1 else i64(a, fmt)
    r64 = conv([SENT_I64] * 8)
    px._c_closure_369(1, len(BIG_NIDXS), r64, 2, conv([7] + BIG_NIDXS))
    assert list(r64) == [SENT_I64] * 2 + BIG_NIDXS
    for entry in (px._c_closure_371, px._c_closure_385):
        r64 = conv([SENT_I64] * 7)
        entry(1, len(BIG_SP), r64, 1, 0, conv(BIG_SP))
        assert list(r64) == [SENT_I64] + BIG_SP + [SENT_I64]
    # Finish in place: nidxs from the w-stack, ptr and sp moved down within the r-stack.
    ri32 = (lambda a: strided(a, step) if step > 1 else a)(i32([SENT_I32, 0, 1, 2, 3, 4, 5]))
    ri64 = conv([SENT_I64] * 11 + BIG_SP)
    rf64 = np.full(len(BIG_NIDXS), SENT_F64)
    px._c_closure_375(0, 1, len(BIG_SP), 0, len(BIG_NIDXS), 1, 0, rf64, ri32, ri64, 5, 0, 0, 11,
                      f64([0.5] * len(BIG_NIDXS)), conv(BIG_NIDXS))
    assert list(ri64) == BIG_SP + BIG_NIDXS + BIG_SP
    assert list(ri32) == [0, 1, 2, 3, 4, 5, 5]
