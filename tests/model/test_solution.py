"""Solution values: combined duals, clearing, and gathers through element index lists."""
import numpy as np
import pytest

from support.model_storage import I64, I64_IDS, KINDS, SENT_F, call, filled, margins_intact, place, same_bits

NVAR, NROW, NPSD, NACC, NPOS, NREC = 12, 9, 6, 4, 20, 8


class Solution:
    """A made-up solution with conic constraints, conic element records and attached variables."""

    def __init__(self, rng, kind="plain"):
        self.kind = kind
        self.raw = dict(
            xx=rng.normal(size=NVAR), yx=rng.normal(size=NVAR), xc=rng.normal(size=NROW),
            y=rng.normal(size=NROW), barx=rng.normal(size=NPSD), bars=rng.normal(size=NPSD),
            accx=rng.normal(size=NPOS), accy=rng.normal(size=NPOS),
            acon_elm_scale=rng.choice([1.0, 2.0 ** 0.5, -3.0], size=NREC))
        self.raw.update(
            accptr=np.array([0, 3, 7, 12]), acon_elm_accid=rng.integers(0, NACC, size=NREC),
            acon_elm_ofs=rng.integers(0, 8, size=NREC),
            var_elm_acc_idx=np.where(rng.random(NVAR) < 0.4, rng.integers(0, NACC, size=NVAR), -1),
            var_elm_acc_ofs=rng.integers(0, 8, size=NVAR))

    def arrays(self, *names):
        out = {}
        for name in names:
            a = self.raw[name]
            out[name] = place(a, np.float64 if a.dtype.kind == "f" else np.int32, self.kind)
        return out

    def record_value(self, u, side):
        e = ~u
        q = self.raw["accptr"][self.raw["acon_elm_accid"][e]] + self.raw["acon_elm_ofs"][e]
        return self.raw[side][q] * self.raw["acon_elm_scale"][e]


def constraint_list(rng, n):
    return np.where(rng.random(n) < 0.5, rng.integers(0, NROW, size=n), ~rng.integers(0, NREC, size=n))


def variable_list(rng, n):
    pick = rng.integers(0, 3, size=n)
    return np.select([pick == 0, pick == 1], [rng.integers(1, NVAR, size=n), ~rng.integers(0, NPSD, size=n)], 0)


def gather(px, entry, sol, idx, idx_type, off, **arrays):
    n = len(idx)
    res = filled(off + n + 3, np.float64, sol.kind)
    call(px, entry, n=n, nativeidxs=place(idx, idx_type, sol.kind), off=off, res=res, **arrays)
    before, after = np.asarray(res[:off]), np.asarray(res[off + n:])
    assert np.all(before == SENT_F) and np.all(after == SENT_F)
    assert margins_intact(res)
    return np.asarray(res[off:off + n])


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("entry, acc, rows", [(15, "accx", "xc"), (16, "accy", "y")])
def test_constraint_values_by_sign(px, kind, entry, acc, rows):
    rng = np.random.default_rng(entry)
    sol = Solution(rng, kind)
    idx = constraint_list(rng, 25)
    got = gather(px, entry, sol, idx, np.int32, 2,
                 **sol.arrays("accptr", acc, "acon_elm_accid", "acon_elm_ofs", "acon_elm_scale", rows))
    conic = np.array([sol.record_value(u, acc) if u < 0 else 0.0 for u in idx])
    want = np.where(idx >= 0, sol.raw[rows][np.maximum(idx, 0)], conic)
    assert same_bits(got, want)


def test_constraint_values_example(px):
    res = filled(2, np.float64)
    xc = np.zeros(5)
    xc[3] = 4.25
    accx = np.zeros(9)
    accx[7] = 1.5
    call(px, 15, accptr=place([0, 0, 0, 6], np.int32), accx=place(accx, np.float64),
         acon_elm_accid=place([3], np.int32), acon_elm_ofs=place([1], np.int32),
         acon_elm_scale=place([2.0], np.float64), n=2, nativeidxs=place([-1, 3], np.int32), off=0, res=res,
         xc=place(xc, np.float64))
    assert list(res) == [3.0, 4.25]


