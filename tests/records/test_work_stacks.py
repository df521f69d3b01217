"""Capacity kernels: how far the caller grows a stack array."""
import pathlib
import subprocess
import sys
import textwrap

import numpy as np
import pytest

INT32_MAX = 2**31 - 1


def need_model(cap, need):
    while cap < need:
        cap += cap
    return cap


def extra_model(used, cap, extra):
    while cap - used < extra:
        cap += cap
    return cap


# Each entry point as a function of (cap, need) or (used, cap, extra).
NEED = {134: lambda f, cap, need: f(cap, need), 135: lambda f, cap, need: f(need, cap)}
EXTRA = {136: lambda f, used, cap, extra: f(used, cap, extra),
         137: lambda f, used, cap, extra: f(extra, used, cap)}


@pytest.mark.parametrize("n", sorted(NEED))
@pytest.mark.parametrize("cap,need,expected", [(3, 10, 12), (8, 8, 8), (8, 3, 8), (1, 2**30, 2**30),
                                               (5, -4, 5), (7, 7 * 2**27, 7 * 2**27)])
def test_capacity_for_need(px, n, cap, need, expected):
    assert NEED[n](getattr(px, f"_c_closure_{n}"), cap, need) == expected


@pytest.mark.parametrize("n", sorted(EXTRA))
@pytest.mark.parametrize("used,cap,extra,expected", [(5, 8, 4, 16), (2, 8, 6, 8), (0, 1, 2**30, 2**30),
                                                     (9, 8, 0, 16), (100, 3, 0, 192), (4, 4, 0, 4)])
def test_capacity_after_used(px, n, used, cap, extra, expected):
    assert EXTRA[n](getattr(px, f"_c_closure_{n}"), used, cap, extra) == expected


def test_capacity_random_against_model(px):
    rng = np.random.default_rng(1)
    for _ in range(300):
        cap = int(rng.integers(1, 5000))
        need = int(rng.integers(-10, 2**30 + 1)) if rng.random() < 0.3 else int(rng.integers(-10, 100000))
        used = int(rng.integers(0, 2**29))
        extra = int(rng.integers(-10, 2**30 - used + 1))
        for n, call in NEED.items():
            assert call(getattr(px, f"_c_closure_{n}"), cap, need) == need_model(cap, need)
        for n, call in EXTRA.items():
            assert call(getattr(px, f"_c_closure_{n}"), used, cap, extra) == extra_model(used, cap, extra)


# Calls the doubling rule alone could never finish: a capacity of 0 or below
# that has to grow starts from 1, and a target the next doubling would pass
# the int32 range for gets the largest int32.
@pytest.mark.parametrize("cap,need,expected", [
    (0, 5, 8), (-3, 1, 1), (-2**31, 3, 4), (0, 2**30, 2**30),
    (1, 2**30 + 1, INT32_MAX), (3, INT32_MAX, INT32_MAX), (2**30, INT32_MAX, INT32_MAX),
    (0, 0, 0), (-4, -7, -4),  # no growth needed: returned unchanged
])
def test_capacity_for_need_always_returns(px, cap, need, expected):
    for n, call in NEED.items():
        assert call(getattr(px, f"_c_closure_{n}"), cap, need) == expected


@pytest.mark.parametrize("used,cap,extra,expected", [
    (0, 0, 5, 8), (2, -1, 1, 4), (0, 5, 2**30 + 1, 5 * 2**28), (0, 1, 2**30 + 1, INT32_MAX), (2**30, 2**30, 1, INT32_MAX),
    (-2**31, 1, 0, INT32_MAX),   # cap - used wraps in int32: grows until the range ends
])
def test_capacity_after_used_always_returns(px, used, cap, extra, expected):
    for n, call in EXTRA.items():
        assert call(getattr(px, f"_c_closure_{n}"), used, cap, extra) == expected


def test_capacity_cannot_hang_the_interpreter():
    """The calls that the doubling alone never finishes return promptly in a child process."""
    script = textwrap.dedent("""
        import sys
        sys.path.insert(0, %r)
        from conftest import load_module
        px = load_module()
        for args in [(0, 1), (-1, 9), (1, 2**31 - 1)]:
            px._c_closure_134(*args); px._c_closure_135(*args[::-1])
        for used, cap, extra in [(0, 0, 1), (0, 1, 2**31 - 1)]:
            px._c_closure_136(used, cap, extra); px._c_closure_137(extra, used, cap)
        print("done")
    """ % (str(pathlib.Path(__file__).resolve().parents[1]),))
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert out.returncode == 0 and out.stdout.strip() == "done", out.stderr
