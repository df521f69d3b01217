"""Helpers for the model-assembly tests: semidefinite element tables and normalised rows.

`PsdTable` lays out semidefinite variables of given orders the way the block creator
does (one record per lower-triangle entry, column by column, variables one after the
other) and maps (variable, i, j) to the record position p; expressions refer to record p
through the native index ~p; `ReservedPsdTable` puts the records as far out as asked
(positions past 2^31) in arrays whose pages are made only where touched.
`random_normalised_row` gives the terms of one normalised row (strictly increasing native
index: semidefinite terms, at most one constant-slot term, scalar variables),
`random_symmetric` a symmetric matrix, and `sentinel_like` an output array pre-filled with
a sentinel.
"""
import numpy as np

from support.arrays import reserved
from support.records import Term

SENT_I32 = -424242
SENT_I64 = -4242424242424
SENT_F64 = -4.25e300


def column_order_offset(i, j, d):
    """Offset of the lower-triangle entry (i, j), i >= j, of an order-d variable's records."""
    return i + j * (2 * d - j - 1) // 2


class PsdTable:
    """The PsdElement table of semidefinite variables 0..len(dims)-1 of the given orders,
    records starting at position `start` (the positions before it belong to no variable)."""

    def __init__(self, dims, start=0):
        self.dims = list(dims)
        self.first = []
        barj, ii, jj = [-1] * start, [-1] * start, [-1] * start
        for v, d in enumerate(self.dims):
            self.first.append(len(barj))
            for c in range(d):
                for r in range(c, d):
                    barj.append(v)
                    ii.append(r)
                    jj.append(c)
        self.barj = np.array(barj, dtype=np.int32)
        self.i = np.array(ii, dtype=np.int32)
        self.j = np.array(jj, dtype=np.int32)
        self.dim = np.array(self.dims, dtype=np.int32)

    def position(self, v, i, j):
        """Record position of the entry (i, j) of variable v (i and j in either order)."""
        i, j = max(i, j), min(i, j)
        return self.first[v] + column_order_offset(i, j, self.dims[v])

    def records(self, v):
        """The record positions of variable v, ascending."""
        d = self.dims[v]
        return list(range(self.first[v], self.first[v] + d * (d + 1) // 2))

    def args(self):
        return dict(barvar_block_elm_barj=self.barj, barvar_block_elm_i=self.i, barvar_block_elm_j=self.j)


def random_normalised_row(rng, table, nvars=20, psd_prob=0.5, const_prob=0.5, maxlin=4, integer=True, first_var=1):
    """The terms of one normalised row, as a list of Term; its scalar variables are drawn from
    first_var .. first_var + nvars - 1."""
    def cof():
        return float(rng.integers(-5, 6)) if integer else float(rng.standard_normal())

    terms = []
    if table is not None and table.dims and rng.random() < psd_prob:
        chosen = set()
        for v in rng.choice(len(table.dims), size=int(rng.integers(1, len(table.dims) + 1)), replace=False):
            recs = table.records(int(v))
            if not recs:
                continue
            k = int(rng.integers(1, len(recs) + 1))
            chosen.update(int(p) for p in rng.choice(recs, size=k, replace=False))
        terms += [Term(~p, cof()) for p in chosen]
    if rng.random() < const_prob:
        terms.append(Term(0, cof()))
    nlin = int(rng.integers(0, maxlin + 1))
    variables = np.arange(first_var, first_var + nvars)
    terms += [Term(int(v), cof()) for v in rng.choice(variables, size=min(nlin, nvars), replace=False)]
    terms.sort(key=lambda t: t.nidx)
    return terms


class ReservedPsdTable(PsdTable):
    """A PsdTable whose records start at position `start` of reserved arrays (support.arrays):
    a start past 2^31 costs only the pages the records fill.  The positions before `start`
    read 0."""

    def __init__(self, dims, start, step=1):
        self.dims, self.first = list(dims), []
        n = sum(d * (d + 1) // 2 for d in self.dims)
        self.barj, self.i, self.j = (reserved("i32", start + n, step=step) for _ in range(3))
        p = start
        for v, d in enumerate(self.dims):
            self.first.append(p)
            for c in range(d):
                for r in range(c, d):
                    self.barj[p], self.i[p], self.j[p] = v, r, c
                    p += 1
        self.dim = np.array(self.dims, dtype=np.int32)


def random_symmetric(rng, d):
    a = rng.standard_normal((d, d))
    return a + a.T


def sentinel_like(n, kind, fmt="q"):
    """An output array of n entries of kind "i32", "i64" or "f64", every entry a sentinel."""
    if kind == "i32":
        return np.full(n, SENT_I32, dtype=np.int32)
    if kind == "i64":
        return np.full(n, SENT_I64, dtype=np.longlong if fmt == "q" else np.int_)
    return np.full(n, SENT_F64, dtype=np.float64)
