"""Solution values: combined duals, clearing, and gathers through element index lists."""
import numpy as np
import pytest

from support.arrays import reserved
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


# ---------------------------------------------------------------------------
# Indexes and positions beyond int32
# ---------------------------------------------------------------------------

FAR_OFF = 2**31 - 2  # res[off + k] runs past 2^31
FAR_VARIABLES = [2**31, 5, 2**32 + 5, 0, ~(2**31 + 3), 2**31 - 1, ~(2**32 + 1), -1]


def far_variable_side(step=1):
    """Solution arrays of the variable side with entries past 2^31; variable 2^31 is attached to
    the constraint whose positions start at 2^31 - 1, variable 2^32 + 5 to constraint 0."""
    n = 2**32 + 6
    s = {name: reserved("f64", n, step=step) for name in ("xx", "yx", "barx", "bars")}
    s["var_elm_acc_idx"], s["var_elm_acc_ofs"] = reserved("i32", n, step=step), reserved("i32", n, step=step)
    s["accptr"], s["accy"] = place([0, 2**31 - 1], np.int32), reserved("f64", 2**31 + 8, step=step)
    for k, v in enumerate(FAR_VARIABLES):
        if v > 0:
            s["xx"][v], s["yx"][v], s["var_elm_acc_idx"][v] = 1.0 + k, -1.0 - k, -1
        elif v < 0:
            s["barx"][~v], s["bars"][~v] = 10.0 + k, -10.0 - k
    s["var_elm_acc_idx"][2**31], s["var_elm_acc_ofs"][2**31] = 1, 3
    s["var_elm_acc_idx"][2**32 + 5], s["var_elm_acc_ofs"][2**32 + 5] = 0, 2
    s["accy"][2**31 + 2], s["accy"][2] = 0.25, 0.75
    return s


def variable_model(entry, s, v):
    """The value a variable-side gather gives for index v, from the rules in Python ints."""
    if entry == 17:
        return s["xx"][v] if v > 0 else 0.0
    if entry == 18:
        return -s["xx"][v] if v > 0 else 0.0
    if v == 0:
        return 0.0
    if entry == 19:
        return s["xx"][v] if v > 0 else s["barx"][~v]
    if v < 0:
        return s["bars"][~v]
    a = int(s["var_elm_acc_idx"][v])
    return s["yx"][v] if a < 0 else s["accy"][int(s["accptr"][a]) + int(s["var_elm_acc_ofs"][v])]


ARRAYS = {17: ("xx",), 18: ("xx",), 19: ("barx", "xx"),
          20: ("accptr", "accy", "bars", "var_elm_acc_idx", "var_elm_acc_ofs", "yx")}


@pytest.mark.parametrize("i64", I64, ids=I64_IDS)
@pytest.mark.parametrize("step", [1, 2])
@pytest.mark.parametrize("entry", sorted(ARRAYS))
def test_variable_gathers_beyond_int32(px, entry, step, i64):
    s = far_variable_side(step)
    n = len(FAR_VARIABLES)
    res = reserved("f64", FAR_OFF + n + 1, step=step)
    call(px, entry, n=n, nativeidxs=place(FAR_VARIABLES, i64, "strided" if step > 1 else "plain"), off=FAR_OFF,
         res=res, **{name: s[name] for name in ARRAYS[entry]})
    want = [variable_model(entry, s, v) for v in FAR_VARIABLES]
    assert same_bits(res[FAR_OFF:FAR_OFF + n], want)
    assert res[FAR_OFF - 1] == 0.0 and res[FAR_OFF + n] == 0.0


@pytest.mark.parametrize("step", [1, 2])
@pytest.mark.parametrize("entry, acc, rows", [(15, "accx", "xc"), (16, "accy", "y")])
def test_constraint_gathers_beyond_int32(px, entry, acc, rows, step):
    # Rows and records run up to 2^31 - 1 (int32); a record's position accptr + ofs is int64.
    top = 2**31 - 1
    a = {rows: reserved("f64", top + 1, step=step), acc: reserved("f64", 2**32, step=step),
         "acon_elm_accid": reserved("i32", top + 1, step=step), "acon_elm_ofs": reserved("i32", top + 1, step=step),
         "acon_elm_scale": reserved("f64", top + 1, step=step), "accptr": place([2**31 - 3, top], np.int32)}
    a[rows][top], a[rows][3] = 1.5, 2.5
    for e, (accid, ofs, scale) in {top: (1, top, 2.0), 0: (0, 4, -1.0), 7: (1, 0, 0.5)}.items():
        a["acon_elm_accid"][e], a["acon_elm_ofs"][e], a["acon_elm_scale"][e] = accid, ofs, scale
    a[acc][2**32 - 2], a[acc][2**31 + 1], a[acc][top] = 3.0, 5.0, 7.0
    idx = [top, ~top, 3, ~0, ~7]
    res = filled(len(idx), np.float64)
    call(px, entry, n=len(idx), nativeidxs=place(idx, np.int32), off=0, res=res, **a)
    want = []
    for u in idx:
        if u >= 0:
            want.append(a[rows][u])
        else:
            e = ~u
            q = int(a["accptr"][a["acon_elm_accid"][e]]) + int(a["acon_elm_ofs"][e])
            want.append(a[acc][q] * a["acon_elm_scale"][e])
    assert same_bits(res, want) and list(res) == [1.5, 6.0, 2.5, -5.0, 3.5]
