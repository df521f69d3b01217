"""The module table and the entry frame: parsing, the array check, release,
results and errors, observed from outside."""
import array
import os
import subprocess
import sys

import numpy as np
import pytest

from support.arrays import i32, strided
from support.buffers import TypedView, exporting, indirect, misaligned, numpy_list, object_list, prefixed

NAMES = ["_c_closure_%d" % k for k in range(629, -1, -1)]
MSG = "Invalid array shape or type for argument '%s'"


# --- module and method table ------------------------------------------------

def test_module_lists_exactly_the_630_entry_points_in_descending_order(px):
    assert px.__doc__ == ""
    assert [k for k in vars(px) if k.startswith("_c_closure_")] == NAMES
    assert [k for k in vars(px) if not k.startswith("__") and not k.startswith("_c_closure_")] == []


def test_function_docs_are_empty(px):
    # CPython 3.11 shows an empty ml_doc as None.
    assert {getattr(px, n).__doc__ for n in NAMES} <= {"", None}


def _dynamic_symbols(path, which):
    out = subprocess.run(["nm", "-D", which, path], capture_output=True, text=True, check=True).stdout
    return [line.split()[-1] for line in out.splitlines()]


def test_only_the_initialiser_is_exported(px):
    # The sanitizer build also exports the allocation switch its tests use;
    # a build without the sanitizer never does.
    instrumented = any(s.startswith("__asan_") for s in _dynamic_symbols(px.__file__, "--undefined-only"))
    switch = ["pendrix_allocations_made", "pendrix_fail_allocation"] if instrumented else []
    assert sorted(_dynamic_symbols(px.__file__, "--defined-only")) == ["PyInit_pendrix"] + switch


@pytest.mark.parametrize("name,args", [
    ("_c_closure_0", (1, None)),
    ("_c_closure_134", (1, 2)),
    ("_c_closure_431", (0, None, None)),
])
def test_keyword_arguments_are_refused(px, name, args):
    with pytest.raises(TypeError, match="keyword"):
        getattr(px, name)(*args, extra=1)


# --- parse step ---------------------------------------------------------------

@pytest.mark.parametrize("name,args,exc", [
    ("_c_closure_0", (1.5, None), TypeError),             # i given a float
    ("_c_closure_0", (2 ** 31, None), OverflowError),      # i above int32
    ("_c_closure_0", (-2 ** 31 - 1, None), OverflowError),
    ("_c_closure_161", (None, 2 ** 63), OverflowError),    # L above int64
    ("_c_closure_161", (None, 1.5), TypeError),
    ("_c_closure_316", (0, None, "x"), TypeError),         # d given a string
    ("_c_closure_0", (1,), TypeError),                      # too few
    ("_c_closure_0", (1, None, None), TypeError),           # too many
])
def test_parse_errors_come_from_the_interpreter(px, name, args, exc):
    with pytest.raises(exc):
        getattr(px, name)(*args)


class Index:
    """Not an int, but convertible through __index__."""
    def __init__(self, v):
        self.v = v

    def __index__(self):
        return self.v


class IntSub(int):
    pass


@pytest.mark.parametrize("acc,expect", [
    (np.int32(7), 7), (np.int64(-3), -3), (True, 1), (Index(5), 5), (IntSub(9), 9),
])
def test_integer_like_scalars_convert_as_the_interpreter_does(px, acc, expect):
    assert px._c_closure_0(acc, None) == expect
    assert px._c_closure_161(None, acc) == expect


@pytest.mark.parametrize("bad", [np.float64(1.0), 1.0, "1", None, Index(2 ** 40)])
def test_non_integers_and_out_of_range_index_objects_are_refused(px, bad):
    with pytest.raises((TypeError, OverflowError)):
        px._c_closure_0(bad, None)


class _Float(float):
    pass


@pytest.mark.parametrize("value, expect", [(3, 3.0), (np.float64(2.5), 2.5), (_Float(0.75), 0.75), (0.1, 0.1),
                                           (True, 1.0)])
def test_double_scalars_accept_ints_and_float_subclasses(px, value, expect):
    # _c_closure_530 multiplies the coefficients of the off-diagonal elements of
    # a dense 2x2 axis pair (elements 1 and 2) by `scale`, in place.
    cof = np.array([1.0, 1.0 / 3.0, 7.0, 1.0])
    got = cof.copy()
    px._c_closure_530(1, 2, 1, 2, 1, 0, 4, 0, got, i32([0, 1, 2, 3, 4]), 0, value, 0, None)
    want = cof.copy()
    want[1:3] *= np.float64(expect)  # bit for bit: the double arrives unnarrowed
    assert got.tolist() == want.tolist()


