"""Arrays a kernel writes refuse read-only buffers; arrays it only reads accept them."""
import numpy as np
import pytest

from support.structure import ARGS, call

I32 = {"wi32", "ri32", "xi32", "first", "last", "dperm", "dstride", "offset", "d1s", "dim", "sortidx", "nds",
       "cconst", "code", "codeptr", "cof_base", "nidxs_base", "ptr_base", "shape_base", "sp_base", "hassp",
       "nelem", "nnz", "ncodeatom"}
I64 = {"wi64", "ri64", "xi64", "idxs", "st", "rst", "sp", "stride", "perm"}
F64 = {"wf64", "rf64"}
ARRAYS = {  # entry point: its array arguments (the ones named like scalars elsewhere included)
    395: "idxs wi32", 396: "idxs rf64 ri32 ri64 wf64 wi32 wi64", 397: "idxs wi32 wi64 xi32",
    398: "idxs rf64 ri32 ri64 wf64 wi32 wi64 xi32", 400: "first last st wi32 wi64",
    403: "first last rf64 ri32 ri64 rst st wf64 wi32 wi64", 405: "dperm dstride sp stride wi32 wi64",
    406: "perm rf64 ri32 ri64 sp wf64 wi32 wi64", 407: "dperm dstride rf64 ri32 ri64 stride wf64 wi32 wi64",
    408: "rf64 ri32 ri64 wf64 wi32 wi64 xi32", 409: "rf64 ri32 ri64 wf64 wi32 wi64",
    412: "rf64 ri32 ri64 wf64 wi32 wi64", 414: "hassp nds shape_base wi32", 416: "ncodeatom nelem nnz",
    418: "d1s offset", 422: "cconst code codeptr cof_base d1s ncodeatom nidxs_base ptr_base rf64 ri32 ri64 wf64 "
                             "wi32 wi64",
    425: "cconst code codeptr cof_base hassp ncodeatom nelem nidxs_base ptr_base rf64 ri32 ri64 shape_base "
         "sp_base wf64 wi32 wi64",
    427: "d1s hassp nelem offset sp_base wi64 xi32 xi64", 428: "ri32 xi32 xi64",
    429: "cconst code codeptr cof_base ncodeatom nidxs_base ptr_base rf64 ri32 ri64 wf64 wi32 wi64 xi32 xi64",
    512: "xi32", 513: "wi32 wi64 xi32", 516: "wi64 xi32", 519: "rf64 ri32 ri64 wf64 wi32 wi64 xi32",
    524: "rf64 ri32 ri64 wf64 wi32 wi64", 530: "rf64 ri32 wi64", 531: "rf64 ri32 wf64 wi32 wi64",
    536: "dim stride wi32 wi64", 538: "dim ri64 stride", 539: "dim ri64 stride",
    540: "rf64 ri32 ri64 wf64 wi32 wi64", 548: "xi32", 549: "dim sortidx stride wi64 xi32",
    550: "dim stride wi64 xi64", 551: "wi32 wi64 xi32 xi64", 553: "rf64 ri32 ri64 wf64 wi32 wi64 xi32 xi64",
    554: "dim stride wi32", 556: "dim rf64 ri32 ri64 stride wf64 wi32 wi64",
}
R = "rf64 ri32 ri64"
WRITTEN = {
    396: R, 397: "xi32", 398: R, 403: R, 405: "sp", 406: R, 407: R, 408: R + " xi32", 409: R, 412: R,
    418: "offset", 422: R, 425: R, 427: "xi32 xi64", 428: "xi32", 429: R, 512: "xi32", 513: "xi32", 519: R,
    524: R, 530: "rf64", 531: "rf64 ri32", 538: "ri64", 539: "ri64", 540: R, 548: "xi32", 549: "xi32",
    550: "xi64", 553: R, 556: R,
}
INT32_STRIDE = {536, 538, 539}
LENGTH = {"idxs": 0, "dim": 5, "stride": 5, "sortidx": 4}


def dtype(entry, name):
    if name == "stride" and entry in INT32_STRIDE:
        return np.int32
    return np.int32 if name in I32 else np.int64 if name in I64 else np.float64


def arguments(entry, readonly=None):
    """Writable zero arrays for every array argument (one element, an empty index
    list, a whole dim record), 0 for every scalar; the array `readonly` is a
    read-only buffer."""
    args = {}
    arrays = ARRAYS[entry].split()
    for name in ARGS[entry]:
        if name in arrays:
            a = np.zeros(LENGTH.get(name, 1), dtype=dtype(entry, name))
            if name == readonly:
                a.setflags(write=False)
            args[name] = a
        else:
            args[name] = 0
    return args


CASES = [(e, n) for e, names in sorted(WRITTEN.items()) for n in names.split()]


@pytest.mark.parametrize("entry, name", CASES)
def test_written_array_refuses_read_only(px, entry, name):
    with pytest.raises(ValueError, match="argument '%s'" % name):
        call(px, entry, arguments(entry, readonly=name))


READ = [(e, n) for e in sorted(ARRAYS) for n in ARRAYS[e].split() if n not in WRITTEN.get(e, "").split()]


@pytest.mark.parametrize("entry, name", READ)
def test_read_array_accepts_read_only(px, entry, name):
    # every count and extent is 0, so a kernel touches at most entry 0 of an array
    call(px, entry, arguments(entry, readonly=name))
