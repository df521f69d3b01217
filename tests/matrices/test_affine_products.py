"""Products of a constant with affine rows (both row orders) and with a variable
vector, against scipy.sparse.kron and np.outer."""
import numpy as np
import pytest
import scipy.sparse as sps

from support.arrays import f64, i32, i64, reserved
from support.matrices import SENTINEL_F, SENTINEL_I, view

NVAR = 30


def affine(rng, ne, width=4, empty=0.25):
    """Affine rows with distinct native indexes in each row (some rows empty)."""
    sizes = np.where(rng.random(ne) < empty, 0, rng.integers(1, width + 1, ne))
    eptrb = np.concatenate([[0], np.cumsum(sizes)]).astype(np.int64)
    esubj = np.concatenate([rng.choice(NVAR, s, replace=False) for s in sizes] or [[]]).astype(np.int64)
    ecof = rng.standard_normal(len(esubj))
    einst = np.sort(rng.choice(50, ne, replace=False)).astype(np.int64)
    return einst, eptrb, esubj, ecof, rng.standard_normal(ne)


def rows_matrix(ptrb, subj, cof):
    n = len(ptrb) - 1
    return sps.csr_matrix((cof, subj, ptrb - ptrb[0]), shape=(n, NVAR)).toarray()


def constant(rng, na, asize):
    sub = np.sort(rng.choice(asize, na, replace=False)).astype(np.int32)
    return rng.standard_normal(na), sub


def e_major(px, a, asize, sub, e, with_bfix=True, step=1):
    einst, eptrb, esubj, ecof, ebfix = e
    ne, na = len(einst), len(a)
    keys = view(i64(np.concatenate([einst, np.full(ne * na - ne + 1, SENTINEL_I)])), step)
    nterm = int(eptrb[-1]) * na
    ptrb = view(i64(np.full(ne * na + 2, SENTINEL_I)), step)
    ptrb[0] = 0
    subj, cof = view(i64(np.full(nterm + 1, SENTINEL_I)), step), view(f64(np.full(nterm + 1, SENTINEL_F)), step)
    bfix = view(f64(np.full(ne * na + 1, SENTINEL_F)), step) if with_bfix else None
    px._c_closure_566(view(f64(a), step), bfix, cof, asize, view(f64(ebfix), step), view(f64(ecof), step), keys,
                      view(i64(eptrb), step), view(i64(esubj), step), ptrb, view(i32(sub), step), subj)
    return keys, ptrb, subj, cof, bfix


@pytest.mark.parametrize("ne,na,step", [(1, 1, 1), (2, 1, 1), (5, 3, 1), (8, 4, 2), (3, 7, 1), (6, 2, 3)])
def test_e_major_against_kron(px, ne, na, step):
    rng = np.random.default_rng(ne * 10 + na)
    e = affine(rng, ne)
    einst, eptrb, esubj, ecof, ebfix = e
    asize = 9
    a, sub = constant(rng, na, asize)
    keys, ptrb, subj, cof, bfix = e_major(px, a, asize, sub, e, step=step)
    n, nterm = ne * na, int(eptrb[-1]) * na
    E = rows_matrix(eptrb, esubj, ecof)
    assert np.array_equal(rows_matrix(ptrb[:n + 1], subj[:nterm], cof[:nterm]),
                          sps.kron(E, a.reshape(-1, 1)).toarray())
    assert np.array_equal(bfix[:n], np.outer(ebfix, a).ravel()) and bfix[n] == SENTINEL_F
    assert np.array_equal(keys[:n], (einst[:, None] * asize + sub[None, :]).ravel())
    assert keys[n] == SENTINEL_I and ptrb[n + 1] == SENTINEL_I
    assert subj[nterm] == SENTINEL_I and cof[nterm] == SENTINEL_F
    # entries in e's order within each row
    for t in range(ne):
        for k in range(na):
            r = t * na + k
            assert np.array_equal(subj[ptrb[r]:ptrb[r + 1]], esubj[eptrb[t]:eptrb[t + 1]])
    assert (np.diff(keys[:n]) > 0).all()


def test_e_major_worked_example_and_bfix_none(px):
    e = (i64([1, 4]), i64([0, 1, 1]), i64([7]), f64([2.0]), f64([1.0, 3.0]))
    keys, ptrb, subj, cof, bfix = e_major(px, f64([0.0]), 3, i32([2]), e, with_bfix=False)
    assert list(keys[:2]) == [5, 14]
    assert list(ptrb[:3]) == [0, 1, 1]          # row 1 of e is empty
    assert list(subj[:1]) == [7] and list(cof[:1]) == [0.0]  # a zero constant keeps its entry
    assert bfix is None