@pytest.mark.parametrize("acc", [2 ** 31 - 1, -2 ** 31, 0])
def test_int32_limits_parse_and_come_back(px, acc):
    assert px._c_closure_0(acc, None) == acc


@pytest.mark.parametrize("acc", [2 ** 63 - 1, -2 ** 63, 2 ** 31])
def test_int64_limits_parse_and_come_back(px, acc):
    assert px._c_closure_161(None, acc) == acc


# --- array check ---------------------------------------------------------------

def _bad_int32_buffers():
    return [
        ("int64 q", np.zeros(3, dtype=np.longlong)),
        ("int64 l", np.zeros(3, dtype=np.int_)),
        ("double", np.zeros(3)),
        ("uint32", np.zeros(3, dtype=np.uint32)),
        ("byte-order prefix", prefixed("i", [1, 2, 3])),
        ("rank 2", np.zeros((2, 2), dtype=np.int32)),
        ("bytes", b"\x00" * 12),
        ("unaligned stride", np.lib.stride_tricks.as_strided(np.zeros(8, np.int32), shape=(3,), strides=(6,))),
    ]


@pytest.mark.parametrize("label,buf", _bad_int32_buffers(), ids=[b[0] for b in _bad_int32_buffers()])
def test_int32_argument_refuses_other_buffers_naming_the_argument(px, label, buf):
    with pytest.raises(ValueError) as err:
        px._c_closure_0(1, buf)
    assert str(err.value) == MSG % "shape"


def test_object_without_a_buffer_fails_with_type_error(px):
    with pytest.raises(TypeError):
        px._c_closure_0(1, object())


@pytest.mark.parametrize("fmt_dtype", [np.longlong, np.int_])
def test_int64_argument_accepts_q_and_l(px, fmt_dtype):
    # pstrides (int64) passes, so the check fails only on the next array.
    pstrides = np.zeros(4, dtype=fmt_dtype)
    with pytest.raises(ValueError) as err:
        px._c_closure_201(0, None, pstrides, np.zeros(2))
    assert str(err.value) == MSG % "shape"


def test_written_array_refuses_a_read_only_buffer(px):
    res = np.zeros(3, dtype=np.int32)
    res.flags.writeable = False
    with pytest.raises(ValueError) as err:
        px._c_closure_266(0, res, i32([2, 3, 4]))
    assert str(err.value) == MSG % "res"


def test_read_only_buffer_is_accepted_where_only_read(px):
    shape = i32([2, 3, 4])
    shape.flags.writeable = False
    assert px._c_closure_0(1, shape) == 24
    assert px._c_closure_0(1, memoryview(i32([5, 7]).tobytes()).cast("i")) == 35


def test_required_array_given_none_fails_after_releasing_earlier_views(px):
    dim = array.array("i", [1, 2, 1, 2, 1])
    with pytest.raises(TypeError):
        px._c_closure_260(dim, None)
    assert not exporting(dim)


def test_third_array_failing_releases_the_first_two(px):
    dperm, ri32 = array.array("i", [0, 1]), array.array("i", [0] * 8)
    with pytest.raises(ValueError) as err:
        px._c_closure_404(dperm, 0, ri32, 0, 0, np.zeros(4))
    assert str(err.value) == MSG % "wi32"
    assert not exporting(dperm) and not exporting(ri32)


def test_views_are_released_exactly_once_on_success(px):
    shape = array.array("i", [3, 5])
    before = sys.getrefcount(shape)
    for _ in range(100):
        assert px._c_closure_0(2, shape) == 30
    assert sys.getrefcount(shape) == before
    assert not exporting(shape)


