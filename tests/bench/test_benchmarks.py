"""Every benchmark in bench/ runs once, at its smallest sizes and with one run
of each timing (--quick), against the module the suite tests.  A benchmark
checks its results before it times anything and exits non-zero when they
differ; in the sanitizer run the environment (the preloaded runtime and its
options) passes to the benchmark's process, so a call that reads or writes
outside its arrays ends it with a report as well."""
import glob
import os
import subprocess
import sys

import pytest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPTS = sorted(glob.glob(os.path.join(ROOT, "bench", "*.py")))
# What the sanitizers print when they report, whether or not they then halt.
REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


def test_every_benchmark_is_found():
    assert len(SCRIPTS) >= 7, SCRIPTS


@pytest.mark.parametrize("script", SCRIPTS, ids=os.path.basename)
def test_benchmark_quick_run(px, script):
    run = subprocess.run([sys.executable, script, px.__file__, "--quick"], capture_output=True, text=True,
                         timeout=120, cwd=ROOT)
    said = "%s exited %d\n--- stdout\n%s\n--- stderr\n%s" % (os.path.basename(script), run.returncode,
                                                             run.stdout[-3000:], run.stderr[-6000:])
    assert run.returncode == 0, said
    assert not any(r in run.stderr for r in REPORTS), said
    assert run.stdout.strip(), said