def test_e_major_without_rows(px):
    for e in [(i64([]), i64([0]), i64([]), f64([]), f64([])), (None, i64([0, 2]), i64([1, 2]), f64([1, 2]), f64([1]))]:
        ptrb = i64([0, SENTINEL_I])
        px._c_closure_566(f64([1.0, 2.0]), None, None, 4, e[4], e[3], e[0], e[1], e[2], ptrb, i32([0, 1]), None)
        assert list(ptrb) == [0, SENTINEL_I]
    keys = i64([3, 4])
    px._c_closure_566(None, None, None, 4, None, None, keys, i64([0, 0, 0]), None, None, None, None)
    assert list(keys) == [3, 4]  # na = 0: no rows


def a_major(px, a, asize, sub, e):
    einst, eptrb, esubj, ecof, ebfix = e
    ne, na, m = len(einst), len(a), int(eptrb[-1])
    keys = i64(np.concatenate([einst, np.full(ne * na - ne + 1, SENTINEL_I)]))
    ptrb = i64(np.full(ne * na + 2, SENTINEL_I))
    ptrb[0] = 0
    cof, bfix = f64(np.full(m * na + 1, SENTINEL_F)), f64(np.full(ne * na + 1, SENTINEL_F))
    rowpos = 0
    for k in range(na):
        assert rowpos == k * ne
        rowpos = px._c_closure_568(asize, keys, i64(eptrb), k, rowpos, ptrb, i32(sub))
        px._c_closure_567(f64(a), cof, f64(ecof), m, k, k * m)
    px._c_closure_569(f64(a), bfix, f64(ebfix), i64(einst))
    return rowpos, keys, ptrb, cof, bfix


@pytest.mark.parametrize("ne,na", [(1, 1), (4, 1), (4, 3), (7, 5), (2, 6)])
def test_a_major_against_kron(px, ne, na):
    rng = np.random.default_rng(ne + 100 * na)
    e = affine(rng, ne)
    einst, eptrb, esubj, ecof, ebfix = e
    asize = 11
    a, sub = constant(rng, na, asize)
    rowpos, keys, ptrb, cof, bfix = a_major(px, a, asize, sub, e)
    n, m = ne * na, int(eptrb[-1])
    assert rowpos == n
    subj = np.tile(esubj, na)  # the caller's copy of e's native indexes per block
    assert np.array_equal(rows_matrix(ptrb[:n + 1], subj, cof[:m * na]),
                          sps.kron(a.reshape(-1, 1), rows_matrix(eptrb, esubj, ecof)).toarray())
    assert np.array_equal(keys[:n], (sub[:, None] + einst[None, :] * asize).ravel())
    assert np.array_equal(bfix[:n], np.outer(a, ebfix).ravel())
    assert keys[n] == SENTINEL_I and ptrb[n + 1] == SENTINEL_I and cof[m * na] == SENTINEL_F
    assert bfix[n] == SENTINEL_F


def test_a_major_keys_of_one_block_at_row_zero(px):
    keys = i64([1, 4, SENTINEL_I])
    assert px._c_closure_568(3, keys, i64([0, 2, 2]), 1, 0, i64([0, 0, 0]), i32([0, 2])) == 2
    assert list(keys) == [5, 14, SENTINEL_I]


def test_a_major_without_rows(px):
    assert px._c_closure_568(3, i64([]), i64([0]), 0, 5, None, None) == 5
    assert px._c_closure_568(3, None, i64([0, 1]), 0, 5, None, None) == 5
    bfix = f64([SENTINEL_F])
    px._c_closure_569(f64([]), bfix, f64([1.0]), i64([1]))
    px._c_closure_569(f64([2.0]), bfix, None, None)
    px._c_closure_569(f64([2.0]), None, f64([1.0]), i64([1]))
    assert bfix[0] == SENTINEL_F
    cof = f64([SENTINEL_F])
    px._c_closure_567(None, None, None, 0, 3, 0)
    px._c_closure_567(f64([2.0, 0.5]), cof, f64([3.0]), 1, 1, 0)
    assert cof[0] == 1.5


def variable_product(px, a, asize, sub, amajor, varlen):
    na = len(a)
    n = na * varlen
    cof, inst = f64(np.full(n + 1, SENTINEL_F)), i64(np.full(n + 1, SENTINEL_I))
    ptrb, subj = i64(np.full(n + 2, SENTINEL_I)), i64(np.full(n + 1, SENTINEL_I))
    ptrb[0] = 0
    px._c_closure_570(f64(a), cof, asize, inst, ptrb, None if sub is None else i32(sub), subj, amajor, varlen)
    return cof, inst, ptrb, subj