# Elements are reached through typed references, so a buffer holding
# elements must start on a multiple of its item size; the ValueError names the
# argument, as for a stride that is not a multiple of the item size.
_MISALIGNED = [
    ("int32 read", lambda: px_call(0, 1, misaligned("i", [2, 3]))),
    ("int32 written", lambda: px_call(266, 5, misaligned("i", [0, 0]), i32([2, 3]))),
    ("int64 written", lambda: px_call(201, 1, i32([0]), misaligned("q", [0]), i32([3]))),
    ("double rank 2", lambda: px_call(279, 1, 2, 0, misaligned("d", [1.0, 2.0]).cast("B").cast("d", (1, 2)),
                                      np.zeros(2), np.zeros((1, 2)), np.zeros(2))),
    ("object-list item", lambda: px_call(250, 0, i32([0]), 0, numpy_list([misaligned("i", [1])]), i32([1]))),
    # 8-byte elements 4 bytes off: aligned for int32, not for their own size
    ("int64 read 4 off", lambda: px_call(105, -1, 1, 5, misaligned("q", [1, 9], offset=4))),
    ("int64 written 4 off", lambda: px_call(201, 1, i32([0]), misaligned("q", [0], offset=4), i32([3]))),
    ("double read 4 off", lambda: px_call(23, 1, misaligned("d", [1.0], offset=4), np.zeros(1), np.zeros(1))),
    ("double written 4 off", lambda: px_call(23, 1, np.zeros(1), np.zeros(1), misaligned("d", [0.0], offset=4))),
]
_MISALIGNED_NAMES = {"int32 read": "shape", "int32 written": "res", "int64 written": "pstrides",
                     "double rank 2": "lb", "object-list item": "nidxlist", "int64 read 4 off": "values",
                     "int64 written 4 off": "pstrides", "double read 4 off": "slx", "double written 4 off": "yx"}


def px_call(n, *args):
    from conftest import PX
    return getattr(PX, "_c_closure_%d" % n)(*args)


@pytest.mark.parametrize("label,call", _MISALIGNED, ids=[m[0] for m in _MISALIGNED])
def test_misaligned_buffer_is_refused_naming_the_argument(px, label, call):
    with pytest.raises(ValueError) as err:
        call()
    assert str(err.value) == MSG % _MISALIGNED_NAMES[label]


@pytest.mark.parametrize("empty", [array.array("i"), misaligned("i", []), misaligned("i", [], offset=3)],
                         ids=["empty array.array", "empty misaligned view", "empty view 3 bytes off"])
def test_empty_buffer_is_accepted_whatever_its_pointer(px, empty):
    assert px._c_closure_0(7, empty) == 7


def test_buffer_with_suboffsets_is_refused(px):
    # Its data is a table of pointers: read as elements it would give garbage.
    with pytest.raises(ValueError) as err:
        px._c_closure_0(1, indirect([2, 3, 4]))
    assert str(err.value) == MSG % "shape"


# --- stride and alignment, for each item size -------------------------------------
#
# A byte stride must be a multiple of the element's own size and a non-empty
# buffer must start on one: 4 bytes for int32, 8 for int64 and double.  Each
# kind is given to one kernel that reads it and one that writes it; accepted
# views must give the contiguous result, so a stride divided by the wrong size
# shows too.

def _read(kind, view):
    """Calls a kernel that reads `view`; returns what it gives."""
    if kind == "i":
        return px_call(0, 1, view)  # product of the shape [2, 3, 4]
    if kind in "ql":
        return px_call(300, 5, 0, view)  # first entry of [2, 4, 6, 8] at least 5
    out = np.zeros(2)
    px_call(23, 2, view, np.array([1.0, 2.0]), out)  # view - [1, 2]
    return out.tolist()


def _write(kind, tv):
    """Calls a kernel that writes `tv`; returns what the buffer holds afterwards."""
    if kind == "i":
        px_call(49, 3, i32([2, 3, 4]), tv.view)  # row-major int32 strides
    elif kind in "ql":
        px_call(43, 3, i32([2, 3, 4]), tv.view)  # row-major int64 strides, last one preset
    else:
        px_call(23, 2, np.array([5.0, 7.0]), np.array([1.0, 2.0]), tv.view)
    return tv.values()


_KINDS = {  # values given, result of the read, what the write leaves
    "i": ([2, 3, 4], 24, [12, 4, 1], ("shape", "strides")),
    "q": ([2, 4, 6, 8], 2, [12, 4, 1], ("sp", "strides")),
    "l": ([2, 4, 6, 8], 2, [12, 4, 1], ("sp", "strides")),
    "d": ([5.0, 7.0], [4.0, 5.0], [4.0, 5.0], ("slx", "yx")),
}
_WRITTEN_START = {"i": [0, 0, 0], "q": [0, 0, 1], "l": [0, 0, 1], "d": [0.0, 0.0]}


