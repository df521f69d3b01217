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


class TypedView:
    """A rank-1 (or rank-2) buffer of plain format `code` ("i", "q", "l", "d")
    with chosen byte strides and a data pointer `offset` bytes past an aligned
    address.  numpy would label some such views with a "=" prefix, which the
    format check refuses before any stride or alignment is looked at; here the
    format stays plain, so each of those checks is reached on its own."""

    SIZE = {"i": 4, "q": 8, "l": 8, "d": 8}

    def __init__(self, code, values, strides, offset=0, shape=None):
        import struct
        self._struct, size = struct, self.SIZE[code]
        shape = tuple(shape or (len(values),))
        strides = tuple(strides)
        self.code, self.offset, self.shape, self.strides = code, offset, shape, strides
        span = offset + sum((n - 1) * s for n, s in zip(shape, strides) if n) + size
        self._mem = (ctypes.c_char * (span + 16))()  # malloc-aligned
        for k, v in enumerate(values):
            self._struct.pack_into(code, self._mem, self._at(k), v)
        fmt = ctypes.create_string_buffer(code.encode())
        nd = len(shape)
        cshape, cstrides = (c_ssize_t * nd)(*shape), (c_ssize_t * nd)(*strides)
        count = 1
        for n in shape:
            count *= n
        view = _PyBuffer(ctypes.addressof(self._mem) + offset, None, size * count, size, 0, nd,
                         ctypes.cast(fmt, c_char_p), cshape, cstrides, None, None)
        self.view = _from_buffer(ctypes.byref(view))
        _keep.append((fmt, cshape, cstrides, view))

    def _at(self, k):
        """Byte position of element k in row-major order of the shape."""
        pos, rest = self.offset, k
        for n, s in reversed(list(zip(self.shape, self.strides))):
            pos += (rest % n) * s
            rest //= n
        return pos

    def values(self):
        count = 1
        for n in self.shape:
            count *= n
        return [self._struct.unpack_from(self.code, self._mem, self._at(k))[0] for k in range(count)]
