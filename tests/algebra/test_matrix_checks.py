"""Range and order checks of triplet matrix operands."""
import numpy as np
import pytest

from support.algebra import call
from support.arrays import i32, strided

EXHAUSTIVE_PAIR = (440, 445, 452)


def model(subi, subj, mrows, mcols):
    """(out of range, unsorted) from numpy masks."""
    subi, subj = np.asarray(subi, dtype=np.int64), np.asarray(subj, dtype=np.int64)
    bad = (subi < 0) | (subi >= mrows) | (subj < 0) | (subj >= mcols)
    key = subi * (2 ** 33) + subj  # row-major order of (row, column) pairs
    return bool(bad.any()), bool((np.diff(key) <= 0).any())


def run(px, entry, subi, subj, mrows, mcols, outofrange=0, unsorted=0, ok=1, mnnz=None):
    mnnz = (0 if subi is None else len(subi)) if mnnz is None else mnnz
    return call(px, entry, dict(outofrange=outofrange, unsorted=unsorted, mrows=mrows, mcols=mcols, mnnz=mnnz,
                                msubi=subi, msubj=subj, ok=ok))


def every_form(px, subi, subj, mrows, mcols):
    """Each kernel's answer for clean incoming flags."""
    out = {e: run(px, e, subi, subj, mrows, mcols) for e in EXHAUSTIVE_PAIR + (469,)}
    out[461] = run(px, 461, subi, subj, mrows, mcols)
    out[462] = run(px, 462, subi, subj, mrows, mcols)
    out[483] = run(px, 483, subi, subj, mrows, mcols)
    out[484] = run(px, 484, subi, subj, mrows, mcols)
    out[485] = run(px, 485, subi, subj, mrows, mcols)
    return out


@pytest.mark.parametrize("seed", range(12))
@pytest.mark.parametrize("view", ["plain", "strided"])
def test_random_matrices_against_numpy(px, seed, view):
    rng = np.random.default_rng(seed)
    n = int(rng.integers(0, 12))
    mrows, mcols = int(rng.integers(0, 5)), int(rng.integers(0, 5))
    subi = i32(np.sort(rng.integers(-1, mrows + 2, n)) if seed % 3 else rng.integers(-1, mrows + 2, n))
    subj = i32(rng.integers(-1, mcols + 2, n))
    if view == "strided":
        subi, subj = strided(subi, 3), strided(subj, 2)
    oor, uns = model(subi, subj, mrows, mcols)
    got = every_form(px, subi, subj, mrows, mcols)
    for e in EXHAUSTIVE_PAIR:
        assert got[e] == (oor, uns)
    assert got[461] is oor and got[462] is uns and got[484] is oor and got[485] is uns
    assert got[469] == (oor, uns and not oor)
    assert got[483] is (not (oor or uns))


BIG = 2 ** 31 - 1


@pytest.mark.parametrize("pairs, mrows, mcols, incoming, expect", [
    ([(0, 0), (0, BIG - 1), (BIG - 1, 0), (BIG - 1, BIG - 1)], BIG, BIG, (0, 0), (False, False)),
    ([(0, BIG - 1), (1, 0)], BIG, BIG, (0, 0), (False, False)),
    ([(1, BIG - 1), (1, BIG - 1)], BIG, BIG, (0, 0), (False, True)),
    ([(BIG - 1, 0), (0, BIG - 1)], BIG, BIG, (0, 0), (False, True)),
    ([(1, 0), (0, 0), (0, BIG)], 2, BIG, (0, 0), (True, False)),   # out of range after the pair that fails
    ([(0, 1), (0, 2)], 1, 3, (0, 1), (False, True)),                # an incoming failure stays
    ([(0, 1)], 1, 3, (0, 1), (False, True)),
    ([(0, 1), (0, 2)], -1, 3, (0, 0), (True, False)),
    ([(0, 1), (0, 2)], 1, -2 ** 31, (0, 0), (True, False)),
    ([(-1, 1), (0, 2)], 1, 3, (0, 0), (True, False)),
    ([(0, 1), (0, -2 ** 31)], 1, 3, (0, 0), (True, False)),
])
def test_stopping_check_pair_at_the_int32_limits(px, pairs, mrows, mcols, incoming, expect):
    subi, subj = i32([p[0] for p in pairs]), i32([p[1] for p in pairs])
    assert run(px, 469, subi, subj, mrows, mcols, *incoming) == expect
    assert run(px, 469, strided(subi, 3), strided(subj, 2), mrows, mcols, *incoming) == expect


@pytest.mark.parametrize("pairs, unsorted", [
    ([(0, 1), (0, 1)], True),    # a repeated pair
    ([(1, 0), (0, 5)], True),
    ([(0, 5), (1, 0)], False),
    ([(0, 2), (0, 1)], True),
    ([(0, 0), (0, 1), (2, 0)], False),
])
def test_order_rule(px, pairs, unsorted):
    subi, subj = i32([p[0] for p in pairs]), i32([p[1] for p in pairs])
    for e in EXHAUSTIVE_PAIR:
        assert run(px, e, subi, subj, 9, 9) == (False, unsorted)
    assert run(px, 462, subi, subj, 9, 9) is unsorted
    assert run(px, 485, subi, subj, 9, 9) is unsorted
    assert run(px, 483, subi, subj, 9, 9) is (not unsorted)


@pytest.mark.parametrize("i, j, mrows, mcols", [(-1, 0, 3, 3), (0, -1, 3, 3), (3, 0, 3, 3), (0, 3, 3, 3),
                                               (0, 0, 0, 3), (2 ** 31 - 1, 0, 2 ** 31 - 1, 1)])