def _layouts(size):
    """(label, byte stride, byte offset, accepted) for elements of `size` bytes."""
    half = size // 2
    return [("contiguous", size, 0, True), ("stride 3 items", 3 * size, 0, True),
            ("stride 1.5 items", size + half, 0, False), ("stride half an item", half, 0, False),
            ("stride 1 byte over", size + 1, 0, False), ("half an item off", size, half, False),
            ("1 byte off", size, 1, False)]


_STRIDE_CASES = [(kind, *layout) for kind in _KINDS for layout in _layouts(TypedView.SIZE[kind])]


@pytest.mark.parametrize("kind,label,stride,offset,accepted", _STRIDE_CASES,
                         ids=["%s %s" % (c[0], c[1]) for c in _STRIDE_CASES])
@pytest.mark.parametrize("access", ["read", "written"])
def test_stride_and_alignment_per_item_size(px, kind, label, stride, offset, accepted, access):
    values, read_result, written_result, names = _KINDS[kind]
    if access == "read":
        tv = TypedView(kind, values, [stride], offset)
        run, want, name = (lambda: _read(kind, tv.view)), read_result, names[0]
    else:
        tv = TypedView(kind, _WRITTEN_START[kind], [stride], offset)
        run, want, name = (lambda: _write(kind, tv)), written_result, names[1]
    if accepted:
        assert run() == want
        return
    before = tv.values()
    with pytest.raises(ValueError) as err:
        run()
    assert str(err.value) == MSG % name
    assert tv.values() == before


def _rank2_layouts(size):
    """(label, byte strides, byte offset, accepted) for a 2 x 2 table."""
    half = size // 2
    return [("row-major", (2 * size, size), 0, True), ("transposed", (size, 2 * size), 0, True),
            ("padded rows", (5 * size, size), 0, True),
            ("column stride 1.5 items", (3 * size, size + half), 0, False),
            ("row stride 1.5 items", (2 * size + half, size), 0, False),
            ("half an item off", (2 * size, size), half, False)]


_RANK2_CASES = [(kind, *layout) for kind in "id" for layout in _rank2_layouts(TypedView.SIZE[kind])]


@pytest.mark.parametrize("kind,label,strides,offset,accepted", _RANK2_CASES,
                         ids=["%s %s" % (c[0], c[1]) for c in _RANK2_CASES])
def test_rank2_strides_and_alignment_per_item_size(px, kind, label, strides, offset, accepted):
    if kind == "i":
        # bounds check of a table against shape (2, 3): row (1, 3) is out of range
        tv = TypedView("i", [0, 1, 1, 3], strides, offset, shape=(2, 2))
        run, want, name = (lambda: px_call(392, tv.view, 2, i32([2, 3]), 0)), True, "idxs"
    else:
        # a 1 x 2 bound matrix flattened: lval = lb, uval = ub, pos advanced by 2
        tv = TypedView("d", [1.0, 2.0, 3.0, 4.0], strides, offset, shape=(2, 2))
        lval, uval = np.zeros(4), np.zeros(4)

        def run():
            pos = px_call(279, 2, 2, 0, tv.view, lval, np.ones((2, 2)), uval)
            return pos, lval.tolist()
        want, name = (4, [1.0, 2.0, 3.0, 4.0]), "lb"
    if accepted:
        assert run() == want
        return
    with pytest.raises(ValueError) as err:
        run()
    assert str(err.value) == MSG % name


# --- strided and reversed views -------------------------------------------------

@pytest.mark.parametrize("view", ["contiguous", "strided", "reversed"])
def test_every_access_honours_the_element_stride(px, view):
    # A row-major fold: the order of the entries matters, so a wrong stride shows.
    shape, idx = [3, 4, 5], [2, 1, 3]
    make = {"contiguous": i32, "strided": lambda v: strided(i32(v), 3),
            "reversed": lambda v: i32(v[::-1])[::-1]}[view]
    got = px._c_closure_298(make(idx), 0, 3, make(shape))
    assert got == np.ravel_multi_index(idx, shape)


# --- object lists ----------------------------------------------------------------

def test_object_list_with_none_items(px):
    # A None item stands for a shape without the axis: it adds 1.
    rshape = i32([2, 0])
    px._c_closure_225(1, 3, rshape, numpy_list([i32([2, 3]), None, i32([2, 4])]))
    assert rshape.tolist() == [2, 8]


