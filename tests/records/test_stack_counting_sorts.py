"""Counting sorts on the work stacks: clear, count, prefix and scatter steps."""
import numpy as np
import pytest

from support.records import STACK_IDS, STACK_LAYOUTS, Stack

CLEAR = [325, 333, 350]
PREFIX_BUCKETS = [327, 352]


class Sort:
    """One counting sort on an x-stack, keys on the w-stack ("w") or on the x-stack itself ("x")."""

    def __init__(self, px, where, keys, m, variant=0, layout=None, size=512):
        layout = layout or {}
        self.px, self.where, self.m, self.variant = px, where, m, variant
        self.x = Stack(size=size, **layout)
        self.w = Stack(size=size, **layout) if where == "w" else self.x
        self.n = len(keys)
        self.key_base = self.w.alloc("i64", self.n)
        self.w.i64[self.key_base:self.key_base + self.n] = keys
        self.slot_base = self.x.alloc("i32", m + 1)
        self.perm_base = self.x.alloc("i32", self.n)

    def slots(self):
        return list(self.x.i32[self.slot_base:self.slot_base + self.m + 1])

    def perm(self):
        return list(self.x.i32[self.perm_base:self.perm_base + self.n])

    def clear(self, n=None):
        getattr(self.px, f"_c_closure_{CLEAR[self.variant % 3]}")(self.m if n is None else n, self.slot_base,
                                                                     self.x.i32)

    def count(self):
        x, px = self.x, self.px
        if self.where == "w":
            px._c_closure_326(self.m, self.slot_base, self.n, self.key_base, self.w.i64, x.i32)
        else:
            f = px._c_closure_334 if self.variant % 2 == 0 else px._c_closure_351
            f(self.m, self.n, self.slot_base, self.key_base, x.i32, x.i64)

    def prefix(self):
        if self.variant == 2:
            self.px._c_closure_335(self.m + 1, self.slot_base, self.x.i32)
        else:
            getattr(self.px, f"_c_closure_{PREFIX_BUCKETS[self.variant]}")(self.m, self.slot_base, self.x.i32)

    def scatter(self):
        x, px = self.x, self.px
        if self.where == "w":
            px._c_closure_328(self.m, self.perm_base, self.slot_base, self.n, self.key_base, self.w.i64, x.i32)
        else:
            f = px._c_closure_336 if self.variant % 2 == 0 else px._c_closure_353
            f(self.m, self.n, self.perm_base, self.slot_base, self.key_base, x.i32, x.i64)

    def run(self):
        self.clear()
        self.count()
        self.prefix()
        self.scatter()
        return self.perm()

    def written(self):
        out = {"i32": [(self.slot_base, self.m + 1), (self.perm_base, self.n)]}
        if self.where == "x":
            out["i64"] = [(self.key_base, self.n)]
        return out


@pytest.mark.parametrize("where", ["w", "x"])
@pytest.mark.parametrize("variant", [0, 1, 2])
def test_worked_example_step_by_step(px, where, variant):
    s = Sort(px, where, [5, 2, 7, 4], 3, variant)
    s.clear()
    assert s.slots() == [0, 0, 0, 0]
    s.count()
    assert s.slots() == [0, 0, 2, 2]
    s.prefix()
    assert s.slots() == [0, 0, 2, 4]
    s.scatter()
    assert s.perm() == [2, 3, 0, 1]
    assert s.slots() == [0, 2, 4, 4]
    if where == "w":
        assert s.w.untouched_outside({"i64": [(s.key_base, 4)]})
    assert s.x.untouched_outside(s.written())


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("where", ["w", "x"])
def test_random_against_stable_argsort(px, layout, where):
    rng = np.random.default_rng(17)
    for trial in range(12):
        m = int(rng.integers(1, 12))
        n = int(rng.integers(1, 60))
        # Keys around and above 2^31 exercise the 64-bit remainder.
        keys = rng.integers(0, 40, n) + (2**31 - 20 if trial % 3 == 0 else 0) + (2**40 if trial % 3 == 1 else 0)
        s = Sort(px, where, keys, m, trial % 3, layout)
        perm = s.run()
        assert perm == list(np.argsort(keys % m, kind="stable"))
        counts = np.bincount(keys % m, minlength=m)
        assert s.slots() == list(np.cumsum(counts)) + [n]
        assert s.x.untouched_outside(s.written())