@pytest.mark.parametrize("amajor", [0, 1, 7])
def test_variable_product_sparse(px, amajor):
    a, sub, asize, varlen = [2.0, 0.0, -3.0], [1, 4, 5], 6, 4
    cof, inst, ptrb, subj = variable_product(px, a, asize, sub, amajor, varlen)
    n = 12
    assert list(ptrb[:n + 2]) == list(range(n + 1)) + [SENTINEL_I]
    if amajor:
        expect_cof = np.repeat(a, varlen)
        expect_subj = np.tile(np.arange(varlen), 3)
        expect_inst = (np.array(sub)[:, None] * varlen + np.arange(varlen)[None, :]).ravel()
    else:
        expect_cof = np.tile(a, varlen)
        expect_subj = np.repeat(np.arange(varlen), 3)
        expect_inst = (np.arange(varlen)[:, None] * asize + np.array(sub)[None, :]).ravel()
    assert np.array_equal(cof[:n], expect_cof) and np.array_equal(subj[:n], expect_subj)
    assert np.array_equal(inst[:n], expect_inst)
    assert cof[n] == SENTINEL_F and subj[n] == SENTINEL_I and inst[n] == SENTINEL_I


@pytest.mark.parametrize("amajor", [0, 1])
def test_variable_product_dense_leaves_inst_alone(px, amajor):
    cof, inst, ptrb, subj = variable_product(px, [1.0, 2.0], 2, None, amajor, 3)
    assert (inst == SENTINEL_I).all()
    assert list(cof[:6]) == ([1.0, 1.0, 1.0, 2.0, 2.0, 2.0] if amajor else [1.0, 2.0] * 3)
    # one value fewer than asize: sparse, reads sub
    cof, inst, ptrb, subj = variable_product(px, [1.0, 2.0], 3, [0, 2], amajor, 2)
    assert list(inst[:4]) == ([0, 1, 4, 5] if amajor else [0, 2, 3, 5])


def test_variable_product_without_rows(px):
    px._c_closure_570(f64([]), None, 0, None, None, None, None, 0, 5)
    px._c_closure_570(f64([1.0]), None, 3, None, None, None, None, 1, 0)


def test_keys_are_formed_in_64_bits(px):
    big = 2**31 - 1
    e = (i64([big, 2**31]), i64([0, 0, 0]), i64([]), f64([]), f64([1.0, 1.0]))
    keys = e_major(px, f64([1.0, 1.0]), 3, i32([0, 2]), e)[0]
    assert list(keys[:4]) == [3 * big, 3 * big + 2, 3 * 2**31, 3 * 2**31 + 2]
    rowpos, keys, ptrb, cof, bfix = a_major(px, f64([1.0, 1.0]), 3, i32([0, 2]), e)
    assert list(keys[:4]) == [3 * big, 3 * 2**31, 3 * big + 2, 3 * 2**31 + 2]
    cof, inst, ptrb, subj = variable_product(px, [1.0], big, [big - 1], 1, 3)
    assert list(inst[:3]) == [3 * (big - 1), 3 * (big - 1) + 1, 3 * (big - 1) + 2]


# ---------------------------------------------------------------------------
# Keys and positions beyond int32
# ---------------------------------------------------------------------------

FAR = 2**31 - 1  # e's entries start just below 2^31 and run past it


def e_major_model(a, asize, sub, einst, eptrb, esubj, ecof, ebfix):
    """The element-major product in Python ints: keys, row pointers from 0, entries and constants."""
    keys, ptrb, entries, bfix = [], [0], [], []
    for t in range(len(einst)):
        for k in range(len(a)):
            keys.append(einst[t] * asize + sub[k])
            ptrb.append(ptrb[-1] + eptrb[t + 1] - eptrb[t])
            entries += [(esubj[q], ecof[q] * a[k]) for q in range(eptrb[t], eptrb[t + 1])]
            bfix.append(a[k] * ebfix[t])
    return keys, ptrb, entries, bfix


def far_rows(fmt, step):
    """Rows of e whose entries sit at positions 2^31 - 1 .. 2^31 + 1 of reserved arrays, with keys and
    native indexes beyond int32."""
    einst, eptrb, ebfix = [2**31, 2**32 + 5], [FAR, FAR + 2, FAR + 3], [0.5, -4.0]
    nidx, cofs = [2**40, 2**32 + 5, ~(2**33)], [1.5, -2.0, 0.25]
    esubj, ecof = reserved("i64", FAR + 3, fmt, step), reserved("f64", FAR + 3, step=step)
    esubj[FAR:], ecof[FAR:] = nidx, cofs
    model = dict(einst=einst, eptrb=eptrb, ebfix=ebfix, esubj=dict(zip(range(FAR, FAR + 3), nidx)),
                 ecof=dict(zip(range(FAR, FAR + 3), cofs)))
    return model, esubj, ecof