def test_object_list_items_read_through_their_strides(px):
    resshape = i32([2, 3])
    items = [i32([2, 3]), strided(i32([2, 4]), 3), i32([7, 2, 9])[::-1]]  # strided, reversed
    px._c_closure_431(1, resshape, numpy_list(items))
    assert resshape.tolist() == [2, 3 + 4 + 2]


@pytest.mark.parametrize("label,lst", [
    ("int64 buffer", lambda: np.zeros(2, dtype=np.longlong)),
    ("format Ox", lambda: object_list([None], fmt=b"Ox")),
    ("rank 2", lambda: object_list([None, None], ndim=2)),
    ("int64 item", lambda: numpy_list([None, np.zeros(2, dtype=np.longlong)])),
    ("rank-2 item", lambda: numpy_list([np.zeros((2, 2), dtype=np.int32)])),
])
def test_object_list_check_names_the_list(px, label, lst):
    with pytest.raises(ValueError) as err:
        px._c_closure_431(0, i32([0, 0]), lst())
    assert str(err.value) == MSG % "shapes"


def test_failing_item_releases_every_item_view_made_before_it(px):
    items = [array.array("i", [2, 3]), array.array("i", [4, 3])]
    with pytest.raises(ValueError):
        px._c_closure_431(0, i32([0, 0]), numpy_list(items + [np.zeros(2)]))
    assert not any(exporting(a) for a in items)
    # the failing item's own view is released too
    wrong = array.array("d", [1.0, 2.0])
    with pytest.raises(ValueError):
        px._c_closure_431(0, i32([0, 0]), numpy_list(items + [wrong]))
    assert not exporting(wrong)
    assert not any(exporting(a) for a in items)
    with pytest.raises(TypeError):
        px._c_closure_431(0, i32([0, 0]), numpy_list(items + [object()]))
    assert not any(exporting(a) for a in items)


def _every_second(items, step=2):
    """A strided view of an object array: items[0], items[step], ... ; the
    ones between are arrays too, of other values, so reading them shows."""
    full = numpy_list([x for it in items for x in [it] + [i32([90 + k] * 3) for k in range(step - 1)]])
    view = full[::step]
    assert view.strides == (8 * step,) and len(view) == len(items)
    return view


@pytest.mark.parametrize("step", [2, 3])
@pytest.mark.parametrize("entry", [225, 431, 250])
def test_strided_object_list_reads_every_item_at_its_stride(px, entry, step):
    items = [i32([2, 3]), i32([4, 5]), i32([6, 7])]
    lst = _every_second(items, step)
    before = [sys.getrefcount(a) for a in items]
    if entry == 225:
        rshape = i32([0, 0])
        px._c_closure_225(1, 3, rshape, lst)  # rshape[1] += 3 + 5 + 7
        assert rshape.tolist() == [0, 15]
    elif entry == 431:
        resshape = i32([2, 3])
        px._c_closure_431(0, resshape, lst)  # items 1 and 2 after the seed
        assert resshape.tolist() == [12, 3]
    else:
        out = i32([0] * 6)
        px._c_closure_250(3, out, 1, lst, i32([2]))  # out[i*3 + j] = items[j][i]
        assert out.tolist() == [2, 4, 6, 3, 5, 7]
    assert [sys.getrefcount(a) for a in items] == before


def test_items_are_released_after_success(px):
    items = [array.array("i", [2, 3]), array.array("i", [4, 3])]
    resshape = i32([0, 0])
    before = [sys.getrefcount(a) for a in items]
    px._c_closure_431(0, resshape, numpy_list(items))
    assert not any(exporting(a) for a in items)
    assert [sys.getrefcount(a) for a in items] == before


def test_empty_object_list_leaves_the_result_alone(px):
    resshape = i32([7, 8])
    px._c_closure_431(0, resshape, numpy_list([]))
    assert resshape.tolist() == [7, 8]


def test_list_items_are_released_when_a_later_argument_fails(px):
    # _c_closure_250: m, nativeidxs, nd, nidxlist, resshape
    items = [array.array("i", [0, 1])]
    with pytest.raises(ValueError) as err:
        px._c_closure_250(0, None, 0, numpy_list(items), np.zeros(2))
    assert str(err.value) == MSG % "resshape"
    assert not exporting(items[0])


# --- results ----------------------------------------------------------------------

