"""Affine conic constraint storage, conic element records and variable attachment."""
import numpy as np
import pytest

from support.arrays import reserved
from support.model_storage import KINDS, SENT_F, SENT_I, call, filled, margins_intact, place


def test_ranged_store_example(px):
    accafeidxs, accb = filled(10, np.int32), filled(10, np.float64)
    call(px, 1, accafeidxs=accafeidxs, accb=accb, afeidxs=place([7, 8, 9], np.int32), afeofs=1, accpos=4,
         lb=place([-1.0, -2.0], np.float64), n=2, ub=place([1.0, 2.0], np.float64))
    assert list(accafeidxs[4:8]) == [8, 9, 8, 9]
    assert list(accb[4:8]) == [-1.0, -2.0, 1.0, 2.0]
    assert np.all(accafeidxs[:4] == SENT_I) and np.all(accafeidxs[8:] == SENT_I)
    assert np.all(accb[:4] == SENT_F) and np.all(accb[8:] == SENT_F)


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("ranged", [False, True])
def test_stores_match_numpy(px, kind, ranged):
    rng = np.random.default_rng(11 + ranged)
    n, afeofs, accpos, size = 7, 3, 5, 30
    afeidxs = rng.integers(0, 1000, size=afeofs + n + 2)
    lb, ub = rng.normal(size=n), rng.normal(size=n)
    want_afe = np.full(size, SENT_I)
    want_b = np.full(size, SENT_F)
    rows = afeidxs[afeofs:afeofs + n]
    want_afe[accpos:accpos + n] = rows
    want_b[accpos:accpos + n] = lb
    if ranged:
        want_afe[accpos + n:accpos + 2 * n] = rows
        want_b[accpos + n:accpos + 2 * n] = ub
    accafeidxs, accb = filled(size, np.int32, kind), filled(size, np.float64, kind)
    args = dict(accafeidxs=accafeidxs, accb=accb, afeidxs=place(afeidxs, np.int32, kind), afeofs=afeofs,
                accpos=accpos, n=n)
    if ranged:
        call(px, 1, lb=place(lb, np.float64, kind), ub=place(ub, np.float64, kind), **args)
    else:
        call(px, 2, b=place(lb, np.float64, kind), **args)
    np.testing.assert_array_equal(accafeidxs, want_afe)
    np.testing.assert_array_equal(accb, want_b)
    assert margins_intact(accafeidxs, accb)


@pytest.mark.parametrize("entry", [1, 2])
@pytest.mark.parametrize("n", [0, -3])
def test_stores_without_rows_touch_nothing(px, entry, n):
    assert call(px, entry, n=n, accpos=5, afeofs=2) is None


@pytest.mark.parametrize("acc, accidxs, want", [
    (5, [3, 5, 2], 5), (5, [3, 9, 2], 9), (5, None, 5), (5, [], 5), (-2 ** 31, [-7, -3, -9], -3),
    (0, [2 ** 31 - 1, 4], 2 ** 31 - 1),
])
def test_largest_constraint_number(px, acc, accidxs, want):
    arr = None if accidxs is None else place(accidxs, np.int32, "reversed")
    assert call(px, 3, accidxs=arr, acc=acc) == want


def test_create_elements_example(px):
    accid, afe, ofs = (filled(4, np.int32) for _ in range(3))
    scale = filled(4, np.float64)
    call(px, 4, accidxs=place([10, 11], np.int32), acon_elm_accid=accid, acon_elm_afe=afe, acon_elm_ofs=ofs,
         acon_elm_scale=scale, aconidxs=place([3, 0, 2, 1], np.int32), afeidxs=place([40, 41, 42, 43], np.int32),
         accdim=2, nacc=2)
    records = [(accid[e], ofs[e], afe[e], scale[e]) for e in range(4)]
    assert records == [(10, 1, 41, 1.0), (11, 1, 43, 1.0), (11, 0, 42, 1.0), (10, 0, 40, 1.0)]