@pytest.mark.parametrize("fmt,step", [("q", 1), ("l", 1), ("q", 2)])
def test_e_major_keys_and_positions_beyond_int32(px, fmt, step):
    m, esubj, ecof = far_rows(fmt, step)
    a, asize, sub = [2.0, -1.0], 3, [0, 2]
    keys = view(i64(m["einst"] + [SENTINEL_I] * 3, fmt), step)
    ptrb, subj = view(i64([0] + [SENTINEL_I] * 5, fmt), step), view(i64([SENTINEL_I] * 7, fmt), step)
    cof, bfix = view(f64([SENTINEL_F] * 7), step), view(f64([SENTINEL_F] * 5), step)
    px._c_closure_566(view(f64(a), step), bfix, cof, asize, view(f64(m["ebfix"]), step), ecof, keys,
                      view(i64(m["eptrb"], fmt), step), esubj, ptrb, view(i32(sub), step), subj)
    want_keys, want_ptrb, entries, want_bfix = e_major_model(a, asize, sub, **m)
    assert [int(x) for x in keys] == want_keys + [SENTINEL_I]
    assert [int(x) for x in ptrb] == want_ptrb + [SENTINEL_I]
    assert [(int(s), float(c)) for s, c in zip(subj, cof)] == entries + [(SENTINEL_I, SENTINEL_F)]
    assert list(bfix) == want_bfix + [SENTINEL_F]


@pytest.mark.parametrize("fmt,step", [("q", 1), ("l", 2)])
def test_a_major_rows_beyond_int32(px, fmt, step):
    # The block of value 1 of a at row 2^31 - 1: its keys and row pointers land past 2^31, from
    # row pointers that already run past 2^32.
    m, _, _ = far_rows(fmt, step)
    asize, sub, rowpos = 3, [0, 2], 2**31 - 1
    keys, ptrb = reserved("i64", rowpos + 3, fmt, step), reserved("i64", rowpos + 4, fmt, step)
    keys[:2] = [e * asize + sub[0] for e in m["einst"]]  # as the block of value 0 left them
    ptrb[rowpos] = 2**32 + 7
    got = px._c_closure_568(asize, keys, view(i64(m["eptrb"], fmt), step), 1, rowpos, ptrb, view(i32(sub), step))
    assert got == rowpos + 2
    assert [int(keys[r]) for r in (rowpos, rowpos + 1, rowpos + 2)] == [e * asize + sub[1] for e in m["einst"]] + [0]
    assert [int(ptrb[r]) for r in range(rowpos, rowpos + 4)] == [2**32 + 7, 2**32 + 9, 2**32 + 10, 0]


@pytest.mark.parametrize("cofpos", [2**31 - 2, 2**32 + 1])
def test_a_major_coefficients_beyond_int32(px, cofpos):
    cof = reserved("f64", cofpos + 4)
    px._c_closure_567(f64([3.0, -0.5]), cof, f64([1.0, 2.0, -4.0]), 3, 1, cofpos)
    assert [float(cof[p]) for p in range(cofpos - 1, cofpos + 4)] == [0.0, -0.5, -1.0, 2.0, 0.0]


@pytest.mark.parametrize("amajor,asize,sub,varlen", [
    (0, 2**30 + 1, [2**30], 2),        # t * asize = 2^30 + 1 in int32, the key 2^31 + 1
    (0, 2**31 - 1, [2**31 - 2], 2),    # t * asize at the top of int32, the key 2^32 - 3
    (0, 2**30 + 7, [5, 2**30], 2),
    (1, 2**31 - 1, [2**31 - 2], 3),    # sub[P] * varlen in int64
    (1, 2**31 - 1, [7, 2**31 - 3], 2**16),
])
def test_variable_product_keys_beyond_int32(px, amajor, asize, sub, varlen):
    a = [1.5 * (k + 1) for k in range(len(sub))]
    cof, inst, ptrb, subj = variable_product(px, a, asize, sub, amajor, varlen)
    n = len(a) * varlen
    if amajor:
        want = [sub[P] * varlen + j for P in range(len(a)) for j in range(varlen)]
    else:
        assert (varlen - 1) * asize < 2**31  # the caller's limit on the int32 product
        want = [t * asize + sub[P] for t in range(varlen) for P in range(len(a))]
    assert [int(x) for x in inst[:n]] == want and inst[n] == SENTINEL_I
    assert [int(x) for x in ptrb[:n + 1]] == list(range(n + 1))
