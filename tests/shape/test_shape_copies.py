"""Shape copies and axis edits: element-wise int32 copies in ascending order."""
import numpy as np
import pytest

from support.arrays import i32
from support.shape import LAYOUT_IDS, LAYOUTS, SENTINEL, call, stack_with


# Python formulations, written element by element in ascending order on
# lists; `out` and `inp` may be the same list.
def head(out, inp, n, **_):
    for k in range(n):
        out[k] = inp[k]


def whole(out, inp, **_):
    for k in range(len(inp)):
        out[k] = inp[k]


def drop(out, inp, axis, end, by, **_):
    for k in range(axis + 1, end):
        out[k - by] = inp[k]


def open_axis(out, inp, axis, **_):
    for k in range(axis + 1, len(inp)):
        out[k + 1] = inp[k]


def tail(out, inp, axis, end, **_):
    for k in range(axis + 1, end):
        out[k] = inp[k]


def squeeze(out, inp, n, **_):
    j = 0
    for k in range(n):
        if inp[k] != 1:
            out[j] = inp[k]
            j += 1


def ones(out, start, stop, **_):
    for k in range(start, stop):
        out[k] = 1


# (entry point, argument order, output name, input name)
HEAD = [
    (54, ["accshape", "n", "shape"], "accshape", "shape"),
    (91, ["accshape", "n", "shape"], "accshape", "shape"),
    (66, ["n", "coneshape", "shape"], "coneshape", "shape"),
    (84, ["n", "coneshape", "shape"], "coneshape", "shape"),
    (143, ["n", "rshape", "shape"], "rshape", "shape"),
    (147, ["n", "rshape", "shape"], "rshape", "shape"),
    (206, ["n", "rshape", "shape"], "rshape", "shape"),
    (223, ["n", "rshape", "shape0"], "rshape", "shape0"),
    (284, ["n", "rshape", "shapei"], "rshape", "shapei"),
    (413, ["n", "shape", "shape_"], "shape", "shape_"),
    (430, ["n", "resshape", "shape"], "resshape", "shape"),
    (525, ["n", "r", "shape"], "r", "shape"),
    (581, ["n", "sh", "shape"], "shape", "sh"),
    (583, ["n", "sh", "shape"], "shape", "sh"),
]
WHOLE = [
    (219, ["sh", "shape"], "shape", "sh"),
    (572, ["s", "shape"], "shape", "s"),
    (268, ["r", "set1"], "r", "set1"),
]
DROP_ONE = [
    (55, ["accshape", "axis", "nd", "shape"], "accshape", "shape"),
    (92, ["accshape", "axis", "nd", "shape"], "accshape", "shape"),
    (67, ["axis", "nd", "coneshape", "shape"], "coneshape", "shape"),
    (85, ["axis", "nd", "coneshape", "shape"], "coneshape", "shape"),
]
DROP_ONE_TO_END = [
    (149, ["axis", "rshape", "shape"], "rshape", "shape"),
    (526, ["axis", "r", "shape"], "r", "shape"),
]
DROP_TWO = [
    (68, ["axis", "coneshape", "nd", "shape"], "coneshape", "shape"),
    (86, ["axis", "coneshape", "nd", "shape"], "coneshape", "shape"),
]
FILL = [
    (207, ["start", "stop", "rshape"], "rshape"),
    (224, ["start", "stop", "rshape"], "rshape"),
    (582, ["stop", "start", "shape"], "shape"),
    (584, ["stop", "start", "shape"], "shape"),
]
PAD = [(220, ["nd", "sh", "shape"], "shape", "sh"), (573, ["nd", "s", "shape"], "shape", "s")]
SEGMENT = [(k, ["n", "ri32", "rbase", "wbase", "wi32"])
           for k in (347, 368, 374, 384, 421, 517, 522, 537, 552, 555)]
SEGMENT += [(k, ["ri32", "n", "rbase", "wbase", "wi32"]) for k in (488, 490, 494)]
SEGMENT_DROP = [(k, ["axis", "nd", "ri32", "rshape_base", "shape_base", "wi32"]) for k in (518, 523)]


def ids(table):
    return ["c%d" % e[0] for e in table]


def run_copy(px, entry, out_values, in_values, layout, **scalars):
    """Runs a plain copy on separate output and input arrays; returns the output."""
    number, order, out_name, in_name = entry
    out = layout(out_values)
    inp = None if in_values is None else layout(in_values)
    call(px, number, order, **{out_name: out, in_name: inp}, **scalars)
    return [int(x) for x in out]