@pytest.mark.parametrize("flag,expect", [(5, True), (0, False), (-1, True)])
def test_tuple_result_in_argument_order(px, flag, expect):
    wi32 = i32([9, 9, 2, 3, 4])
    got = px._c_closure_541(3, flag, 5, 2, wi32)
    assert got == (expect, 120) and type(got[0]) is bool


def test_five_item_tuple_holds_the_seeds_in_argument_order(px):
    # _c_closure_337 with nothing to count returns (i, j, rncodeatom, rnelem, rnnz) as given
    args = [0] * 15 + [None] * 4
    args[2], args[3], args[11], args[12], args[13] = 11, 22, 2 ** 31 - 1, -2 ** 31, 55
    assert px._c_closure_337(*args) == (11, 22, 2 ** 31 - 1, -2 ** 31, 55)


def test_scratch_allocation_failure_raises_memory_error(px):
    """A scratch array that cannot be allocated gives MemoryError, with nothing held."""
    env = dict(os.environ, PENDRIX_MODULE=px.__file__)
    if "ASAN_OPTIONS" in env:
        # The sanitizer's allocator reserves terabytes of shadow address space,
        # so an address-space limit would stop it; its own cap on one
        # allocation makes malloc fail instead.
        env["ASAN_OPTIONS"] += ":allocator_may_return_null=1:max_allocation_size_mb=1024"
        limit = ""
    else:
        limit = "resource.setrlimit(resource.RLIMIT_AS, (1 << 31, 1 << 31))"
    code = r"""
import resource, sys
sys.path.insert(0, %r)
""" % os.path.dirname(os.path.dirname(os.path.abspath(__file__))) + limit + r"""
import conftest
from support.buffers import exporting, int_array
px = conftest.PX
xi32 = int_array("i", [0] * 16)
try:
    # axis sum's scratch holds one int64 stride per axis
    px._c_closure_513(0, 0, 2**31 - 1, 0, 0, 0, 0, 0, None, None, xi32)
except MemoryError:
    # the failed kernel's views are released before the error is raised
    print("MemoryError", "held" if exporting(xi32) else "released")
"""
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env)
    assert out.stdout.strip() == "MemoryError released", out.stderr


# --- release order, seen by an exporter that logs its views --------------------

@pytest.fixture(scope="module")
def Exporter(tmp_path_factory):
    from support.buffers import build_exporter
    return build_exporter(tmp_path_factory.mktemp("exporter")).Exporter


def _gets_and_releases(log):
    gets = [tag for what, tag in log if what == "get"]
    releases = [tag for what, tag in log if what == "release"]
    return gets, releases


def test_views_are_taken_left_to_right_and_released_newest_first(px, Exporter):
    log = []
    dperm, ri32, wi32 = (Exporter(t, "i", 8, log) for t in ("dperm", "ri32", "wi32"))
    px._c_closure_404(dperm, 0, ri32, 0, 0, wi32)
    assert log == [("get", "dperm"), ("get", "ri32"), ("get", "wi32"),
                   ("release", "wi32"), ("release", "ri32"), ("release", "dperm")]


def test_failed_check_releases_this_view_then_the_earlier_ones(px, Exporter):
    log = []
    dperm, ri32 = Exporter("dperm", "i", 8, log), Exporter("ri32", "i", 8, log)
    wrong = Exporter("wi32", "d", 8, log)
    with pytest.raises(ValueError):
        px._c_closure_404(dperm, 0, ri32, 0, 0, wrong)
    assert log == [("get", "dperm"), ("get", "ri32"), ("get", "wi32"),
                   ("release", "wi32"), ("release", "ri32"), ("release", "dperm")]
    assert (dperm.exports, ri32.exports, wrong.exports) == (0, 0, 0)


def test_object_list_items_are_released_in_item_order_at_the_lists_place(px, Exporter):
    # _c_closure_250: nlist, nativeidxs, nd, nidxlist, resshape (the kernel reads nothing for 0 lists)
    log = []
    nat = Exporter("nativeidxs", "i", 4, log)
    items = [Exporter("item0", "i", 4, log), Exporter("item1", "i", 4, log)]
    res = Exporter("resshape", "i", 4, log)
    px._c_closure_250(0, nat, 0, numpy_list(items), res)
    gets, releases = _gets_and_releases(log)
    assert gets == ["nativeidxs", "item0", "item1", "resshape"]
    assert releases == ["resshape", "item0", "item1", "nativeidxs"]
