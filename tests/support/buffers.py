"""Buffers with chosen formats, object lists, and probes of buffer release."""
import array
import ctypes
from ctypes import POINTER, c_char_p, c_int, c_ssize_t, c_void_p

import numpy as np


class _PyBuffer(ctypes.Structure):
    _fields_ = [("buf", c_void_p), ("obj", c_void_p), ("len", c_ssize_t),
                ("itemsize", c_ssize_t), ("readonly", c_int), ("ndim", c_int),
                ("format", c_char_p), ("shape", POINTER(c_ssize_t)),
                ("strides", POINTER(c_ssize_t)), ("suboffsets", POINTER(c_ssize_t)),
                ("internal", c_void_p)]


_from_buffer = ctypes.pythonapi.PyMemoryView_FromBuffer
_from_buffer.argtypes = [POINTER(_PyBuffer)]
_from_buffer.restype = ctypes.py_object
_keep = []


def object_list(items, fmt=b"O", ndim=1):
    """A contiguous memoryview of object references with the given format."""
    n = len(items)
    refs = (ctypes.py_object * max(n, 1))(*items) if n else (ctypes.py_object * 1)()
    fmtbuf = ctypes.create_string_buffer(fmt)
    if ndim == 1:
        shape, strides = (c_ssize_t * 1)(n), (c_ssize_t * 1)(8)
    else:
        shape, strides = (c_ssize_t * 2)(1, n), (c_ssize_t * 2)(8 * n, 8)
    view = _PyBuffer(ctypes.addressof(refs), None, 8 * n, 8, 0, ndim,
                     ctypes.cast(fmtbuf, c_char_p), shape, strides, None, None)
    mv = _from_buffer(ctypes.byref(view))
    _keep.append((refs, fmtbuf, shape, strides, view, items))
    return mv


def misaligned(code, values, offset=1):
    """A writable memoryview of format `code` whose data pointer lies `offset`
    bytes past an aligned address, so no element is aligned."""
    size = {"i": 4, "q": 8, "d": 8}[code]
    raw = bytearray(size * (len(values) + 1))
    mv = memoryview(raw)[offset:offset + size * len(values)].cast(code)
    for k, v in enumerate(values):
        mv[k] = v
    return mv


def indirect(values):
    """A rank-1 int32 buffer with suboffsets: its data is a table of pointers,
    one per element, as an exporter of indirect arrays hands them out."""
    n = len(values)
    data = (ctypes.c_int32 * max(n, 1))(*values)
    table = (c_void_p * max(n, 1))(*[ctypes.addressof(data) + 4 * k for k in range(n)])
    fmtbuf = ctypes.create_string_buffer(b"i")
    shape, strides, suboffsets = (c_ssize_t * 1)(n), (c_ssize_t * 1)(8), (c_ssize_t * 1)(0)
    view = _PyBuffer(ctypes.addressof(table), None, 4 * n, 4, 0, 1, ctypes.cast(fmtbuf, c_char_p), shape, strides,
                     suboffsets, None)
    mv = _from_buffer(ctypes.byref(view))
    _keep.append((data, table, fmtbuf, shape, strides, suboffsets, view))
    return mv


def numpy_list(items):
    """An object list as a numpy object array (format "O")."""
    out = np.empty(len(items), dtype=object)
    for k, it in enumerate(items):
        out[k] = it
    return out


def prefixed(code, values):
    """A buffer whose format carries a byte-order prefix ("<i", "<q", "<d")."""
    ctype = {"i": ctypes.c_int32, "q": ctypes.c_int64, "d": ctypes.c_double}[code]
    obj = (ctype * len(values))(*values)
    mv = memoryview(obj)
    assert mv.format[:1] in "<>!=@", mv.format
    return obj


def exporting(arr):
    """True while an array.array still exports a buffer (it cannot be resized then)."""
    try:
        arr.append(arr[0] if len(arr) else 0)
    except BufferError:
        return True
    arr.pop()
    return False


def int_array(code, values):
    """An array.array, whose exports can be probed with `exporting`."""
    return array.array(code, values)


def build_exporter(outdir):
    """Compile tests/support/exporter.c into outdir and import it."""
    import importlib.machinery
    import importlib.util
    import os
    import subprocess
    import sysconfig
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "exporter.c")
    so = os.path.join(str(outdir), "exporter.so")
    env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS", "LSAN_OPTIONS")}
    subprocess.run(["gcc", "-O1", "-shared", "-fPIC", "-I", sysconfig.get_paths()["include"], src, "-o", so],
                   check=True, env=env)
    loader = importlib.machinery.ExtensionFileLoader("exporter", so)
    spec = importlib.util.spec_from_file_location("exporter", so, loader=loader)
    mod = importlib.util.module_from_spec(spec)
    loader.exec_module(mod)
    return mod