def test_range_rule(px, i, j, mrows, mcols):
    subi, subj = i32([i]), i32([j])
    for e in EXHAUSTIVE_PAIR:
        assert run(px, e, subi, subj, mrows, mcols) == (True, False)
    assert run(px, 461, subi, subj, mrows, mcols) is True
    assert run(px, 484, subi, subj, mrows, mcols) is True
    assert run(px, 483, subi, subj, mrows, mcols) is False


def test_largest_subscripts_in_range(px):
    m = 2 ** 31 - 1
    assert run(px, 440, i32([m - 1]), i32([m - 1]), m, m) == (False, False)


def test_out_of_range_matrix_keeps_unsorted_as_passed(px):
    subi, subj = i32([5, 0]), i32([0, 0])
    assert run(px, 469, subi, subj, 3, 3) == (True, False)
    assert run(px, 469, subi, subj, 3, 3, unsorted=1) == (True, True)
    assert run(px, 440, subi, subj, 3, 3) == (True, True)


@pytest.mark.parametrize("entry", EXHAUSTIVE_PAIR + (461, 462, 469))
@pytest.mark.parametrize("flags", [(0, 0), (1, 0), (0, 1), (7, 7)])
def test_empty_matrix_returns_flags_as_passed(px, entry, flags):
    got = run(px, entry, None, None, 3, 3, outofrange=flags[0], unsorted=flags[1], mnnz=0)
    want = {461: bool(flags[0]), 462: bool(flags[1])}.get(entry, (bool(flags[0]), bool(flags[1])))
    assert got == want


def test_empty_matrix_counted_from_msubi(px):
    assert run(px, 483, None, None, 3, 3, ok=1) is True
    assert run(px, 483, None, None, 3, 3, ok=0) is False
    assert run(px, 484, None, None, 3, 3, outofrange=1) is True
    assert run(px, 485, None, None, 3, 3, unsorted=0) is False


def test_one_entry_reads_nothing_for_order(px):
    # with one entry there is no pair: the order-only kernels read neither array
    assert run(px, 462, None, None, 3, 3, mnnz=1) is False
    assert run(px, 485, i32([4]), None, 3, 3) is False


def test_set_flags_are_never_cleared(px):
    subi, subj = i32([0, 1]), i32([0, 0])  # a valid matrix
    assert run(px, 440, subi, subj, 3, 3, outofrange=1, unsorted=1) == (True, True)
    assert run(px, 484, subi, subj, 3, 3, outofrange=1) is True
    assert run(px, 485, subi, subj, 3, 3, unsorted=1) is True
    assert run(px, 483, subi, subj, 3, 3, ok=0) is False
    assert run(px, 483, subi, subj, 3, 3, ok=1) is True


def test_stopping_checks_read_nothing_after_a_failure(px):
    # entry 0 fails; mnnz claims more entries than the arrays hold, so a scan that
    # went on would read past their ends (the sanitizer build reports that)
    subi, subj = i32([-1]), i32([0])
    assert run(px, 461, subi, subj, 3, 3, mnnz=4) is True
    assert run(px, 469, subi, subj, 3, 3, mnnz=4) == (True, False)
    assert run(px, 462, i32([1, 0]), i32([0, 0]), 3, 3, mnnz=4) is True
    # a column subscript is read only once its row has passed: here the failing
    # entry's column is absent (None, or past the end of msubj)
    for entry in (461, 469):
        want = True if entry == 461 else (True, False)
        assert run(px, entry, i32([-1]), None, 3, 3, mnnz=1) == want
        assert run(px, entry, i32([3]), None, 3, 3, mnnz=1) == want
        assert run(px, entry, i32([0, 5]), i32([1]), 3, 3, mnnz=2) == want
    # an incoming failure: nothing is read at all, so absent arrays are fine
    assert run(px, 461, None, None, 3, 3, outofrange=1, mnnz=5) is True
    assert run(px, 462, None, None, 3, 3, unsorted=1, mnnz=5) is True
    assert run(px, 469, None, None, 3, 3, outofrange=1, mnnz=5) == (True, False)


def test_first_failing_pair_stops_the_order_scan(px):
    subi, subj = i32([1, 0]), i32([0, 0])
    assert run(px, 462, subi, subj, 3, 3) is True
    assert run(px, 469, subi, subj, 3, 3) == (False, True)


def test_counts_from_msubi_alone(px):
    # msubj longer than msubi: the extra entries (out of range, unsorted) are never read
    subi, subj = i32([0, 1]), i32([0, 0, -5, -9])
    assert run(px, 484, subi, subj, 3, 3) is False
    assert run(px, 485, subi, subj, 3, 3) is False
    assert run(px, 483, subi, subj, 3, 3) is True


def test_mnnz_bounds_the_scan(px):
    subi, subj = i32([0, 9, 0]), i32([0, 0, 0])
    assert run(px, 440, subi, subj, 3, 3, mnnz=1) == (False, False)
    assert run(px, 440, subi, subj, 3, 3, mnnz=2) == (True, False)
    assert run(px, 440, subi, subj, 3, 3, mnnz=3) == (True, True)


@pytest.mark.parametrize("entry, bad", [(440, "msubi"), (461, "msubj"), (485, "msubi")])
def test_array_check(px, entry, bad):
    arrays = dict(msubi=i32([0]), msubj=i32([0]))
    arrays[bad] = np.zeros(1, dtype=np.int64)
    with pytest.raises(ValueError, match="Invalid array shape or type for argument '%s'" % bad):
        run(px, entry, arrays["msubi"], arrays["msubj"], 3, 3)
