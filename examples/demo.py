"""A short tour of pendrix: a few kernels on numpy arrays and one frame error."""
import importlib.machinery
import importlib.util
import os

import numpy as np

path = os.environ.get("PENDRIX_MODULE") or os.path.join(os.path.dirname(__file__), "..", "build",
                                                         "pendrix.abi3.so")
loader = importlib.machinery.ExtensionFileLoader("pendrix", path)
spec = importlib.util.spec_from_file_location("pendrix", path, loader=loader)
px = importlib.util.module_from_spec(spec)
loader.exec_module(px)

shape = np.array([2, 3, 4], dtype=np.int32)
print("number of elements of shape", shape.tolist(), "=", px._c_closure_0(1, shape))
print("the same in int64 arithmetic, seeded with 10:", px._c_closure_161(shape, 10))
print("linear index of (1, 2, 3) in that shape:",
      px._c_closure_298(np.array([1, 2, 3], dtype=np.int32), 0, 3, shape))

wi32 = np.array([65536, 65536], dtype=np.int32)
print("int32 product of (65536, 65536) wraps to", px._c_closure_410(1, 2, 0, wi32),
      "; int64:", px._c_closure_342(2, 1, 0, wi32))
print("(flag, product) as a tuple:", px._c_closure_541(2, 7, 1, 0, wi32))

resshape = np.array([2, 3], dtype=np.int32)
shapes = np.empty(3, dtype=object)
shapes[:] = [np.array([2, 3], dtype=np.int32), np.array([2, 4], dtype=np.int32),
             np.array([2, 5], dtype=np.int32)]
px._c_closure_431(1, resshape, shapes)
print("shape of (2,3), (2,4), (2,5) stacked on axis 1:", resshape.tolist())

strided = np.arange(12, dtype=np.int32)[::4] + 1  # a strided view: 1, 5, 9
print("product over a strided view", strided.tolist(), "=", px._c_closure_0(1, strided))

try:
    px._c_closure_0(1, np.zeros(3))
except ValueError as err:
    print("a double array where int32 is expected:", err)

# A variable x of shape (2, 3) pushed as a leaf record on the r-stack: the
# shape segment, element pointers 0..6, native indexes 1..6 and coefficients 1.0.
ri32 = np.zeros(16, dtype=np.int32)
ri64 = np.zeros(8, dtype=np.int64)
rf64 = np.zeros(8)
x_shape = np.array([2, 3], dtype=np.int32)
px._c_closure_139(2, ri32, x_shape, 0)                  # shape at ri32[0:2]
px._c_closure_140(0, 0, np.arange(1, 7, dtype=np.int64), 0, 6, 2, rf64, ri32, ri64, 0, None)
print("leaf record of x: shape", ri32[0:2].tolist(), "ptr", ri32[2:9].tolist(),
      "nidxs", ri64[0:6].tolist(), "cof", rf64[0:6].tolist())
