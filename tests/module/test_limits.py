"""The README's table of arithmetic limits and the comments above the rows say
the same thing: every entry point the table names has a comment with its
limit just above its row, in the same range, and every row with such a
comment is in the table."""
import glob
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
README = open(os.path.join(ROOT, "README.md")).read()
SOURCES = sorted(glob.glob(os.path.join(ROOT, "src", "*", "*.cpp")))

RANGES = ("below 2^31", "within int32", "within int64", "at most 2^30")
LIMIT_COMMENT = re.compile(r"// The caller keeps (.+?) (%s)\b" % "|".join(re.escape(r) for r in RANGES))
ROW = re.compile(r"PENDRIX_ENTRY\((\d+),")


def table_limits():
    """{number: range} from the table of the section on what the module trusts."""
    section = README.split("\n## What the module checks and what it trusts\n", 1)[1].split("\n## ", 1)[0]
    limits = {}
    for line in section.split("\n"):
        if not re.match(r"\|\s*\d", line):
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        assert len(cells) == 4, line
        assert cells[2] in RANGES, line
        for number in map(int, re.findall(r"\d+", cells[0])):
            assert number not in limits, "%d is on two lines of the table" % number
            limits[number] = cells[2]
    return limits


def comment_limits():
    """{number: range} from the limit comments in the comment block right above
    each row, and the limit comments that stand anywhere else."""
    limits, stray = {}, []
    for path in SOURCES:
        lines = open(path).read().split("\n")
        placed = set()
        for i, line in enumerate(lines):
            row = ROW.match(line)
            if not row:
                continue
            j = i - 1
            while j >= 0 and lines[j].startswith("//"):
                limit = LIMIT_COMMENT.match(lines[j])
                if limit:
                    number = int(row.group(1))
                    assert number not in limits, "%s:%d: a second limit for %d" % (path, j + 1, number)
                    limits[number] = limit.group(2)
                    placed.add(j)
                j -= 1
        stray += ["%s:%d" % (os.path.relpath(path, ROOT), k + 1) for k, line in enumerate(lines)
                  if line.lstrip().startswith("// The caller keeps") and k not in placed]
    return limits, stray


def test_the_table_and_the_row_comments_name_the_same_limits():
    table = table_limits()
    comments, _ = comment_limits()
    assert table, "no table of limits in the README"
    assert sorted(set(table) - set(comments)) == [], "in the table, without a comment above the row"
    assert sorted(set(comments) - set(table)) == [], "with a comment above the row, not in the table"
    assert {n: (table[n], comments[n]) for n in table if table[n] != comments[n]} == {}, "ranges differ"


def test_every_limit_comment_stands_right_above_a_row():
    """A limit comment that lost its row (a blank line or code in between, or a
    malformed range) would silently drop out of the comparison above."""
    assert comment_limits()[1] == []
