"""Every entry point's row can be found by its number and printed whole:
`make row N=...` is how the README sends a reader to an entry point's
arguments, result and kernel."""
import functools
import glob
import os
import re
import subprocess

import pytest

from support.processes import without_sanitizer

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SOURCES = sorted(glob.glob(os.path.join(ROOT, "src", "*", "*.cpp")))


@functools.lru_cache(maxsize=None)
def rows_in_sources():
    """{number: (file, line, text)}: each row from `PENDRIX_ENTRY(` to the
    parenthesis that closes it."""
    rows = {}
    for path in SOURCES:
        text = open(path).read()
        for m in re.finditer(r"^PENDRIX_ENTRY\(", text, re.M):
            head = re.match(r"(\d+),", text[m.end():])
            assert head, "%s:%d: the row's number is not on its opening line" % (
                path, text.count("\n", 0, m.start()) + 1)
            depth, k = 0, m.start()
            while True:
                depth += {"(": 1, ")": -1}.get(text[k], 0)
                k += 1
                if depth == 0 and text[k - 1] == ")":
                    break
            end = text.index("\n", k)
            number = int(head.group(1))
            assert number not in rows, "two rows for %d" % number
            rows[number] = (path, text.count("\n", 0, m.start()) + 1, text[m.start():end])
    return rows


def test_every_entry_point_has_one_row_numbered_on_its_opening_line():
    assert sorted(rows_in_sources()) == list(range(630))


def make_row(number):
    return subprocess.run(["make", "-s", "--no-print-directory", "-C", ROOT, "row", "N=%d" % number],
                          capture_output=True, text=True, env=without_sanitizer())


# One-line rows, rows wrapped over several lines, and the rows whose number
# once stood on the line after the opening one.
@pytest.mark.parametrize("number", [0, 50, 279, 324, 330, 332, 356, 469, 483, 629])
def test_make_row_prints_the_whole_row(number):
    path, line, text = rows_in_sources()[number]
    out = make_row(number).stdout
    header, _, body = out.partition("\n")
    assert os.path.samefile(os.path.join(ROOT, header.split(":")[0]), path)
    assert header.split(":")[1] == str(line)
    assert body.rstrip("\n") == text


def test_make_row_says_when_there_is_no_such_row():
    out = make_row(630)
    assert out.returncode != 0 and "no row for _c_closure_630" in out.stdout