@pytest.mark.parametrize("kind", KINDS)
def test_create_elements_random(px, kind):
    rng = np.random.default_rng(4)
    nacc, accdim, size = 5, 3, 40
    accidxs = rng.integers(0, 100, size=nacc)
    aconidxs = rng.permutation(size)[:nacc * accdim]
    afeidxs = rng.integers(0, 1000, size=nacc * accdim)
    tables = [filled(size, np.int32, kind) for _ in range(3)] + [filled(size, np.float64, kind)]
    accid, afe, ofs, scale = tables
    call(px, 4, accidxs=place(accidxs, np.int32, kind), acon_elm_accid=accid, acon_elm_afe=afe, acon_elm_ofs=ofs,
         acon_elm_scale=scale, aconidxs=place(aconidxs, np.int32, kind), afeidxs=place(afeidxs, np.int32, kind),
         accdim=accdim, nacc=nacc)
    want = [np.full(size, SENT_I) for _ in range(3)] + [np.full(size, SENT_F)]
    k = np.arange(nacc * accdim)
    want[0][aconidxs] = accidxs[k // accdim]
    want[1][aconidxs] = afeidxs
    want[2][aconidxs] = k % accdim
    want[3][aconidxs] = 1.0
    for got, w in zip(tables, want):
        np.testing.assert_array_equal(got, w)
    assert margins_intact(*tables)


def test_create_elements_overwrites_a_record_and_its_scale(px):
    accid, afe, ofs = (place([9], np.int32) for _ in range(3))
    scale = place([0.5], np.float64)
    call(px, 4, accidxs=place([2], np.int32), acon_elm_accid=accid, acon_elm_afe=afe, acon_elm_ofs=ofs,
         acon_elm_scale=scale, aconidxs=place([0], np.int32), afeidxs=place([6], np.int32), accdim=1, nacc=1)
    assert (accid[0], ofs[0], afe[0], scale[0]) == (2, 0, 6, 1.0)


@pytest.mark.parametrize("nacc, accdim", [(0, 3), (3, 0), (-1, 2), (2, -1)])
def test_create_elements_empty_touches_nothing(px, nacc, accdim):
    assert call(px, 4, nacc=nacc, accdim=accdim) is None


def test_attach_example(px):
    idx, ofs = filled(20, np.int32), filled(20, np.int32)
    call(px, 9, accidxs=place([4, 7], np.int32), accdim=3, n=6, nativeidxs=place(range(10, 16), np.int32),
         var_elm_acc_idx=idx, var_elm_acc_ofs=ofs)
    assert list(idx[10:16]) == [4, 4, 4, 7, 7, 7]
    assert list(ofs[10:16]) == [0, 1, 2, 0, 1, 2]
    assert np.all(idx[:10] == SENT_I) and np.all(idx[16:] == SENT_I)


@pytest.mark.parametrize("kind", KINDS)
def test_attach_and_detach_random(px, kind):
    rng = np.random.default_rng(9)
    size, n, accdim = 50, 10, 4  # a last, incomplete group of 2 elements
    nativeidxs = rng.permutation(size)[:n]
    accidxs = rng.integers(0, 30, size=3)
    idx, ofs = filled(size, np.int32, kind), filled(size, np.int32, kind)
    call(px, 9, accidxs=place(accidxs, np.int32, kind), accdim=accdim, n=n,
         nativeidxs=place(nativeidxs, np.int32, kind), var_elm_acc_idx=idx, var_elm_acc_ofs=ofs)
    want_idx, want_ofs = np.full(size, SENT_I), np.full(size, SENT_I)
    want_idx[nativeidxs] = accidxs[np.arange(n) // accdim]
    want_ofs[nativeidxs] = np.arange(n) % accdim
    np.testing.assert_array_equal(idx, want_idx)
    np.testing.assert_array_equal(ofs, want_ofs)
    # detaching a few sets their index to -1 and leaves every offset as it was
    gone = nativeidxs[::3]
    call(px, 10, n=len(gone), nativeidxs=place(gone, np.int32, kind), var_elm_acc_idx=idx)
    want_idx[gone] = -1
    np.testing.assert_array_equal(idx, want_idx)
    np.testing.assert_array_equal(ofs, want_ofs)
    assert margins_intact(idx, ofs)


@pytest.mark.parametrize("entry", [9, 10])
def test_attach_detach_without_elements(px, entry):
    assert call(px, entry, n=0) is None


# ---------------------------------------------------------------------------
# Positions at the top of int32
# ---------------------------------------------------------------------------

TOP = 2**31 - 1  # positions, records and variable elements are int32


@pytest.mark.parametrize("ranged", [False, True])
def test_stores_at_the_top_of_int32(px, ranged):
    # The last position written is 2^31 - 1 (accpos + n + i in int32 for the ranged store), and the
    # rows are read from afeofs = 2^31 - 3 on.
    n, afeofs = 2, TOP - 2
    accpos = TOP - 2 * n + 1 if ranged else TOP - n + 1
    afeidxs = reserved("i32", TOP + 1)
    afeidxs[afeofs:afeofs + n] = [41, 42]
    accafeidxs, accb = reserved("i32", TOP + 1), reserved("f64", TOP + 1, step=2)
    lb, ub = place([-1.0, -2.0], np.float64), place([1.0, 2.0], np.float64)
    if ranged:
        call(px, 1, accafeidxs=accafeidxs, accb=accb, afeidxs=afeidxs, afeofs=afeofs, accpos=accpos, lb=lb, n=n,
             ub=ub)
    else:
        call(px, 2, accafeidxs=accafeidxs, accb=accb, afeidxs=afeidxs, afeofs=afeofs, accpos=accpos, b=lb, n=n)
    written = 2 * n if ranged else n
    assert list(accafeidxs[accpos:]) == [41, 42] * (written // n)
    assert list(accb[accpos:]) == ([-1.0, -2.0, 1.0, 2.0] if ranged else [-1.0, -2.0])
    assert accafeidxs[accpos - 1] == 0


def test_records_and_attachments_at_the_top_of_int32(px):
    arrays = {name: reserved("i32", TOP + 1) for name in ("acon_elm_accid", "acon_elm_afe", "acon_elm_ofs")}
    scale = reserved("f64", TOP + 1)
    call(px, 4, accidxs=place([7], np.int32), aconidxs=place([TOP, 3], np.int32), afeidxs=place([50, 51], np.int32),
         acon_elm_scale=scale, accdim=2, nacc=1, **arrays)
    assert [(int(arrays["acon_elm_accid"][e]), int(arrays["acon_elm_ofs"][e]), int(arrays["acon_elm_afe"][e]),
             float(scale[e])) for e in (TOP, 3)] == [(7, 0, 50, 1.0), (7, 1, 51, 1.0)]
    idx, ofs = reserved("i32", TOP + 1), reserved("i32", TOP + 1)
    call(px, 9, accidxs=place([4, 9], np.int32), accdim=2, n=3, nativeidxs=place([TOP, 5, TOP - 1], np.int32),
         var_elm_acc_idx=idx, var_elm_acc_ofs=ofs)
    assert [(int(idx[v]), int(ofs[v])) for v in (TOP, 5, TOP - 1)] == [(4, 0), (4, 1), (9, 0)]
    call(px, 10, n=2, nativeidxs=place([TOP, 5], np.int32), var_elm_acc_idx=idx)
    assert [(int(idx[v]), int(ofs[v])) for v in (TOP, 5, TOP - 1)] == [(-1, 0), (-1, 1), (9, 0)]
