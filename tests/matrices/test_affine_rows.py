"""The check of caller-given affine rows: shape extents, row pointers and keys."""
import pytest

from support.arrays import i32, i64
from support.matrices import view


def check(px, inst=None, instok=1, nelem=0, ptrb=None, ptrbok=1, shapeok=1, size=10, shape=None):
    return px._c_closure_559(None if inst is None else i64(inst), instok, nelem,
                             None if ptrb is None else i64(ptrb), ptrbok, shapeok, size,
                             None if shape is None else i32(shape))


def test_no_rows_no_keys_returns_the_flags_as_passed(px):
    assert check(px) == (True, True, True)
    assert check(px, instok=0, ptrbok=1, shapeok=0) == (False, True, False)
    assert check(px, instok=5, ptrbok=0, nelem=0, ptrb=[3, 1]) == (True, False, True)


@pytest.mark.parametrize("inst,size,ok", [
    ([0, 3, 9], 10, True), ([0, 3, 3], 10, False), ([0, 3, 10], 10, False), ([-1, 3, 4], 10, False),
    ([4, 2, 8], 10, False), ([9], 10, True), ([10], 10, False), ([-2**63, 2**63 - 1], 2**63 - 1, False),
])
def test_keys_are_replaced_by_a_fresh_verdict(px, inst, size, ok):
    ptrb = list(range(len(inst) + 1))
    for passed in (0, 1):
        assert check(px, inst, passed, len(inst), ptrb, size=size)[0] is ok


def test_key_test_reads_nelem_entries(px):
    # extra keys past nelem are not examined
    assert check(px, [0, 3, 1, -4], 1, 2, [0, 0, 0], size=10) == (True, True, True)
    assert check(px, [0, 12, 1], 1, 1, [0, 0], size=10) == (True, True, True)
    assert px._c_closure_559(view(i64([1, 2, 5], "l"), 2), 0, 3, view(i64([0, 1, 1, 4]), 3), 1, 1, 6,
                             None) == (True, True, True)
    assert px._c_closure_559(i64([]), 0, 0, None, 1, 1, 6, None) == (False, True, True)  # empty keys


@pytest.mark.parametrize("ptrb,ok", [([0, 2, 2, 5], True), ([0, 2, 1, 5], False), ([4, 4, 4, 4], True),
                                     ([0, 1, 2, -1], False)])
def test_row_pointers(px, ptrb, ok):
    assert check(px, nelem=3, ptrb=ptrb)[1] is ok
    assert check(px, nelem=3, ptrb=ptrb, ptrbok=0)[1] is False


@pytest.mark.parametrize("shape,ok", [([2, 0, 3], True), ([2, -1], False), ([], True), ([-5], False)])
def test_shape(px, shape, ok):
    assert check(px, shape=shape)[2] is ok
    assert check(px, shape=shape, shapeok=0)[2] is False
    assert check(px, shape=None, shapeok=0)[2] is False


# ---------------------------------------------------------------------------
# Keys and row pointers beyond int32
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("inst,size", [
    ([5, 2**32 + 5], 2**33), ([2**32 + 1, 2**32 + 5], 2**33), ([0, 2**32 + 5], 10), ([2**31 - 1, 2**31], 2**31),
    ([2**31 - 1, 2**31], 2**31 + 1), ([-2**40, 3], 10), ([-2**32 + 1, 3], 10), ([2**40], 2**40 + 1),
    ([2**32 + 5, 5], 2**33), ([3, 2**32 + 3], 2**40),
])
@pytest.mark.parametrize("fmt,step", [("q", 1), ("l", 2)])
def test_keys_beyond_int32(px, inst, size, fmt, step):
    want = inst[0] >= 0 and inst[-1] < size and all(a < b for a, b in zip(inst, inst[1:]))
    ptrb = view(i64(range(len(inst) + 1), fmt), step)
    assert px._c_closure_559(view(i64(inst, fmt), step), 1 - want, len(inst), ptrb, 1, 1, size,
                             None) == (want, True, True)


@pytest.mark.parametrize("ptrb", [[0, 2**32 + 5, 5], [2**31 - 1, 2**31, 2**32], [-2**40, 0, 2**40], [0, -2**32],
                                  [2**40, 2**40, 2**40 - 1], [5, 2**32 + 5, 2**33 + 5]])
@pytest.mark.parametrize("fmt,step", [("q", 1), ("l", 2)])
def test_row_pointers_beyond_int32(px, ptrb, fmt, step):
    want = all(a <= b for a, b in zip(ptrb, ptrb[1:]))
    assert px._c_closure_559(None, 1, len(ptrb) - 1, view(i64(ptrb, fmt), step), 1, 1, 10, None)[1] is want
