"""A triplet matrix times a one-element record: one scaled copy of the record per stored entry."""
import numpy as np
import pytest

from support import product_loops
from support.matrix_products import (LAYOUTS, Bench, Matrix, call, coefficients, expand, operand, random_matrix,
                                     read, result, same_elements, variables, written)
from support.records import STACK_IDS, STACK_LAYOUTS, Record, Term, random_record


def run(px, bench, m, e, code_pos=0, term_pos=0):
    """The one fill, after slots for the positions passed in: (output, result, its written segments)."""
    pe = bench.w.put(e)
    code = e.ncodeatom > 0
    natoms = m.nnz * (e.ncodeatom + 2 * e.nnz) if code else 0
    res = bench.r.reserve(nd=0, nelem=m.nnz, nnz=term_pos + m.nnz * e.nnz, ncodeatom=code_pos + natoms, hassp=1)
    bench.r.i32[res.ptr_base] = 0
    segs = written(res)
    if code and not res.ncodeatom:
        # No atom is written, but codeptr[0] still is, since E has code.
        res.codeptr_base = bench.r.alloc("i32", 1)
        segs["i32"].append((res.codeptr_base, 1))
    out = call(px, 451, bench, operand(pe), m.args(bench.step), result(res), mcols=m.cols, code_pos=code_pos,
               term_pos=term_pos)
    return out, res, segs


@pytest.mark.parametrize("layout", LAYOUTS, ids=["plain", "strided", "fmt-l", "strided-fmt-l"])
@pytest.mark.parametrize("code", [False, True])
def test_random_against_model_and_numpy(px, layout, code):
    rng = np.random.default_rng([code, layout["step"], len(layout["fmt"]), 6])
    for _ in range(8):
        m = random_matrix(rng, int(rng.integers(1, 5)), int(rng.integers(1, 5)), density=0.6)
        e = random_record(rng, (), code=code, maxterms=3)
        bench = Bench(**layout)
        out, res, segs = run(px, bench, m, e)
        natoms = res.ncodeatom
        assert out == (natoms, res.nnz)
        got = read(bench.r, res, (m.rows, m.cols))
        elems = [((i, j), [(0, v)]) for i, j, v in zip(m.subi, m.subj, m.val)]
        assert got == expand(e, elems, (m.rows, m.cols), code)
        assert bench.r.untouched_outside(segs)
        idx = variables(e)
        np.testing.assert_array_equal(coefficients(got, idx, (m.rows, m.cols)),
                                      np.einsum("ij,v->ijv", m.dense(), coefficients(e, idx, ())))


def test_positions_continue_while_elements_start_at_zero(px):
    e = Record((), [[Term(3, 2.0, [(2, 1.0), (1, 0.0), (5, 0.0)]), Term(4, -1.0, [(2, 2.0)])]])
    m = Matrix(2, 3, [0, 1], [2, 0], [0.0, -2.0])
    bench = Bench()
    out, res, segs = run(px, bench, m, e, code_pos=5, term_pos=7)
    # Two terms and 4 + 2*2 = 8 atoms per element.
    assert out == (5 + 16, 7 + 4)
    r = bench.r
    assert list(r.i64[res.sp_base:res.sp_base + 2]) == [2, 3]
    assert list(r.i32[res.ptr_base:res.ptr_base + 3]) == [0, 9, 11]
    assert r.i32[res.codeptr_base] == 0
    assert list(r.i32[res.codeptr_base + 8:res.codeptr_base + 12]) == [10, 13, 18, 21]
    assert list(r.f64[res.cof_base + 7:res.cof_base + 11]) == [0.0, -0.0, -4.0, 2.0]
    # Terms 0..6 and atoms 0..4 of the result are left as the caller had them.
    written_slots = {"i32": [(res.ptr_base, 3), (res.codeptr_base, 1), (res.codeptr_base + 8, 4),
                             (res.code_base + 5, 16)],
                     "i64": [(res.sp_base, 2), (res.nidxs_base + 7, 4)]}
    unwritten_mul = [res.cconst_base + k for k in (5 + 4, 5 + 7, 5 + 8 + 4, 5 + 8 + 7)]
    written_slots["f64"] = [(res.cof_base + 7, 4)] + [(res.cconst_base + k, 1) for k in range(5, 21)
                                                       if res.cconst_base + k not in unwritten_mul]
    assert r.untouched_outside(written_slots)


def test_empty_matrix_and_empty_record(px):
    # No entries: positions unchanged; with code only codeptr[0] is written.
    e = Record((), [[Term(3, 2.0, [(2, 1.0)])]])
    bench = Bench()
    out, res, segs = run(px, bench, Matrix(2, 2, [], [], []), e, code_pos=4, term_pos=6)
    assert out == (4, 6)
    assert bench.r.untouched_outside(segs)
    pe = bench.w.put(e)
    none = dict(msubi=None, msubj=None, mval=None, mnnz=0, mcols=2, code_pos=1, term_pos=2, rf64=None, ri64=None,
                wf64=None, wi32=None, wi64=None, rcconst_base=0, rcode_base=0, rcodeptr_base=0, rcof_base=0,
                rnidxs_base=0, rptr_base=0, rsp_base=0)
    # The absent ri32 is refused when the record has code (codeptr[0] would be written through it).
    with pytest.raises(TypeError):
        call(px, 451, None, operand(pe), none, ri32=None)
    assert call(px, 451, None, operand(pe), none, ri32=None, ncodeatom=0) == (1, 2)
    # A record without terms: every element empty, with its sp.
    m = Matrix(2, 3, [0, 1], [2, 0], [1.0, 2.0])
    bench = Bench()
    out, res, segs = run(px, bench, m, Record((), [[]]))
    assert out == (0, 0)
    assert list(bench.r.i32[res.ptr_base:res.ptr_base + 3]) == [0, 0, 0]
    assert list(bench.r.i64[res.sp_base:res.sp_base + 2]) == [2, 3]


def test_linear_index_in_64_bits(px):
    m = Matrix(3, 2_000_000_000, [2], [1_999_999_999], [1.5])
    bench = Bench()
    out, res, segs = run(px, bench, m, Record((), [[Term(1, 2.0)]]))
    assert bench.r.i64[res.sp_base] == 2 * 2_000_000_000 + 1_999_999_999


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("code", [False, True])
def test_keys_beyond_int32(px, layout, code):
    # Entries (0, B-1), (1, 0), (1, 1) and (B-1, B-1) of a B x B matrix, B = 2^31 - 1: the elements' linear
    # indexes 2^31 - 2, 2^31 - 1, 2^31 and B^2 - 1 are formed in 64 bits, beside the plain loop and the model.
    w = product_loops.check_wide(px, product_loops.wide_matrix_times_scalar, layout, code)
    b = product_loops.B31
    assert w.result.sp == [2**31 - 2, 2**31 - 1, 2**31, b * b - 1]
    elems = [(cell, [(0, v)]) for cell, v in w.matrix.items()]
    assert same_elements(w.result, expand(w.operand, elems, (b, b), code))


@pytest.mark.parametrize("seed", range(60))
def test_passes_match_plain_loops(px, seed):
    # Each call beside its plain loop on copies of the same stacks: results and every buffer slot agree,
    # from fresh and running positions and totals, on strided and "l"-format stacks.
    product_loops.check(px, "matrix_times_scalar", seed)