def run_in_place(px, entry, values, layout, **scalars):
    number, order, out_name, in_name = entry
    a = layout(values)
    call(px, number, order, **{out_name: a, in_name: a}, **scalars)
    return [int(x) for x in a]


def random_shape(rng, lo=0, hi=7):
    return [int(x) for x in rng.integers(-2, 9, size=int(rng.integers(lo, hi)))]


# Each kind: its entries, its formulation, and random scalars valid for an
# input of length L (with the output 2 entries longer).
KINDS = {
    "head": (HEAD, head, lambda rng, L: dict(n=int(rng.integers(-2, L + 1)))),
    "whole": (WHOLE, whole, lambda rng, L: {}),
    "drop-one": (DROP_ONE, lambda o, i, axis, nd: drop(o, i, axis, nd, 1),
                 lambda rng, L: dict(axis=int(rng.integers(0, L + 1)), nd=int(rng.integers(0, L + 1)))),
    "drop-one-to-end": (DROP_ONE_TO_END, lambda o, i, axis: drop(o, i, axis, len(i), 1),
                        lambda rng, L: dict(axis=int(rng.integers(0, L + 1)))),
    "drop-two": (DROP_TWO, lambda o, i, axis, nd: drop(o, i, axis, nd, 2),
                 lambda rng, L: dict(axis=int(rng.integers(1, L + 2)), nd=int(rng.integers(0, L + 1)))),
    "open": ([(144, ["axis", "rshape", "shape"], "rshape", "shape")], open_axis,
             lambda rng, L: dict(axis=int(rng.integers(-1, L + 1)))),
    "tail": ([(148, ["axis", "end", "rshape", "shape"], "rshape", "shape")], tail,
             lambda rng, L: dict(axis=int(rng.integers(-1, L + 1)), end=int(rng.integers(0, L + 1)))),
    "squeeze": ([(199, ["n", "realshape", "shape"], "realshape", "shape")], squeeze,
                lambda rng, L: dict(n=int(rng.integers(-1, L + 1)))),
    "pad": (PAD, lambda o, i, nd: ones(o, len(i), nd), lambda rng, L: dict(nd=int(rng.integers(0, L + 3)))),
}


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
@pytest.mark.parametrize("kind", list(KINDS))
def test_copies_match_reference(px, kind, layout):
    table, ref, draw = KINDS[kind]
    rng = np.random.default_rng(sum(map(ord, kind)) + LAYOUTS.index(layout))
    for entry in table:
        for _ in range(15):
            inp = random_shape(rng)
            if kind == "squeeze":
                inp = [int(x) for x in rng.choice([1, 1, 0, 3, -1], size=len(inp))]
            scalars = draw(rng, len(inp))
            want = [SENTINEL] * (len(inp) + 2)
            ref(want, inp, **scalars)
            got = run_copy(px, entry, [SENTINEL] * (len(inp) + 2), inp, layout, **scalars)
            assert got == want, (entry[0], inp, scalars)


@pytest.mark.parametrize("kind", ["head", "whole", "drop-one", "drop-one-to-end", "drop-two", "tail",
                                  "squeeze"])
def test_copies_in_place(px, kind):
    """One array as input and output: the result of the ascending order."""
    table, ref, draw = KINDS[kind]
    rng = np.random.default_rng(3)
    for entry in table:
        for layout in LAYOUTS:
            for _ in range(8):
                values = random_shape(rng, 1)
                scalars = draw(rng, len(values))
                want = list(values)
                ref(want, want, **scalars)
                assert run_in_place(px, entry, values, layout, **scalars) == want


@pytest.mark.parametrize("entry", DROP_ONE, ids=ids(DROP_ONE))
def test_drop_one_axis(px, entry):
    # Only out[1] = 4 is written; with a head copy of one entry the result starts (2, 4).
    assert run_copy(px, entry, [9, 9, 9], [2, 3, 4], LAYOUTS[0], axis=1, nd=3) == [9, 4, 9]
    # In place with axis 0 the tail moves down and the last entry stays.
    assert run_in_place(px, entry, [2, 3, 4], LAYOUTS[1], axis=0, nd=3) == [3, 4, 4]


@pytest.mark.parametrize("entry", DROP_TWO, ids=ids(DROP_TWO))
def test_drop_two_axes(px, entry):
    assert run_copy(px, entry, [9, 9, 9, 9], [2, 3, 4, 5], LAYOUTS[0], axis=2, nd=4) == [9, 5, 9, 9]


