"""The module's main job, as the modelling layer runs it: one linear constraint
M x + b in [lo, hi] built from a sparse constant matrix M (triplets), a
variable x and a constant vector b, down to the compressed rows, row
constants and bounds a model stores, and after a solve the values of the
constraint's rows.  Each step is one or two entry-point calls; see
tests/support/pipeline.py for the calls themselves."""
import importlib.machinery
import importlib.util
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from support.pipeline import gather_rows, typical_request  # noqa: E402

path = os.environ.get("PENDRIX_MODULE") or os.path.join(HERE, "..", "build", "pendrix.abi3.so")
loader = importlib.machinery.ExtensionFileLoader("pendrix", path)
spec = importlib.util.spec_from_file_location("pendrix", path, loader=loader)
px = importlib.util.module_from_spec(spec)
loader.exec_module(px)

# M (3 x 4) as row-major triplets, x = (x[0], ..., x[3]) the model variables 7, 2, 5, 3, b a constant vector.
msubi = [0, 0, 1, 2, 2, 2]
msubj = [0, 3, 1, 0, 2, 3]
mval = [2.0, -1.0, 4.0, 1.0, 1.0, 0.5]
xidx = [7, 2, 5, 3]
b = [1.0, 0.0, -3.0]
lo, hi = -1.0, 10.0

print("M (%d x %d):" % (3, 4))
dense = np.zeros((3, 4))
dense[msubi, msubj] = mval
for row in dense:
    print("   ", " ".join("%5.1f" % v for v in row))
print("x = model variables", xidx, "   b =", b)
print("constraint: %g <= (M x + b)[r] <= %g for every row r" % (lo, hi))

req = typical_request(px, 3, 4, msubi, msubj, mval, xidx, b, ("scalar", lo, hi))
rows = req.rows
print("\ncompressed rows handed to the model (terms sorted by variable, b gathered as each row's constant;")
print("the bounds hold for the whole row, terms plus constant):")
for r in range(3):
    lo_, hi_ = rows.ptrb[r], rows.ptrb[r + 1]
    terms = " + ".join("%g*v%d" % (c, j) for j, c in zip(rows.subj[lo_:hi_], rows.cof[lo_:hi_]))
    print("  row %d: %g <= %-26s + constant %4.1f <= %g" % (r, req.bl[r], terms, rows.bfix[r], req.bu[r]))
print("  ptrb =", rows.ptrb.tolist(), " subj =", rows.subj.tolist(), " cof =", rows.cof.tolist())

# A made-up solve: the variable numbered v takes the value v / 10; the solver reports each row's activity.
xx = np.arange(8) / 10.0
activity = np.array([sum(rows.cof[k] * xx[rows.subj[k]] for k in range(rows.ptrb[r], rows.ptrb[r + 1]))
                     for r in range(3)])
values = gather_rows(px, [0, 1, 2], activity) + rows.bfix
print("\nafter a made-up solve that gives variable v the value v/10 (v7 = 0.7, ...):")
print("  M x + b =", values.round(3).tolist(),
      " (numpy:", (dense @ xx[xidx] + np.array(b)).round(3).tolist(), ")")