def test_one_bucket_keeps_input_order(px):
    s = Sort(px, "w", [4, 8, 0, 12, 4], 4)
    assert s.run() == [0, 1, 2, 3, 4]


def test_count_of_zero_touches_nothing(px):
    x = Stack(size=64)
    px._c_closure_326(3, 5, 0, 0, None, None)
    px._c_closure_334(3, 0, 5, 0, None, None)
    px._c_closure_351(3, -1, 5, 0, None, None)
    px._c_closure_328(3, 0, 5, 0, 0, None, None)
    px._c_closure_336(3, 0, 0, 5, 0, None, None)
    px._c_closure_353(3, -2, 0, 5, 0, None, None)
    px._c_closure_326(3, 5, 0, 0, x.i64, x.i32)
    px._c_closure_328(3, 0, 5, 0, 0, x.i64, x.i32)
    assert x.untouched_outside({})


@pytest.mark.parametrize("entry", CLEAR)
@pytest.mark.parametrize("n,cleared", [(0, 1), (4, 5), (-1, 0)])
def test_clear(px, entry, n, cleared):
    x = Stack(size=64, step=2)
    getattr(px, f"_c_closure_{entry}")(n, 6, x.i32)
    assert list(x.i32[6:6 + cleared]) == [0] * cleared
    assert x.untouched_outside({"i32": [(6, cleared)]})


def test_clear_needs_xi32(px):
    for entry in CLEAR:
        with pytest.raises(TypeError):
            getattr(px, f"_c_closure_{entry}")(0, 0, None)


def test_prefix_forms(px):
    x = Stack(size=64)
    for entry, n, expected in [(327, 1, [3, 7, 5]), (352, 2, [3, 7, 12]), (335, 1, [3, 4, 5]),
                               (335, 3, [3, 7, 12]), (327, 0, [3, 4, 5]), (335, 0, [3, 4, 5])]:
        x.i32[10:13] = [3, 4, 5]
        getattr(px, f"_c_closure_{entry}")(n, 10, x.i32)
        assert list(x.i32[10:13]) == expected, (entry, n)
    px._c_closure_327(0, 0, None)
    px._c_closure_335(1, 0, None)



# Keys beyond the int32 range: equal to small ones in their low 32 bits (2^32 + 5 and 5), around 2^31, far
# out; every modulus puts some of them in another bucket than their low 32 bits would.
BIG_KEYS = [2**32 + 5, 5, 2**31, 2**31 - 1, 2**40 + 3, 2**31 + 1, 2**33 - 1, 3, 2**62 + 7, 2**32 + 4]


@pytest.mark.parametrize("layout", STACK_LAYOUTS, ids=STACK_IDS)
@pytest.mark.parametrize("where", ["w", "x"])
@pytest.mark.parametrize("m", [3, 7, 1000, 65_537])
def test_keys_beyond_int32(px, layout, where, m):
    keys = np.array(BIG_KEYS, dtype=np.int64)
    assert any((k % m) != ((k & 0xFFFFFFFF) % m) for k in BIG_KEYS)
    for variant in range(3):
        s = Sort(px, where, keys, m, variant, layout, size=m + 64)
        assert s.run() == list(np.argsort(keys % m, kind="stable"))
        counts = np.bincount(keys % m, minlength=m)
        assert s.slots() == list(np.cumsum(counts)) + [len(keys)]
        assert s.x.untouched_outside(s.written())