def test_open_one_axis_leaves_slots_to_caller(px):
    entry = KINDS["open"][0][0]
    assert run_copy(px, entry, [9] * 4, [2, 3, 4], LAYOUTS[2], axis=0) == [9, 9, 3, 4]
    assert run_copy(px, entry, [9] * 4, [2, 3, 4], LAYOUTS[0], axis=-1) == [9, 2, 3, 4]


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
def test_open_one_axis_in_place_repeats_first_entry(px, layout):
    """Input a shorter view of the output's memory: the upward shift runs in
    ascending order, so every slot from axis+2 on repeats shape[axis+1]."""
    entry = KINDS["open"][0][0]
    a = layout([2, 3, 4, 5, 9])
    call(px, entry[0], entry[1], axis=0, rshape=a, shape=a[:4])
    assert list(a) == [2, 3, 3, 3, 3]
    a = layout([2, 3, 4, 9])
    call(px, entry[0], entry[1], axis=1, rshape=a, shape=a[:3])
    assert list(a) == [2, 3, 4, 4]


@pytest.mark.parametrize("layout", LAYOUTS, ids=LAYOUT_IDS)
def test_squeeze(px, layout):
    entry = KINDS["squeeze"][0][0]
    assert run_copy(px, entry, [9] * 4, [1, 3, 1, 4], layout, n=4) == [3, 4, 9, 9]
    assert run_copy(px, entry, [9] * 3, [1, 1, 1], layout, n=3) == [9, 9, 9]
    assert run_copy(px, entry, [9] * 3, [0, 1, 2], layout, n=3) == [0, 2, 9]


@pytest.mark.parametrize("entry", FILL, ids=ids(FILL))
@pytest.mark.parametrize("start, stop, want", [(1, 3, [9, 1, 1, 9]), (0, 4, [1, 1, 1, 1]),
                                               (3, 3, [9] * 4), (3, 1, [9] * 4)])
def test_fill_with_ones(px, entry, start, stop, want):
    number, order, name = entry
    for layout in LAYOUTS:
        a = layout([9] * 4)
        call(px, number, order, start=start, stop=stop, **{name: a})
        assert list(a) == want
    call(px, number, order, start=2, stop=0, **{name: None})


@pytest.mark.parametrize("entry", PAD, ids=ids(PAD))
@pytest.mark.parametrize("sh, nd, want", [([2, 3], 4, [5, 5, 1, 1]), ([2, 3], 2, [5] * 4),
                                          ([2, 3, 4, 5], 3, [5] * 4), (None, 2, [1, 1, 5, 5])])
def test_pad(px, entry, sh, nd, want):
    assert run_copy(px, entry, [5] * 4, sh, LAYOUTS[1], nd=nd) == want


def test_concatenation(px):
    r = i32([9] * 5)
    px._c_closure_268(r, i32([5, 6]))
    px._c_closure_269(r, i32([5, 6]), i32([7]))
    assert list(r) == [5, 6, 7, 9, 9]
    for layout in LAYOUTS:
        r = layout([9] * 6)
        px._c_closure_268(r, layout([1, 2, 3]))
        px._c_closure_269(r, layout([0, 0, 0]), layout([4, 5]))
        assert list(r) == [1, 2, 3, 4, 5, 9]
    # Empty parts touch nothing.
    px._c_closure_268(None, None)
    px._c_closure_269(None, i32([1, 2]), None)


@pytest.mark.parametrize("entry", HEAD + WHOLE, ids=ids(HEAD + WHOLE))
def test_empty_copies_accept_none(px, entry):
    number, order, out_name, in_name = entry
    call(px, number, order, n=0, **{out_name: None, in_name: None})
    call(px, number, order, n=-1, **{out_name: None, in_name: None})


def test_input_first_head_copy_writes_second_array(px):
    for number in (581, 583):
        sh, shape = i32([1, 2, 3]), i32([0, 0, 0])
        getattr(px, "_c_closure_%d" % number)(2, sh, shape)
        assert list(shape) == [1, 2, 0] and list(sh) == [1, 2, 3]


# ---- stack segments ------------------------------------------------------------