@pytest.mark.parametrize("i64", I64, ids=I64_IDS)
@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("entry", [17, 18, 19, 20])
def test_variable_gathers_by_sign(px, i64, kind, entry):
    rng = np.random.default_rng(entry + 7)
    sol = Solution(rng, kind)
    sol.raw["xx"][3] = 0.0  # a zero value: 18 flips it to -0.0
    idx = np.concatenate([[3, 0, -1], variable_list(rng, 30)])
    safe = np.maximum(idx, 0)
    psd = ~np.minimum(idx, -1)
    if entry == 17:
        got = gather(px, 17, sol, idx, i64, 1, **sol.arrays("xx"))
        want = np.where(idx > 0, sol.raw["xx"][safe], 0.0)
    elif entry == 18:
        got = gather(px, 18, sol, idx, i64, 1, **sol.arrays("xx"))
        want = np.where(idx > 0, -sol.raw["xx"][safe], 0.0)
    elif entry == 19:
        got = gather(px, 19, sol, idx, i64, 1, **sol.arrays("barx", "xx"))
        want = np.where(idx > 0, sol.raw["xx"][safe], np.where(idx < 0, sol.raw["barx"][psd], 0.0))
    else:
        got = gather(px, 20, sol, idx, i64, 1,
                     **sol.arrays("accptr", "accy", "bars", "var_elm_acc_idx", "var_elm_acc_ofs", "yx"))
        a = sol.raw["var_elm_acc_idx"][safe]
        q = sol.raw["accptr"][np.maximum(a, 0)] + sol.raw["var_elm_acc_ofs"][safe]
        scalar = np.where(a >= 0, sol.raw["accy"][q], sol.raw["yx"][safe])
        want = np.where(idx > 0, scalar, np.where(idx < 0, sol.raw["bars"][psd], 0.0))
    assert same_bits(got, want)


def test_variable_gather_examples(px):
    xx = place([0.0, 0.0, 5.0], np.float64)
    idx = place([0, -3, 2], np.int64)
    barx = place([0.0, 0.0, 7.0], np.float64)
    for entry, extra, want in [(17, {}, [0.0, 0.0, 5.0]), (18, {}, [0.0, 0.0, -5.0]),
                               (19, {"barx": barx}, [0.0, 7.0, 5.0])]:
        res = filled(5, np.float64)
        call(px, entry, n=3, nativeidxs=idx, off=1, res=res, xx=xx, **extra)
        assert same_bits(res, [SENT_F] + want + [SENT_F])
    res = filled(3, np.float64)
    call(px, 18, n=3, nativeidxs=idx, off=0, res=res, xx=place([0.0, 0.0, 0.0], np.float64))
    assert same_bits(res, [0.0, 0.0, -0.0])


@pytest.mark.parametrize("attached", [True, False])
def test_variable_dual_example(px, attached):
    accy = np.arange(20) + 0.5
    yx = np.zeros(5)
    yx[4] = -8.0
    idx_arr = np.full(5, -1)
    if attached:
        idx_arr[4] = 1
    ofs = np.zeros(5)
    ofs[4] = 2
    res = filled(3, np.float64)
    call(px, 20, accptr=place([0, 10], np.int32), accy=place(accy, np.float64), bars=place([6.5], np.float64),
         n=3, nativeidxs=place([4, -1, 0], np.int64), off=0, res=res, var_elm_acc_idx=place(idx_arr, np.int32),
         var_elm_acc_ofs=place(ofs, np.int32), yx=place(yx, np.float64))
    assert list(res) == [12.5 if attached else -8.0, 6.5, 0.0]


