"""Records whose parameter code is a single atom in all.

A record carries code exactly when its atom count is at least 1, so a record
with one atom is the smallest record with code.  Records built from random
programs give every term an atom or more, so their counts never sit at that
boundary, and a kernel that tests the count against 1 (or counts one atom
as none) passes with them; these records put the count at exactly 1.

* `ATOM`: the one atom, (op_param, 1): it pushes parameter 1, so the term's
  coefficient at given parameter values shows whether it was kept.
* `one_atom(shape, at, sp, alone)`: a record of that shape (sparse with the
  pattern `sp`) whose stored element `at` holds the term with the atom.
  `alone`: that term is the record's only one, every other element empty
  (every term with at least one atom, as the records of the modelling layer
  have them).  Otherwise every element holds two terms and every other term
  an empty program (an atom count of 1 beside a term count above it).
* `without_code(shape, sp, terms)`: a record without code of that shape,
  `terms` terms to an element (0: elements without terms).
* `operands(kinds, alone)`: the records of an operand table from their kinds,
  ("atom", shape, sp, at) for `one_atom`, ("plain", shape, sp) and ("empty",
  shape, sp) for `without_code` with one and no terms to an element.
* `one_atom_operand(rng, shape, sparse, code)`: a drop-in for
  `product_loops.random_operand` that gives every operand with a stored
  element a single atom in all, whatever `code` says, so the product
  scenarios run through their count and fill passes at the boundary.
"""
import numpy as np

from support.product_loops import random_operand
from support.records import OP_PARAM, Record, Term

ATOM = (OP_PARAM, 1.0)


def one_atom(shape, at=0, sp=None, alone=False):
    n = len(sp) if sp is not None else int(np.prod(shape, dtype=np.int64))
    if alone:
        elems = [[] for _ in range(n)]
        elems[at] = [Term(7, 2.0, [ATOM])]
    else:
        elems = [[Term(e % 3 + 1, e + 1.0, []), Term(e % 4 + 2, -0.5 - e, [])] for e in range(n)]
        elems[at][0].code = [ATOM]
    return Record(tuple(shape), elems, list(sp) if sp is not None else None)


def without_code(shape, sp=None, terms=1):
    n = len(sp) if sp is not None else int(np.prod(shape, dtype=np.int64))
    return Record(tuple(shape), [[Term(10 + e, 0.5 * e - 1.0) for _ in range(terms)] for e in range(n)],
                  None if sp is None else list(sp))


def operands(kinds, alone):
    return [one_atom(k[1], k[3], k[2], alone) if k[0] == "atom" else without_code(k[1], k[2], int(k[0] == "plain"))
            for k in kinds]


def one_atom_operand(rng, shape, sparse, code):
    rec = random_operand(rng, shape, sparse, False)
    if not rec.elems:
        return rec
    terms = [t for e in rec.elems for t in e]
    if not terms:
        e = rec.elems[int(rng.integers(0, rec.nelem))]
        e.append(Term(int(rng.integers(1, 1 << 40)), 1.5))
        terms = e
    alone = rng.random() < 0.5
    keep = terms[int(rng.integers(0, len(terms)))]
    for e in rec.elems:
        e[:] = [t for t in e if t is keep or not alone]
        for t in e:
            t.code = [ATOM] if t is keep else []
    return rec
