"""Arrays required only under a condition on a scalar argument.

None must fail with the interpreter's TypeError exactly when the kernel would
read the array, and get past the frame otherwise.  Written arrays refuse
read-only buffers.
"""
import numpy as np
import pytest

from support.arrays import f64, i64

MESSAGE = "Invalid array shape or type for argument '%s'"


def past_the_frame(call):
    """Runs a call that the frame must accept (its kernel may still be to come)."""
    try:
        call()
    except NotImplementedError:
        pass


@pytest.fixture
def bounds():
    """Valid arguments of the dense-bounds flattening for a 2 x 2 block."""
    return {"lb": np.zeros((2, 2)), "lval": f64([0.0] * 4),
            "ub": np.zeros((2, 2)), "uval": f64([0.0] * 4)}


def flatten(px, nrow, ncol, pos, a):
    return px._c_closure_279(nrow, ncol, pos, a["lb"], a["lval"], a["ub"], a["uval"])


@pytest.mark.parametrize("missing", ["lb", "lval", "ub", "uval"])
def test_flatten_refuses_none_for_a_non_empty_block(px, bounds, missing):
    bounds[missing] = None
    with pytest.raises(TypeError):
        flatten(px, 2, 2, 0, bounds)


@pytest.mark.parametrize("nrow,ncol", [(0, 3), (4, 0), (0, 0), (-1, 2), (2, -1)])
def test_flatten_takes_none_unless_rows_and_columns_are_both_positive(px, nrow, ncol):
    # No cell to copy: the arrays are not read and pos comes back unchanged.
    none = dict.fromkeys(["lb", "lval", "ub", "uval"])
    assert flatten(px, nrow, ncol, 3, none) == 3


@pytest.mark.parametrize("missing", ["lb", "lval", "ub", "uval"])
def test_flatten_of_one_cell_still_needs_every_array(px, bounds, missing):
    bounds[missing] = None
    with pytest.raises(TypeError):
        flatten(px, 1, 1, 0, bounds)


@pytest.mark.parametrize("name", ["lb", "ub"])
def test_flatten_bounds_are_two_dimensional(px, bounds, name):
    bounds[name] = f64([0.0] * 4)
    with pytest.raises(ValueError, match=MESSAGE % name):
        flatten(px, 2, 2, 0, bounds)


@pytest.mark.parametrize("name", ["lval", "uval"])
def test_flatten_outputs_refuse_read_only_buffers(px, bounds, name):
    bounds[name].setflags(write=False)
    with pytest.raises(ValueError, match=MESSAGE % name):
        flatten(px, 2, 2, 0, bounds)


def test_key_range_check_needs_keys_only_when_it_reads_some(px):
    with pytest.raises(TypeError):
        px._c_closure_604(0, None, 1, 10)
    past_the_frame(lambda: px._c_closure_604(0, None, 0, 10))
    past_the_frame(lambda: px._c_closure_604(0, i64([3], "l"), 1, 10))


@pytest.mark.parametrize("missing", [0, 1, 2])
def test_scaled_coefficients_need_their_arrays_only_for_some_terms(px, missing):
    arrays = [f64([2.0]), f64([0.0, 0.0]), f64([1.0, 3.0])]
    arrays[missing] = None
    with pytest.raises(TypeError):
        px._c_closure_567(*arrays, 2, 0, 0)
    past_the_frame(lambda: px._c_closure_567(*arrays, 0, 0, 0))