@pytest.mark.parametrize("acc_idx, accptr, ofs, want", [
    (0, [0, 10], 0, 0.5),    # constraint 0, first position: accy[0]
    (0, [3, 10], 1, 4.5),    # constraint 0 starting at 3: accy[4]
    (1, [3, 10], 1, 11.5),   # constraint 1: accy[11]
    (-1, [3, 10], 1, -8.0),  # not attached: yx
])
def test_variable_dual_attached_to_constraint_zero(px, acc_idx, accptr, ofs, want):
    # constraint 0 is a constraint like any other; only a negative number means none
    res = filled(1, np.float64)
    call(px, 20, accptr=place(accptr, np.int32), accy=place(np.arange(20) + 0.5, np.float64), bars=None, n=1,
         nativeidxs=place([2], np.int64), off=0, res=res, var_elm_acc_idx=place([-1, -1, acc_idx], np.int32),
         var_elm_acc_ofs=place([0, 0, ofs], np.int32), yx=place([0.0, 0.0, -8.0], np.float64))
    assert list(res) == [want]


def test_branches_read_only_their_arrays(px):
    """Rows only: no conic array is needed; scalar variables only: no semidefinite array."""
    res = filled(2, np.float64)
    call(px, 16, n=2, nativeidxs=place([1, 0], np.int32), off=0, res=res, y=place([2.0, 3.0], np.float64))
    assert list(res) == [3.0, 2.0]
    call(px, 19, n=2, nativeidxs=place([1, 0], np.int64), off=0, res=res, xx=place([9.0, 4.0], np.float64))
    assert list(res) == [4.0, 0.0]
    call(px, 20, n=2, nativeidxs=place([1, 0], np.int64), off=0, res=res,
         var_elm_acc_idx=place([-1, -1], np.int32), yx=place([9.0, 4.0], np.float64))
    assert list(res) == [4.0, 0.0]


@pytest.mark.parametrize("entry", [15, 16, 17, 18, 19, 20, 23, 24])
@pytest.mark.parametrize("n", [0, -2])
def test_nothing_to_gather(px, entry, n):
    off = {"off": 3} if entry < 23 else {}
    assert call(px, entry, n=n, **off) is None


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("entry, names", [(23, ("slx", "sux", "yx")), (24, ("slc", "suc", "y"))])
def test_combined_duals(px, kind, entry, names):
    rng = np.random.default_rng(entry)
    lo, up = rng.normal(size=10), rng.normal(size=10)
    out = filled(10, np.float64, kind)
    call(px, entry, n=7, **{names[0]: place(lo, np.float64, kind), names[1]: place(up, np.float64, kind),
                            names[2]: out})
    want = np.full(10, SENT_F)
    want[:7] = lo[:7] - up[:7]
    np.testing.assert_array_equal(out, want)
    assert margins_intact(out)


def test_combined_duals_example(px):
    yx = filled(2, np.float64)
    call(px, 23, n=2, slx=place([1.0, 0.0], np.float64), sux=place([0.0, 2.5], np.float64), yx=yx)
    assert list(yx) == [1.0, -2.5]


CLEARS = {124: ("slx", "sux", "xx", "yx"), 125: ("slx", "sux", "xx"), 126: ("slc", "suc", "xc", "y"),
          127: ("slc", "suc", "xc", "y")}
RETURNS = {124: True, 125: False, 126: True, 127: False}


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("entry", sorted(CLEARS))
@pytest.mark.parametrize("start, end", [(2, 4), (0, 10), (5, 3), (4, 4)])
def test_clearing(px, kind, entry, start, end):
    rng = np.random.default_rng(entry)
    # -0.0 among the values: a cleared entry is +0.0, all bits zero
    values = {name: np.where(rng.random(10) < 0.3, -0.0, rng.normal(size=10)) for name in CLEARS[entry]}
    arrays = {name: place(v, np.float64, kind) for name, v in values.items()}
    got = call(px, entry, start=start, end=end, **arrays)
    assert got == (end if RETURNS[entry] else None)
    for name, v in values.items():
        want = v.copy()
        want[start:end] = 0.0
        assert same_bits(arrays[name], want), name
        assert margins_intact(arrays[name])


@pytest.mark.parametrize("entry", sorted(CLEARS))
def test_clearing_empty_range_accepts_none(px, entry):
    assert call(px, entry, start=5, end=3) == (3 if RETURNS[entry] else None)
