"""The README's commands work as written, from any folder: each is taken
from the README itself and run outside the clone, against a clone folder
whose build is the module under test."""
import os
import re
import subprocess
import sys

import pytest

from support.processes import without_sanitizer

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
README = open(os.path.join(ROOT, "README.md")).read()


def block_after(text):
    """The indented block that follows the paragraph ending in `text`."""
    tail = README[README.index(text):]
    m = re.search(r"\n\n((?:    .*\n|\n)+)", tail)
    return "\n".join(line[4:] for line in m.group(1).strip("\n").split("\n"))


@pytest.fixture
def clone(px, tmp_path):
    """A folder laid out as a clone, its build folders holding the module under
    test; and an empty working folder elsewhere."""
    for build in ("build", "build-asan"):
        os.makedirs(tmp_path / "clone" / build)
        os.symlink(os.path.abspath(px.__file__), tmp_path / "clone" / build / "pendrix.abi3.so")
    os.makedirs(tmp_path / "elsewhere")
    env = dict(os.environ, PENDRIX=str(tmp_path / "clone"))
    env.pop("PENDRIX_MODULE", None)
    env.pop("PYTHONPATH", None)
    return env, str(tmp_path / "elsewhere")


def test_module_path_snippet(clone):
    env, cwd = clone
    out = subprocess.run(["bash", "-c", block_after("Either put the build")], cwd=cwd, env=env,
                         capture_output=True, text=True)
    assert out.stdout.strip() == "6", out.stderr


def test_loader_snippet(clone):
    env, cwd = clone
    code = block_after("or load the file") + "\nimport array\nprint(pendrix._c_closure_0(2, array.array('i', [3, 5])))"
    out = subprocess.run([sys.executable, "-c", code], cwd=cwd, env=env, capture_output=True, text=True)
    assert out.stdout.strip() == "30", out.stderr


SANITIZER_CASES = {
    # hi = 7 on 6 elements: the search reads values[6], one past the end
    "read past the end": ("np.arange(6, dtype=np.int64)", "heap-buffer-overflow"),
    # no array where the counts reach one: a read through a null pointer
    "missing array": ("None", "reference binding to null pointer"),
}


@pytest.mark.parametrize("fault", SANITIZER_CASES)
def test_sanitizer_command_reports_a_wrong_call_with_the_kernel_s_stack(clone, tmp_path, fault):
    """A wrong count, run as the README says, is reported with a stack that names the entry point."""
    env, cwd = clone
    if "ASAN_OPTIONS" not in env:
        pytest.skip("runs in the sanitizer build's test run, where the module under test is instrumented")
    values, report = SANITIZER_CASES[fault]
    script = tmp_path / "elsewhere" / "your_script.py"
    script.write_text("import numpy as np, pendrix\n"
                      "print(pendrix._c_closure_105(-1, 7, 13, %s))\n" % values)
    command = block_after("reports the first").split("\n", 1)[1]  # without its `make asan` line
    # from a user's shell, not from inside this sanitizer run
    out = subprocess.run(["bash", "-c", command], cwd=cwd, env=without_sanitizer(env), capture_output=True,
                         text=True)
    assert out.returncode != 0 and report in out.stderr, out.stderr[-2000:]
    assert "_c_closure_105" in out.stderr, out.stderr[-2000:]


def test_manual_pytest_command_names_an_interpreter_with_the_suite_s_packages():
    command = block_after("To run part of the suite by hand, from any folder:")
    assert "/usr/bin/python3 -m pytest" in command
    assert subprocess.run(["/usr/bin/python3", "-c", "import numpy, scipy, pytest"]).returncode == 0
