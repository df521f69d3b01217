"""The allocation switch of the sanitizer build, reached through ctypes.

That build (PENDRIX_ALLOC_FAULTS) counts every allocation the frame and the
kernels make, scratch arrays and object-list tables alike, and fails the n-th
one after the switch is set.  The release build has no switch.
"""
import ctypes


class AllocationSwitch:
    def __init__(self, lib):
        self._fail = lib.pendrix_fail_allocation
        self._fail.argtypes, self._fail.restype = [ctypes.c_int64], None
        self._made = lib.pendrix_allocations_made
        self._made.argtypes, self._made.restype = [], ctypes.c_int64

    def fail(self, n):
        """From now on the n-th allocation fails (0: none); the count starts again."""
        self._fail(n)

    def made(self):
        """Allocations since the switch was last set."""
        return self._made()


def allocation_switch(px):
    """The switch of the loaded module, or None when it was built without one."""
    lib = ctypes.CDLL(px.__file__)  # the module already loaded: the same handle
    try:
        return AllocationSwitch(lib)
    except AttributeError:
        return None
