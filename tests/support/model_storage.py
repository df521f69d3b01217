"""Helpers for the model storage tests: calls by argument name, arrays laid out in a larger
buffer with sentinel margins, and a Python model of doubly linked lists."""
import numpy as np

# Argument names of the entry points, in order.
ARGS = {n: s.split() for n, s in {
    1: "accafeidxs accb afeidxs afeofs accpos lb n ub",
    2: "accafeidxs accb afeidxs afeofs accpos b n",
    3: "accidxs acc",
    4: "accidxs acon_elm_accid acon_elm_afe acon_elm_ofs acon_elm_scale aconidxs afeidxs accdim nacc",
    9: "accidxs accdim n nativeidxs var_elm_acc_idx var_elm_acc_ofs",
    10: "n nativeidxs var_elm_acc_idx",
    15: "accptr accx acon_elm_accid acon_elm_ofs acon_elm_scale n nativeidxs off res xc",
    16: "accptr accy acon_elm_accid acon_elm_ofs acon_elm_scale n nativeidxs off res y",
    17: "n nativeidxs off res xx",
    18: "n nativeidxs off res xx",
    19: "barx n nativeidxs off res xx",
    20: "accptr accy bars n nativeidxs off res var_elm_acc_idx var_elm_acc_ofs yx",
    23: "n slx sux yx",
    24: "n slc suc y",
    124: "end slx start sux xx yx",
    125: "end slx start sux xx",
    126: "end slc start suc xc y",
    127: "end slc start suc xc y",
    81: "acon_elm_scale aconidxs d0 d1 d2 d3 d4 pos value",
    82: "afeidxs afetrilperm tstride d0 d1 d2 d3 d4 pos upper",
    83: "afeidxs tstride d0 d1 d2 d3 d4 pafeidxs upper",
    90: "nb na nc nofs g pos ofs perm",
    5: "acc nativeidxs",
    6: "acc nativeidxs",
    11: "acc idxs",
    12: "idxs count nativeidxs",
    13: "acc idxs",
    14: "idxs count nativeidxs",
    21: "nativeidxs acc",
    22: "count nativeidxs subj val values",
    623: "n next prev",
    624: "to_head from_head first next to_size count prev",
    625: "cur next count off target",
    626: "cur next count off target",
    627: "cur maxid next count",
    628: "cur next count",
    629: "begin end next prev",
}.items()}

SCALARS = {"afeofs", "accpos", "n", "acc", "accdim", "nacc", "off", "start", "end", "d0", "d1", "d2", "d3", "d4",
           "pos", "value", "tstride", "upper", "nb", "na", "nc", "nofs", "count", "to_head", "from_head", "first",
           "to_size", "cur", "maxid", "begin"}


def call(px, entry, **kw):
    """Calls _c_closure_<entry> with its arguments by name; an array left out is None, a
    scalar left out is 0."""
    values = []
    for name in ARGS[entry]:
        values.append(kw.pop(name) if name in kw else (0 if name in SCALARS else None))
    assert not kw, "no such argument of _c_closure_%d: %s" % (entry, sorted(kw))
    return getattr(px, "_c_closure_%d" % entry)(*values)


# ---------------------------------------------------------------------------
# Arrays inside larger buffers
# ---------------------------------------------------------------------------

KINDS = ("plain", "strided", "reversed")
I64 = (np.longlong, np.int_)  # buffer formats "q" and "l"
I64_IDS = ("q", "l")
SENT_I = -12345
SENT_F = -777.25


def place(values, dtype, kind="plain", fill=None):
    """`values` as a view into a larger buffer whose other entries hold the sentinel: a margin
    on each side (plain), every third entry (strided) or a negative stride (reversed)."""
    values = np.asarray(values, dtype=dtype)
    if fill is None:
        fill = SENT_F if np.dtype(dtype).kind == "f" else SENT_I
    n = len(values)
    if kind == "plain":
        big = np.full(n + 4, fill, dtype=dtype)
        view = big[2:n + 2]
    elif kind == "strided":
        big = np.full(3 * n + 4, fill, dtype=dtype)
        view = big[2::3][:n]
    elif kind == "reversed":
        big = np.full(n + 4, fill, dtype=dtype)
        view = big[n + 1:1:-1]
    else:
        raise ValueError(kind)
    view[...] = values
    return view


def filled(n, dtype, kind="plain"):
    """n sentinels, laid out as `kind`."""
    fill = SENT_F if np.dtype(dtype).kind == "f" else SENT_I
    return place(np.full(n, fill, dtype=dtype), dtype, kind)


def margins(view):
    """The entries of the view's buffer outside the view itself."""
    big = view.base
    start = (view.__array_interface__["data"][0] - big.__array_interface__["data"][0]) // big.itemsize
    step = view.strides[0] // big.itemsize
    inside = np.zeros(len(big), dtype=bool)
    inside[start + step * np.arange(len(view))] = True
    return big[~inside]


def margins_intact(*views):
    for v in views:
        m = margins(v)
        fill = SENT_F if v.dtype.kind == "f" else SENT_I
        if not np.all(m == fill):
            return False
    return True


def same_bits(a, b):
    """Equal as doubles bit for bit (tells -0.0 from 0.0)."""
    a = np.ascontiguousarray(a, dtype=np.float64)
    b = np.ascontiguousarray(b, dtype=np.float64)
    return a.shape == b.shape and np.array_equal(a.view(np.int64), b.view(np.int64))


# ---------------------------------------------------------------------------
# Doubly linked lists
# ---------------------------------------------------------------------------

class LinkedLists:
    """Several lists over one node numbering, as Python lists of nodes, and the `next`/`prev`
    arrays that hold them; nodes in no list keep the sentinel in both arrays."""

    def __init__(self, nnodes, lists):
        self.nnodes = nnodes
        self.lists = [list(l) for l in lists]
        used = [v for l in self.lists for v in l]
        assert len(used) == len(set(used))

    def arrays(self, kind="plain"):
        nxt = np.full(self.nnodes, SENT_I, dtype=np.int32)
        prv = np.full(self.nnodes, SENT_I, dtype=np.int32)
        for l in self.lists:
            for a, b in zip(l, l[1:]):
                nxt[a], prv[b] = b, a
            if l:
                prv[l[0]], nxt[l[-1]] = -1, -1
        return place(nxt, np.int32, kind), place(prv, np.int32, kind)

    def head(self, k):
        return self.lists[k][0] if self.lists[k] else -1

    def move(self, src, dst, start, count):
        """The block of `count` nodes from position `start` of list src to the front of dst."""
        block = self.lists[src][start:start + count]
        del self.lists[src][start:start + count]
        self.lists[dst][:0] = block
        return block


def walk(nxt, head, limit):
    """The nodes from `head` along `next`; stops after limit+1 nodes, so a cycle shows as a list too long."""
    out = []
    while head != -1 and len(out) <= limit:
        out.append(int(head))
        head = nxt[head]
    return out


def walk_back(prv, tail, limit):
    """The nodes up to `tail` along `prev`, in list order."""
    return walk(prv, tail, limit)[::-1]
