"""Model-level index list scans: largest entry from slot 1, counts and compactions."""
import numpy as np
import pytest

from support.model_storage import I64, I64_IDS, KINDS, SENT_F, SENT_I, call, filled, margins_intact, place


@pytest.mark.parametrize("entry", [5, 6])
@pytest.mark.parametrize("acc, values, want", [
    (0, [99, 3, 7, 5], 7), (0, [99], 0), (0, [], 0), (4, None, 4), (10, [1, 3, 7], 10),
    (-2 ** 31, [2 ** 31 - 1, -5, -9], -5), (0, [0, 2 ** 31 - 1], 2 ** 31 - 1),
])
def test_largest_from_slot_one(px, entry, acc, values, want):
    for kind in KINDS:
        arr = None if values is None else place(values, np.int32, kind)
        assert call(px, entry, acc=acc, nativeidxs=arr) == want


def test_largest_matches_numpy(px):
    rng = np.random.default_rng(5)
    for kind in KINDS:
        v = rng.integers(-100, 100, size=40)
        assert call(px, 5, acc=-1000, nativeidxs=place(v, np.int32, kind)) == v[1:].max()


def test_examples(px):
    idxs = place([0, 5, -1, 3], np.int64)
    assert call(px, 11, acc=2, idxs=idxs) == 4
    out = filled(5, np.int32)
    assert call(px, 12, idxs=idxs, count=2, nativeidxs=out) == 4
    assert list(out) == [SENT_I, SENT_I, 5, 3, SENT_I]
    assert call(px, 21, nativeidxs=idxs, acc=0) == 3
    subj, val = filled(3, np.int32), filled(3, np.float64)
    assert call(px, 22, count=0, nativeidxs=idxs, subj=subj, val=val,
                values=place([1.5, 2.5, 3.5, 4.5], np.float64)) == 3
    assert list(subj) == [0, 5, 3] and list(val) == [1.5, 2.5, 4.5]


def random_native(rng, n):
    v = rng.integers(-2 ** 40, 2 ** 40, size=n)
    v[rng.random(n) < 0.2] = 0
    return v


def low32(v):
    return ((np.asarray(v, dtype=np.int64) + 2 ** 31) % 2 ** 32 - 2 ** 31).astype(np.int64)


@pytest.mark.parametrize("i64", I64, ids=I64_IDS)
@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("count_entry, fill_entry", [(11, 12), (13, 14)])
def test_scalar_variables_count_and_compaction(px, i64, kind, count_entry, fill_entry):
    rng = np.random.default_rng(count_entry)
    v = random_native(rng, 60)
    keep = v[v > 0]
    start = 3
    total = call(px, count_entry, acc=start, idxs=place(v, i64, kind))
    assert total == start + len(keep)
    out = filled(total + 2, np.int32, kind)
    assert call(px, fill_entry, idxs=place(v, i64, kind), count=start, nativeidxs=out) == total
    want = np.full(total + 2, SENT_I)
    want[start:total] = low32(keep)
    np.testing.assert_array_equal(out, want)
    assert margins_intact(out)


@pytest.mark.parametrize("i64", I64, ids=I64_IDS)
@pytest.mark.parametrize("kind", KINDS)
def test_linear_terms_count_and_compaction(px, i64, kind):
    rng = np.random.default_rng(22)
    v = random_native(rng, 60)
    values = rng.normal(size=60)
    keep = v >= 0
    start = 5
    total = call(px, 21, nativeidxs=place(v, i64, kind), acc=start)
    assert total == start + keep.sum()
    subj, val = filled(total + 1, np.int32, kind), filled(total + 1, np.float64, kind)
    got = call(px, 22, count=start, nativeidxs=place(v, i64, kind), subj=subj, val=val,
               values=place(values, np.float64, kind))
    assert got == total
    want_subj, want_val = np.full(total + 1, SENT_I), np.full(total + 1, SENT_F)
    want_subj[start:total] = low32(v[keep])
    want_val[start:total] = values[keep]
    np.testing.assert_array_equal(subj, want_subj)
    np.testing.assert_array_equal(val, want_val)
    assert margins_intact(subj, val)


@pytest.mark.parametrize("index, low", [(2 ** 31, -2 ** 31), (2 ** 32 + 7, 7), (2 ** 31 - 1, 2 ** 31 - 1),
                                        (2 ** 63 - 1, -1)])
def test_narrowing_keeps_the_low_32_bits(px, index, low):
    out = filled(1, np.int32)
    assert call(px, 12, idxs=place([index], np.int64), count=0, nativeidxs=out) == 1
    assert out[0] == low
    subj, val = filled(1, np.int32), filled(1, np.float64)
    assert call(px, 22, count=0, nativeidxs=place([index], np.int64), subj=subj, val=val,
                values=place([2.0], np.float64)) == 1
    assert subj[0] == low and val[0] == 2.0


@pytest.mark.parametrize("entry, seed", [(11, "acc"), (13, "acc"), (12, "count"), (14, "count")])
def test_absent_or_unkept_lists(px, entry, seed):
    assert call(px, entry, **{seed: 6}) == 6
    # only non-variables: the outputs are never touched
    assert call(px, entry, idxs=place([0, -3, -1], np.int64), **{seed: 6}) == 6


def test_linear_terms_absent_or_unkept(px):
    assert call(px, 21, acc=2) == 2
    assert call(px, 22, count=2) == 2
    assert call(px, 21, nativeidxs=place([-1, -9], np.int64), acc=2) == 2
    assert call(px, 22, count=2, nativeidxs=place([-1, -9], np.int64)) == 2


def test_counts_wrap_in_int32(px):
    assert call(px, 11, acc=2 ** 31 - 1, idxs=place([1, 2], np.int64)) == -2 ** 31 + 1
    assert call(px, 21, nativeidxs=place([0], np.int64), acc=2 ** 31 - 1) == -2 ** 31


# Native indexes whose low 32 bits have another sign than the index: 2^32 looks like the
# constant slot, 2^31 like a semidefinite element, -2^32 + 5 like a variable.
BEYOND = [2**32, 2**31, -2**32, -2**32 + 5, -2**31 - 1, 2**32 + 2**31, ~(2**33), 2**40 + 1, 2**31 - 1, -2**31, 0, 7]


@pytest.mark.parametrize("i64", I64, ids=I64_IDS)
@pytest.mark.parametrize("kind", ["plain", "strided"])
def test_signs_beyond_int32(px, i64, kind):
    variables = [v for v in BEYOND if v > 0]
    linear = [v for v in BEYOND if v >= 0]
    values = [0.5 * k for k in range(len(BEYOND))]
    for count_entry, fill_entry in [(11, 12), (13, 14)]:
        assert call(px, count_entry, acc=1, idxs=place(BEYOND, i64, kind)) == 1 + len(variables)
        out = filled(len(variables) + 1, np.int32, kind)
        assert call(px, fill_entry, idxs=place(BEYOND, i64, kind), count=1, nativeidxs=out) == 1 + len(variables)
        assert list(out[1:]) == list(low32(variables))
    assert call(px, 21, nativeidxs=place(BEYOND, i64, kind), acc=2) == 2 + len(linear)
    subj, val = filled(len(linear), np.int32, kind), filled(len(linear), np.float64, kind)
    assert call(px, 22, count=0, nativeidxs=place(BEYOND, i64, kind), subj=subj, val=val,
                values=place(values, np.float64, kind)) == len(linear)
    assert list(subj) == list(low32(linear)) and list(val) == [values[k] for k, v in enumerate(BEYOND) if v >= 0]