@pytest.mark.parametrize("entry", SEGMENT, ids=ids(SEGMENT))
def test_segment_copy(px, entry):
    number, order = entry
    rng = np.random.default_rng(number)
    for _ in range(10):
        seg = [int(x) for x in rng.integers(-5, 50, size=int(rng.integers(0, 6)))]
        wbase, rbase = int(rng.integers(0, 6)), int(rng.integers(0, 6))
        wi32 = stack_with(seg, wbase)
        ri32 = np.full(rbase + len(seg) + 2, SENTINEL, dtype=np.int32)
        want = ri32.copy()
        want[rbase: rbase + len(seg)] = seg
        call(px, number, order, n=len(seg), ri32=ri32, rbase=rbase, wbase=wbase, wi32=wi32)
        assert list(ri32) == list(want)
    call(px, number, order, n=0, ri32=None, rbase=7, wbase=7, wi32=None)


@pytest.mark.parametrize("entry", SEGMENT, ids=ids(SEGMENT))
@pytest.mark.parametrize("shift", [-2, -1, 0, 1, 2])
def test_segment_copy_within_one_stack(px, entry, shift):
    """ri32 and wi32 one array: ascending order, so an upward shift repeats
    the entries it has just written."""
    number, order = entry
    values = [10, 11, 12, 13, 14, 15, 16, 17, 18, 19]
    wbase, n = 3, 4
    rbase = wbase + shift
    want = list(values)
    for k in range(n):
        want[rbase + k] = want[wbase + k]
    for layout in LAYOUTS:
        st = layout(values)
        call(px, number, order, n=n, ri32=st, rbase=rbase, wbase=wbase, wi32=st)
        assert [int(x) for x in st] == want
    if shift == 1:
        assert want[3:8] == [13, 13, 13, 13, 13]


def test_permuted_segment_copy(px):
    wi32 = stack_with([2, 3, 4], 2)
    ri32 = np.full(6, SENTINEL, dtype=np.int32)
    px._c_closure_404(i32([2, 0, 1]), 3, ri32, 1, 2, wi32)
    assert list(ri32) == [SENTINEL, 4, 2, 3, SENTINEL, SENTINEL]
    rng = np.random.default_rng(404)
    for layout in LAYOUTS:
        for _ in range(10):
            nd = int(rng.integers(0, 6))
            shape = [int(x) for x in rng.integers(1, 9, size=nd)]
            perm = [int(x) for x in rng.permutation(nd)]
            wbase, rbase = int(rng.integers(0, 4)), int(rng.integers(0, 4))
            wi32 = layout(stack_with(shape, wbase))
            ri32 = layout([SENTINEL] * (rbase + nd + 2))
            want = [SENTINEL] * (rbase + nd + 2)
            for k in range(nd):
                want[rbase + k] = shape[perm[k]]
            px._c_closure_404(layout(perm), nd, ri32, rbase, wbase, wi32)
            assert [int(x) for x in ri32] == want
    px._c_closure_404(None, 0, None, 0, 0, None)


@pytest.mark.parametrize("entry", SEGMENT_DROP, ids=ids(SEGMENT_DROP))
def test_segment_copy_without_one_axis(px, entry):
    number, order = entry
    rng = np.random.default_rng(number)
    for layout in LAYOUTS:
        for _ in range(10):
            nd = int(rng.integers(0, 6))
            shape = [int(x) for x in rng.integers(1, 9, size=nd)]
            axis = int(rng.integers(0, nd + 1))
            wbase, rbase = int(rng.integers(0, 4)), int(rng.integers(0, 4))
            wi32 = layout(stack_with(shape, wbase))
            ri32 = layout([SENTINEL] * (rbase + nd + 2))
            want = [SENTINEL] * (rbase + nd + 2)
            for k in range(axis + 1, nd):
                want[rbase + k - 1] = shape[k]
            call(px, number, order, axis=axis, nd=nd, ri32=ri32, rshape_base=rbase, shape_base=wbase,
                 wi32=wi32)
            assert [int(x) for x in ri32] == want
    # A shape without axis 1 on the stacks: segment copy of 1 entry, then this.
    st = i32([2, 3, 4, 0, 0, 0])
    px._c_closure_347(1, st, 3, 0, st)
    call(px, number, order, axis=1, nd=3, ri32=st, rshape_base=3, shape_base=0, wi32=st)
    assert list(st) == [2, 3, 4, 2, 4, 0]


def test_written_arrays_refuse_read_only_buffers(px):
    ro = i32([1, 2, 3])
    ro.setflags(write=False)
    with pytest.raises(ValueError, match="'rshape'"):
        px._c_closure_143(1, ro, i32([4, 5, 6]))
    # A read-only input is fine.
    out = i32([0, 0, 0])
    px._c_closure_143(2, out, ro)
    assert list(out) == [1, 2, 0]
