"""Plain loops of the products of records and variables with constant matrices,
and a harness that runs an entry point beside its loop on copies of the same
stacks.

Each `loop_<n>(A, s)` is the kernel of `_c_closure_<n>` written as a plain
Python loop over the arrays `A` (by argument name; numpy views, written in
place) and the scalars `s`; it returns what the entry point returns.
`Env(px, rng, layout).run(n, s)` calls the entry point on the env's stacks
and the loop on copies of them, then compares the results and every byte of every buffer
(sentinels between and around the segments included), so a write outside
the slots the loop writes, a wrong value, a missed slot or a slot written
with the wrong sign of zero all show.  The scenarios (`SCENARIOS`) build
random operands for one family of products and run its preparation, count
and fill passes in the caller's order, each pass checked on its own.
"""
from collections import namedtuple

import numpy as np

from support.arrays import lazy_zeros
from support.matrix_products import ARGS
from support.records import (SENT_F64, SENT_I32, STACK_LAYOUTS, WIDE_NIDXS, Placed, Record, Stack, Term, keyed_record,
                             random_record)


I = int

# The loops keep their running positions in a dict st: tp (terms), cp (atoms),
# ep (elements); count totals in a dict tot: nnz, atoms, elem.

def write_term(A, s, st, t, v, code):
    """Copies E's term t scaled by v; with code, its atoms and the suffix (op_const, v)(op_mul)."""
    w32, w64, wf = A["wi32"], A["wi64"], A["wf64"]
    r32, r64, rf = A["ri32"], A["ri64"], A["rf64"]
    r64[s["rnidxs_base"] + st["tp"]] = w64[s["nidxs_base"] + t]
    rf[s["rcof_base"] + st["tp"]] = wf[s["cof_base"] + t] * v
    if code:
        for u in range(I(w32[s["codeptr_base"] + t]), I(w32[s["codeptr_base"] + t + 1])):
            r32[s["rcode_base"] + st["cp"]] = w32[s["code_base"] + u]
            rf[s["rcconst_base"] + st["cp"]] = wf[s["cconst_base"] + u]
            st["cp"] += 1
        r32[s["rcode_base"] + st["cp"]] = 2
        rf[s["rcconst_base"] + st["cp"]] = v
        r32[s["rcode_base"] + st["cp"] + 1] = 5
        st["cp"] += 2
        r32[s["rcodeptr_base"] + st["tp"] + 1] = st["cp"]
    st["tp"] += 1


def write_e(A, s, st, e, v, code):
    """Copies the terms of E's element e scaled by v (see write_term)."""
    for t in range(I(A["wi32"][s["ptr_base"] + e]), I(A["wi32"][s["ptr_base"] + e + 1])):
        write_term(A, s, st, t, v, code)


def count_e(A, s, e, code, tot):
    """Adds the terms of E's element e and, with code, its atoms plus two per term."""
    w32 = A["wi32"]
    a = I(w32[s["ptr_base"] + e])
    b = I(w32[s["ptr_base"] + e + 1])
    tot["nnz"] += b - a
    if code:
        tot["atoms"] += (I(w32[s["codeptr_base"] + b]) - I(w32[s["codeptr_base"] + a])) + 2 * (b - a)


def tdiv(a, b):
    """Truncating division, as in C."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def trem(a, b):
    return a - b * tdiv(a, b)


def merge(a, a_end, key_a, b, b_end, key_b, on_match):
    """Merges two runs sorted by key: the smaller key advances, equal keys are a match (on_match(a, b)) and
    both advance.  Returns whether any pair matched."""
    matched = False
    while a < a_end and b < b_end:
        ka, kb = key_a(a), key_b(b)
        if ka < kb:
            a += 1
        elif kb < ka:
            b += 1
        else:
            on_match(a, b)
            matched = True
            a += 1
            b += 1
    return matched


def close_r(A, s, st, key=None):
    """Ends the result element at ep: its sp entry (when key is given) and ptr[ep+1]."""
    if key is not None:
        A["ri64"][s["rsp_base"] + st["ep"]] = key
    A["ri32"][s["rptr_base"] + st["ep"] + 1] = st["tp"]
    st["ep"] += 1


def csort(x, ptr_base, perm_base, ncols, keys):
    """Stable counting sort of items 0..n-1 by key with ncols+1 slots, shifted back to column pointers."""
    n = len(keys)
    if ncols >= 0:
        for c in range(ncols + 1):
            x[ptr_base + c] = 0
    for k in keys:
        x[ptr_base + k + 1] += 1
    for c in range(ncols):
        x[ptr_base + c + 1] += x[ptr_base + c]
    for p in range(n):
        k = keys[p]
        x[perm_base + I(x[ptr_base + k])] = p
        x[ptr_base + k] += 1
    for c in range(ncols, 0, -1):
        x[ptr_base + c] = x[ptr_base + c - 1]
    x[ptr_base] = 0


# --- Constant matrix times a one-element record
def loop_451(A, s):
    st = {"tp": s["term_pos"], "cp": s["code_pos"], "ep": 0}
    code = s["ncodeatom"] > 0
    if code:
        A["ri32"][s["rcodeptr_base"]] = 0
    msubi, msubj, mval = A["msubi"], A["msubj"], A["mval"]
    for i in range(s["mnnz"]):
        for j in range(s["nnz"]):
            write_term(A, s, st, j, mval[i], code)
        close_r(A, s, st, I(msubi[i]) * s["mcols"] + I(msubj[i]))
    return (st["cp"], st["tp"])


# --- Diagonal of E*M
def loop_437(A, s):
    msubj = A["msubj"]
    csort(A["xi32"], s["xptr_base"], s["xperm_base"], s["mcols"], [I(msubj[p]) for p in range(s["mnnz"])])
    return None


def walk_437(A, s, on_match, on_done):
    """walk of 438/439. on_match(p, e), on_done(key)"""
    msubi, msubj = A["msubi"], A["msubj"]
    x = A["xi32"]
    mnnz, ecols = s["mnnz"], s["ecols"]
    L = lambda q: I(x[s["xperm_base"] + q])
    if not s["hassp"]:
        q = 0
        while q < mnnz:
            c = I(msubj[L(q)])
            q1 = q
            while q1 < mnnz and I(msubj[L(q1)]) == c:
                p = L(q1)
                on_match(p, I(msubj[p]) * ecols + I(msubi[p]))
                q1 += 1
            on_done(c)
            q = q1
    else:
        sp = lambda i: I(A["wi64"][s["sp_base"] + i])
        i = q = 0
        nelem = s["nelem"]
        for k in range(s["ndiag"]):
            i1 = i
            while i1 < nelem and tdiv(sp(i1), ecols) == k:
                i1 += 1
            q1 = q
            while q1 < mnnz and I(msubj[L(q1)]) == k:
                q1 += 1
            if merge(i, i1, lambda a: trem(sp(a), ecols), q, q1, lambda b: I(msubi[L(b)]),
                     lambda a, b: on_match(L(b), a)):
                on_done(k)
            i, q = i1, q1


def loop_438(A, s):
    tot = {"nnz": s["rnnz"], "atoms": s["rncodeatom"], "elem": s["rnelem"]}
    code = s["ncodeatom"] > 0

    def m(p, e):
        count_e(A, s, e, code, tot)

    def d(k):
        tot["elem"] += 1
    walk_437(A, s, m, d)
    return (tot["atoms"], tot["elem"], tot["nnz"])


def loop_439(A, s):
    st = {"tp": s["term_pos"], "cp": s["code_pos"], "ep": s["elem_pos"]}
    code = s["ncodeatom"] > 0
    walk_437(A, s, lambda p, e: write_e(A, s, st, e, A["mval"][p], code), lambda k: close_r(A, s, st, k))
    return (st["cp"], st["ep"], st["tp"])


# --- Diagonal of M*E
def loop_441(A, s):
    tot = {"nnz": s["rnnz"], "atoms": s["rncodeatom"], "elem": s["rnelem"]}
    msubi, msubj = A["msubi"], A["msubj"]
    n = len(msubi)
    p = s["mpos"]
    code = s["ncodeatom"] > 0
    while p < n:
        h = I(msubi[p])
        while p < n and I(msubi[p]) == h:
            count_e(A, s, I(msubj[p]) * s["ecols"] + h, code, tot)
            p += 1
        tot["elem"] += 1
    mpos = max(s["mpos"], n) if s["mpos"] < n else s["mpos"]
    return (mpos, tot["atoms"], tot["elem"], tot["nnz"])


def loop_442(A, s):
    st = {"tp": 0, "cp": 0, "ep": 0}
    A["ri32"][s["rptr_base"]] = 0
    if s["ncodeatom"] > 0:
        A["ri32"][s["rcodeptr_base"]] = 0
    A["ri32"][s["rshape_base"]] = s["ndiag"]
    msubi, msubj = A["msubi"], A["msubj"]
    n = len(msubi)
    p = 0
    code = s["rncodeatom"] > 0
    while p < n:
        h = I(msubi[p])
        while p < n and I(msubi[p]) == h:
            write_e(A, s, st, I(msubj[p]) * s["ecols"] + h, A["mval"][p], code)
            p += 1
        close_r(A, s, st, h)
    return None


def walk_443(A, s, p, q, on_match, on_done):
    msubi, msubj = A["msubi"], A["msubj"]
    n = len(msubi)
    x = A["xi32"]
    ecols, nelem = s["ecols"], s["nelem"]
    L = lambda q: I(x[s["xperm_base"] + q])
    sp = lambda e: I(A["wi64"][s["sp_base"] + e])
    col = lambda q: trem(sp(L(q)), ecols)
    while p < n and q < nelem:
        h = I(msubi[p])
        c = col(q)
        if h < c:
            p += 1
        elif c < h:
            q += 1
        else:
            p1 = p
            while p1 < n and I(msubi[p1]) == h:
                p1 += 1
            q1 = q
            while q1 < nelem and col(q1) == h:
                q1 += 1
            if merge(p, p1, lambda a: I(msubj[a]), q, q1, lambda b: tdiv(sp(L(b)), ecols),
                     lambda a, b: on_match(a, L(b))):
                on_done(h)
            p, q = p1, q1
    return p, q


def loop_443(A, s):
    x = A["xi32"]
    ecols = s["ecols"]
    keys = [trem(I(A["wi64"][s["sp_base"] + e]), ecols) for e in range(s["nelem"])]
    csort(x, s["xptr_base"], s["xperm_base"], ecols, keys)
    tot = {"nnz": s["rnnz"], "atoms": s["rncodeatom"], "elem": s["rnelem"]}
    code = s["ncodeatom"] > 0

    def d(h):
        tot["elem"] += 1
    if len(A["msubi"]) > 0 and s["nelem"] > 0:
        walk_443(A, s, 0, 0, lambda p, e: count_e(A, s, e, code, tot), d)
    return (tot["atoms"], tot["elem"], tot["nnz"])


def loop_444(A, s):
    st = {"tp": s["term_pos"], "cp": s["code_pos"], "ep": s["elem_pos"]}
    code = s["ncodeatom"] > 0
    p, q = walk_443(A, s, s["mpos"], s["epos"], lambda p, e: write_e(A, s, st, e, A["mval"][p], code),
                    lambda h: close_r(A, s, st, h))
    return (st["cp"], st["ep"], q, p, st["tp"])


# --- E*M with a triplet M
def loop_453(A, s):
    msubj = A["msubj"]
    x = A["xi32"]
    csort(x, s["xptr_base"], s["xperm_base"], s["mcols"], [I(msubj[p]) for p in range(s["mnnz"])])
    if s["nclear"] >= 0:
        for k in range(s["nclear"] + 1):
            x[s["xclear_base"] + k] = 0
    return None


def walk_454(A, s, start, on_match, on_done):
    msubi, msubj = A["msubi"], A["msubj"]
    x = A["xi32"]
    L = lambda q: I(x[s["xperm_base"] + q])
    sp = lambda e: I(A["wi64"][s["sp_base"] + e])
    ecols, nelem, mnnz = s["ecols"], s["nelem"], s["mnnz"]
    e0 = start
    while e0 < nelem:
        r = tdiv(sp(e0), ecols)
        e1 = e0
        while e1 < nelem and tdiv(sp(e1), ecols) == r:
            e1 += 1
        q = 0
        while q < mnnz:
            c = I(msubj[L(q)])
            q1 = q
            while q1 < mnnz and I(msubj[L(q1)]) == c:
                q1 += 1
            if merge(e0, e1, lambda a: trem(sp(a), ecols), q, q1, lambda b: I(msubi[L(b)]),
                     lambda a, b: on_match(L(b), a)):
                on_done(r, c)
            q = q1
        e0 = e1
    return e0


def loop_454(A, s):
    tot = {"nnz": s["rnnz"], "atoms": s["rncodeatom"], "elem": s["rnelem"]}
    code = s["ncodeatom"] > 0

    def d(r, c):
        tot["elem"] += 1
    walk_454(A, s, 0, lambda p, e: count_e(A, s, e, code, tot), d)
    return (tot["atoms"], tot["elem"], tot["nnz"])


def loop_455(A, s):
    st = {"tp": s["term_pos"], "cp": s["code_pos"], "ep": s["elem_pos"]}
    code = s["ncodeatom"] > 0
    e = walk_454(A, s, s["epos"], lambda p, e: write_e(A, s, st, e, A["mval"][p], code),
                 lambda r, c: close_r(A, s, st, r * s["mcols"] + c))
    return (st["cp"], st["ep"], e, st["tp"])


def walk_456(A, s, on_match, on_done):
    x = A["xi32"]
    msubi = A["msubi"]
    for r in range(s["erows"]):
        for c in range(s["mcols"]):
            for q in range(I(x[s["xptr_base"] + c]), I(x[s["xptr_base"] + c + 1])):
                p = I(x[s["xperm_base"] + q])
                on_match(p, r * s["ecols"] + I(msubi[p]))
            on_done(r, c)


def loop_456(A, s):
    tot = {"nnz": s["rnnz"], "atoms": s["rncodeatom"]}
    code = s["ncodeatom"] > 0
    walk_456(A, s, lambda p, e: count_e(A, s, e, code, tot), lambda r, c: None)
    return (tot["atoms"], tot["nnz"])


def loop_457(A, s):
    st = {"tp": s["term_pos"], "cp": s["code_pos"], "ep": s["elem_pos"]}
    code = s["hascode"] != 0
    walk_456(A, s, lambda p, e: write_e(A, s, st, e, A["mval"][p], code),
             lambda r, c: close_r(A, s, st, r * s["mcols"] + c))
    return (st["cp"], st["tp"], st["ep"])


# --- Sparse E times a dense M
def loop_458(A, s):
    if s["nclear"] >= 0:
        for k in range(s["nclear"] + 1):
            A["xi32"][s["xclear_base"] + k] = 0
    return None


def loop_459(A, s):
    x = A["xi32"]
    xb = s["xptr_base"]
    sp = lambda e: I(A["wi64"][s["sp_base"] + e])
    ecols, mcols = s["ecols"], s["mcols"]
    for e in range(s["nelem"]):
        x[xb + tdiv(sp(e), ecols) + 1] += 1
    for r in range(s["erows"]):
        x[xb + r + 1] += x[xb + r]
    st = {"tp": s["term_pos"], "cp": s["code_pos"], "ep": s["elem_pos"]}
    code = s["ncodeatom"] > 0
    for r in range(s["erows"]):
        for c in range(mcols):
            for e in range(I(x[xb + r]), I(x[xb + r + 1])):
                g = trem(sp(e), ecols)
                write_e(A, s, st, e, A["mval"][g * mcols + c], code)
            close_r(A, s, st)
    return (st["cp"], st["ep"], st["tp"])


# --- M*E, and dense E times dense M
def loop_460(A, s):
    st = {"tp": s["term_pos"], "cp": s["code_pos"], "ep": s["elem_pos"]}
    code = s["ncodeatom"] > 0
    for i in range(s["erows"]):
        for j in range(s["mcols"]):
            for k in range(s["ecols"]):
                write_e(A, s, st, i * s["ecols"] + k, A["mval"][k * s["mcols"] + j], code)
            close_r(A, s, st)
    return (st["cp"], st["ep"], st["tp"])


def loop_463(A, s):
    keys = [trem(I(A["wi64"][s["sp_base"] + i]), s["ecols"]) for i in range(s["nelem"])]
    csort(A["xi32"], s["xptr_base"], s["xperm_base"], s["ecols"], keys)
    return None


def wrap32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v >= 1 << 31 else v


def runs(msubi, lo, hi):
    out = []
    k = lo
    while k < hi:
        k1 = k
        while k1 < hi and I(msubi[k1]) == I(msubi[k]):
            k1 += 1
        out.append((k, k1))
        k = k1
    return out


def walk_464(A, s, on_match, on_done):
    x = A["xi32"]
    msubi, msubj = A["msubi"], A["msubj"]
    ecols = s["ecols"]
    for k0, k1 in runs(msubi, 0, s["mnnz"]):
        for j in range(ecols):
            c0, c1 = I(x[s["xptr_base"] + j]), I(x[s["xptr_base"] + j + 1])
            q = lambda c: I(x[s["xperm_base"] + c])
            if c0 < c1 and merge(k0, k1, lambda k: I(msubj[k]), c0, c1,
                                 lambda c: tdiv(I(A["wi64"][s["sp_base"] + q(c)]), ecols),
                                 lambda k, c: on_match(k, q(c))):
                on_done(I(msubi[k0]), j)


def dense_counts(s):
    rnelem = wrap32(s["mrows"] * s["ecols"])
    rnnz = s["mrows"] * s["nnz"]
    rnc = s["rncodeatom"]
    if s["ncodeatom"] > 0:
        rnc = wrap32(s["mrows"] * s["ncodeatom"] + 2 * rnnz)
    return (rnc, rnelem, rnnz)


def loop_464(A, s):
    if s["msparse"] == 0:
        return dense_counts(s)
    tot = {"nnz": s["rnnz"], "atoms": s["rncodeatom"], "elem": s["rnelem"]}
    code = s["ncodeatom"] > 0

    def d(i, j):
        tot["elem"] += 1
    walk_464(A, s, lambda k, q: count_e(A, s, q, code, tot), d)
    return (tot["atoms"], tot["elem"], tot["nnz"])


def loop_465(A, s):
    if s["msparse"] == 0:
        return dense_counts(s)
    tot = {"nnz": s["rnnz"], "atoms": s["rncodeatom"], "elem": s["rnelem"]}
    code = s["ncodeatom"] > 0
    msubi, msubj = A["msubi"], A["msubj"]
    for k0, k1 in runs(msubi, 0, s["mnnz"]):
        for j in range(s["ecols"]):
            for k in range(k0, k1):
                count_e(A, s, I(msubj[k]) * s["ecols"] + j, code, tot)
            tot["elem"] += 1
    return (tot["atoms"], tot["elem"], tot["nnz"])


def loop_466(A, s):
    st = {"tp": 0, "cp": 0, "ep": 0}
    code = s["rncodeatom"] > 0
    walk_464(A, s, lambda k, q: write_e(A, s, st, q, A["mval"][k], code),
             lambda i, j: close_r(A, s, st, i * s["ecols"] + j))
    return None


def loop_467(A, s):
    st = {"tp": s["term_pos"], "cp": s["code_pos"], "ep": s["elem_pos"]}
    code = s["rncodeatom"] > 0
    x = A["xi32"]
    ecols = s["ecols"]
    for i in range(s["mrows"]):
        for j in range(ecols):
            for c in range(I(x[s["xptr_base"] + j]), I(x[s["xptr_base"] + j + 1])):
                q = I(x[s["xperm_base"] + c])
                r = tdiv(I(A["wi64"][s["sp_base"] + q]), ecols)
                write_e(A, s, st, q, A["mval"][i * s["mcols"] + r], code)
            close_r(A, s, st)
    return (st["cp"], st["ep"], st["tp"])


def loop_468(A, s):
    st = {"tp": s["term_pos"], "cp": s["code_pos"], "ep": s["elem_pos"]}
    code = s["rncodeatom"] > 0
    msubi, msubj = A["msubi"], A["msubj"]
    mpos = s["mpos"]
    for k0, k1 in runs(msubi, mpos, s["mend"]):
        for j in range(s["ecols"]):
            for k in range(k0, k1):
                write_e(A, s, st, I(msubj[k]) * s["ecols"] + j, A["mval"][k], code)
            close_r(A, s, st, I(msubi[k0]) * s["ecols"] + j)
        mpos = k1
    return (st["cp"], st["ep"], mpos, st["tp"])


# --- Variable times a matrix
def loop_470(A, s):
    n = s["nrowruns"]
    if s["nelem"] <= 0:
        return n
    n = 1
    if s["nd"] >= 2:
        sp = lambda k: I(A["wi64"][s["sp_base"] + k])
        for k in range(s["nelem"] - 1):
            if tdiv(sp(k + 1), s["ecols"]) > tdiv(sp(k), s["ecols"]):
                n += 1
    return n


def vclose(A, s, st, key):
    A["ri32"][s["rptr_base"] + st["ep"] + 1] = st["tp"]
    A["ri64"][s["rsp_base"] + st["ep"]] = key
    st["ep"] += 1


def vput(A, s, st, nidx, cof):
    A["ri64"][s["rnidxs_base"] + st["tp"]] = nidx
    A["rf64"][s["rcof_base"] + st["tp"]] = cof
    st["tp"] += 1


def loop_471(A, s):
    A["ri32"][s["rptr_base"]] = 0
    st = {"tp": 0, "ep": 0}
    sp = lambda t: I(A["wi64"][s["sp_base"] + t])
    ecols, mcols = s["ecols"], s["mcols"]
    t0 = 0
    while t0 < s["nelem"]:
        r = tdiv(sp(t0), ecols)
        t1 = t0
        while t1 < s["nelem"] and tdiv(sp(t1), ecols) == r:
            t1 += 1
        for c in range(mcols):
            for t in range(t0, t1):
                vput(A, s, st, A["wi64"][s["nidxs_base"] + t], A["mcof"][trem(sp(t), ecols) * mcols + c])
            vclose(A, s, st, r * mcols + c)
        t0 = t1
    return None


def loop_472(A, s):
    w = A["wi32"]
    pb, qb = s["wptr_base"], s["wperm_base"]
    msubj = A["msubj"]
    mnnz, mcols = s["mnnz"], s["mcols"]
    if mcols == 1:
        for k in range(mnnz):
            w[qb + k] = k
        w[pb] = 0
        w[pb + 1] = mnnz
        return None
    w[pb] = 0
    for c in range(mcols + 1):
        w[pb + c] = 0
    for k in range(mnnz):
        w[pb + I(msubj[k]) + 1] += 1
    for c in range(s["mcols2"]):
        w[pb + c + 1] += w[pb + c]
    for k in range(mnnz):
        sl = pb + I(msubj[k])
        w[qb + I(w[sl])] = k
        w[sl] += 1
    for c in range(mcols, 0, -1):
        w[pb + c] = w[pb + c - 1]
    w[pb] = 0
    return None


def loop_473(A, s):
    msubj = A["msubj"]
    w = A["wi32"]
    n = s["ncolruns"]
    prev = None
    for v in range(s["mnnz"]):
        c = I(msubj[I(w[s["wperm_base"] + v])])
        if v == 0 or c != prev:
            n += 1
        prev = c
    return n


def loop_474(A, s):
    st = {"tp": s["term_pos"], "ep": s["elem_pos"]}
    msubi, msubj = A["msubi"], A["msubj"]
    w = A["wi32"]
    L = lambda v: I(w[s["wperm_base"] + v])
    mnnz = s["mnnz"]
    for i in range(s["erows"]):
        v = 0
        while v < mnnz:
            c = I(msubj[L(v)])
            while v < mnnz and I(msubj[L(v)]) == c:
                k = L(v)
                vput(A, s, st, A["wi64"][s["nidxs_base"] + I(msubi[k]) + s["ecols"] * i], A["mcof"][k])
                v += 1
            vclose(A, s, st, s["mcols"] * i + c)
    return (st["ep"], st["tp"])


def loop_475(A, s):
    for k in range(s["erows"] + 1):
        A["wi32"][s["wrowptr_base"] + k] = 0
    return None


def loop_476(A, s):
    w = A["wi32"]
    sp = lambda i: I(A["wi64"][s["sp_base"] + i])
    rb = s["wrowptr_base"]
    if s["nd"] == 1:
        for i in range(s["nelem"]):
            w[s["wrow_base"] + i] = 0
            w[s["wcol_base"] + i] = wrap32(sp(i))
        w[rb] = 0
        w[rb + 1] = s["nelem"]
        return None
    x1 = I(A["xshape"][1]) if s["nelem"] > 0 else 1
    w[rb] = 0
    for i in range(s["nelem"]):
        r = tdiv(sp(i), x1)
        w[s["wrow_base"] + i] = r
        w[s["wcol_base"] + i] = trem(sp(i), x1)
        w[rb + r + 1] += 1
    for r in range(s["erows"]):
        w[rb + r + 1] += w[rb + r]
    return None


def grid_walk(t, rows_base, nrows, cols_base, ncols, perm_base, row_key, col_key, on_match, on_done):
    """For each row i of the pointer table at rows_base (positions a) and each column j of the one at
    cols_base (positions b, items t[perm_base + b]), the merge of row_key(a) with col_key(item):
    on_match(a, item) for each match, on_done(i, j) for each pair with a match."""
    for i in range(nrows):
        a0, a1 = I(t[rows_base + i]), I(t[rows_base + i + 1])
        for j in range(ncols):
            item = lambda b: I(t[perm_base + b])
            if merge(a0, a1, row_key, I(t[cols_base + j]), I(t[cols_base + j + 1]), lambda b: col_key(item(b)),
                     lambda a, b: on_match(a, item(b))):
                on_done(i, j)


def walk_477(A, s, on_match, on_done):
    w = A["wi32"]
    grid_walk(w, s["wrowptr_base"], s["erows"], s["wptr_base"], s["mcols"], s["wperm_base"],
              lambda a: I(w[s["wcol_base"] + a]), lambda k: I(A["msubi"][k]), on_match, on_done)


def count_matches(walk, A, s):
    """Count of a variable product's merge walk: rnnz += matches, rnelem += pairs with a match."""
    tot = {"nnz": s["rnnz"], "elem": s["rnelem"]}

    def match(a, b):
        tot["nnz"] += 1

    def done(i, j):
        tot["elem"] += 1
    walk(A, s, match, done)
    return (tot["elem"], tot["nnz"])


def fill_matches(walk, A, s, term, ncols):
    """Fill of a variable product's merge walk: ptr[0], the term (native index, value) of each match,
    each pair (i, j) with a match closed at i*ncols + j."""
    A["ri32"][s["rptr_base"]] = 0
    st = {"tp": 0, "ep": 0}
    walk(A, s, lambda a, b: vput(A, s, st, *term(a, b)), lambda i, j: vclose(A, s, st, i * ncols + j))


def loop_477(A, s):
    return count_matches(walk_477, A, s)


def loop_478(A, s):
    fill_matches(walk_477, A, s, lambda x, k: (A["wi64"][s["nidxs_base"] + x], A["mcof"][k]), s["mcols"])


# --- Matrix times a variable
def walk_479(A, s, on_match, on_done):
    x = A["xi32"]
    grid_walk(x, s["xmptr_base"], s["mrows"], s["xptr_base"], s["ecols"], s["xperm_base"],
              lambda p: I(A["msubj"][p]), lambda q: I(x[s["xrow_base"] + q]), on_match, on_done)


def loop_479(A, s):
    x = A["xi32"]
    mb = s["xmptr_base"]
    msubi = A["msubi"]
    for r in range(s["mrows"] + 1):
        x[mb + r] = 0
    for k in range(len(msubi)):
        x[mb + I(msubi[k]) + 1] += 1
    for r in range(s["mrows"]):
        x[mb + r + 1] += x[mb + r]
    ecols = s["ecols"]
    cols = []
    for i in range(s["nelem"]):
        key = I(A["xi64"][s["xsp_base"] + i])
        if s["nd"] == 1:
            row, col = wrap32(key), 0
        else:
            row, col = tdiv(key, ecols), trem(key, ecols)
        x[s["xrow_base"] + i] = row
        x[s["xcol_base"] + i] = col
        cols.append(col)
    if s["nd"] < 2:
        x[s["xptr_base"]] = 0
        x[s["xptr_base"] + 1] = s["nelem"]
        for i in range(s["nelem"]):
            x[s["xperm_base"] + i] = i
    else:
        csort(x, s["xptr_base"], s["xperm_base"], ecols, cols)
    return count_matches(walk_479, A, s)


def loop_480(A, s):
    msubi = A["msubi"]
    nr = len(runs(msubi, 0, s["mnnz"])) if s["mnnz"] > 0 else 0
    return (s["ecols"] * (s["rnelem"] + nr), s["mnnz"] * s["ecols"])


def loop_481(A, s):
    fill_matches(walk_479, A, s, lambda p, q: (A["xi64"][s["xsubj_base"] + q], A["mcof"][p]), s["ecols"])


def loop_482(A, s):
    A["ri32"][s["rptr_base"]] = 0
    st = {"tp": 0, "ep": 0}
    msubi, msubj = A["msubi"], A["msubj"]
    ecols = s["ecols"]
    for k0, k1 in runs(msubi, 0, s["mnnz"]):
        for k in range(ecols):
            for t in range(k0, k1):
                vput(A, s, st, A["xi64"][s["xsubj_base"] + I(msubj[t]) * ecols + k], A["mcof"][t])
            vclose(A, s, st, I(msubi[k0]) * ecols + k)
    return None


LOOPS = {int(k[5:]): v for k, v in dict(globals()).items() if k.startswith("loop_")}


VALS = [-2.0, -1.0, -0.0, 0.0, 0.5, 1.0, 3.0, 1e-3]


def clone(st):
    """An independent copy of a Stack, with views of the same step."""
    c = Stack.__new__(Stack)
    c.step, c.gap = st.step, st.gap
    c._i32, c._i64, c._f64 = st._i32.copy(), st._i64.copy(), st._f64.copy()
    c.i32, c.i64, c.f64 = c._i32[::c.step], c._i64[::c.step], c._f64[::c.step]
    c.top = dict(st.top)
    return c


class Buf:
    """A matrix array as a view (every `step`-th entry) into a sentinel-filled buffer."""

    def __init__(self, data, dtype, step, sent):
        data = np.asarray(data, dtype=dtype)
        self.step = step
        self.full = np.full(len(data) * step + step, sent, dtype=dtype)
        self.view = self.full[:len(data) * step:step]
        self.view[:] = data

    def clone(self):
        b = Buf.__new__(Buf)
        b.step, b.full = self.step, self.full.copy()
        b.view = b.full[:len(self.view) * self.step:self.step]
        return b


class Shared:
    """A matrix array too large to copy, such as a lazily mapped one of 2^31 + 2 entries with a few of them set:
    the call and its loop read the same array (both only read it), and `full` holds the entries that were set."""

    def __init__(self, array, entries):
        self.view, self.entries = array, list(entries)

    @property
    def full(self):
        return self.view[self.entries]

    def clone(self):
        return self


def _bits(a):
    return a.view(np.int32 if a.dtype == np.int32 else np.int64)


class Env:
    """The w-, x- and r-stacks of one scenario and the matrix arrays; `run` checks one call."""

    def __init__(self, px, rng, layout, size=6000):
        self.px = px
        self.st = {k: Stack(size, **layout) for k in "wxr"}
        self.mat = {}
        self.mstep = int(rng.integers(1, 3))

    def set_matrix(self, subi, subj, val, name="mval"):
        s = self.mstep
        self.mat = {"msubi": Buf(subi, np.int32, s, SENT_I32), "msubj": Buf(subj, np.int32, s, SENT_I32),
                    name: Buf(val, np.float64, s, SENT_F64)}

    def set_dense(self, values, name="mval"):
        self.mat = {name: Buf(values, np.float64, self.mstep, SENT_F64)}

    def set_shared(self, array, entries, name="mval"):
        """A dense matrix too large to copy (see Shared)."""
        self.mat = {name: Shared(array, entries)}

    @staticmethod
    def arrays(st, mat):
        A = {}
        for k, s in st.items():
            A[k + "i32"], A[k + "i64"], A[k + "f64"] = s.i32, s.i64, s.f64
        for k, b in mat.items():
            A[k] = b.view
        return A

    def run(self, n, s):
        """Calls _c_closure_<n> with the scalars s and the arrays of the env, runs its loop on copies,
        and asserts that the results and every buffer agree; returns the entry point's result."""
        cst = {k: clone(v) for k, v in self.st.items()}
        cmat = {k: b.clone() for k, b in self.mat.items()}
        A = self.arrays(self.st, self.mat)
        got = getattr(self.px, f"_c_closure_{n}")(*[s[a] if a in s else A.get(a) for a in ARGS[n]])
        want = LOOPS[n](self.arrays(cst, cmat), s)
        norm = lambda v: tuple(int(x) for x in v) if isinstance(v, tuple) else v
        bad = [] if norm(got) == norm(want) else [f"result {got} != {want}"]
        for k in "wxr":
            for kind in ("_i32", "_i64", "_f64"):
                a, b = _bits(getattr(self.st[k], kind)), _bits(getattr(cst[k], kind))
                idx = np.flatnonzero(a != b)[:8]
                if len(idx):
                    bad.append(f"{k}{kind[1:]} differs at {idx}: {a[idx]} (want {b[idx]})")
        bad += [f"{k} changed" for k in self.mat if not np.array_equal(self.mat[k].full, cmat[k].full)]
        assert not bad, f"_c_closure_{n} {s}: " + "; ".join(bad)
        return got


def random_triplets(rng, rows, cols):
    """(msubi, msubj, values) of a random row-major triplet matrix, zeros and -0.0 among the values."""
    density = rng.choice([0.0, 0.2, 0.5, 0.9])
    subi, subj, val = [], [], []
    for i in range(rows):
        for j in range(cols):
            if rng.random() < density:
                subi.append(i)
                subj.append(j)
                val.append(float(rng.choice(VALS)))
    return subi, subj, val


def random_values(rng, n):
    return [float(rng.choice(VALS)) for _ in range(n)]


def random_operand(rng, shape, sparse, code):
    """A random record with native indexes beyond 32 bits and, with code, some terms without atoms."""
    rec = random_record(rng, shape, sparse=sparse, density=float(rng.choice([0.0, 0.3, 0.7, 1.0])),
                        code=code, nvars=1 << 40)
    for e in rec.elems:
        for t in e:
            if code and rng.random() < 0.25:
                t.code = []
            if rng.random() < 0.2:
                t.nidx = int(rng.integers(-(1 << 40), 1 << 40))
    return rec


def operand_scalars(p):
    return dict(ptr_base=p.ptr_base, sp_base=p.sp_base, nidxs_base=p.nidxs_base, cof_base=p.cof_base,
                codeptr_base=p.codeptr_base, code_base=p.code_base, cconst_base=p.cconst_base,
                nelem=p.nelem, nnz=p.nnz, ncodeatom=p.ncodeatom, hassp=p.hassp, nd=p.nd)


def result_bases(env, nelem, nnz, natoms):
    """Room for a result of at most nelem elements, nnz terms and natoms atoms (3 spare slots each)."""
    r = env.st["r"]
    return dict(rshape_base=r.alloc("i32", 2), rptr_base=r.alloc("i32", nelem + 5),
                rsp_base=r.alloc("i64", nelem + 3), rnidxs_base=r.alloc("i64", nnz + 3),
                rcof_base=r.alloc("f64", nnz + 3), rcodeptr_base=r.alloc("i32", nnz + 5),
                rcode_base=r.alloc("i32", natoms + 5), rcconst_base=r.alloc("f64", natoms + 5))


def positions(rng):
    """Running fill positions: a fresh result or one already holding a few elements, terms and atoms."""
    if rng.random() < 0.5:
        return dict(code_pos=0, term_pos=0, elem_pos=0)
    return {k: int(rng.integers(0, 3)) for k in ("code_pos", "term_pos", "elem_pos")}


def totals(rng):
    """Running count totals, sometimes those of a result already counted in part."""
    return {k: int(rng.integers(0, 5)) for k in ("rncodeatom", "rnelem", "rnnz")}


def size(rng, hi=4):
    return int(rng.integers(0, hi + 1))


def put_variable(rng, stack, shape, sparse):
    """A variable's sp (all positions when dense) and native indexes on a stack: (sp, sp base, nidxs base)."""
    n = int(np.prod(shape))
    density = float(rng.choice([0.0, 0.3, 0.7, 1.0])) if sparse else 1.0
    sp = [i for i in range(n) if rng.random() < density]
    spb, nb = stack.alloc("i64", len(sp)), stack.alloc("i64", len(sp))
    stack.i64[spb:spb + len(sp)] = sp
    stack.i64[nb:nb + len(sp)] = [int(rng.integers(-(1 << 40), 1 << 40)) for _ in sp]
    return sp, spb, nb


# ---------------------------------------------------------------------------
# Scenarios: random operands through the caller's sequence of one family.
# ---------------------------------------------------------------------------

def matrix_times_scalar(rng, env):
    code = rng.random() < 0.5
    p = env.st["w"].put(random_operand(rng, (1,), False, code))
    mcols = size(rng)
    env.set_matrix(*random_triplets(rng, size(rng), mcols))
    mnnz = len(env.mat["msubi"].view)
    if rng.random() < 0.2 and mnnz:
        mnnz -= 1  # a matrix shorter than its arrays
    s = dict(operand_scalars(p), mcols=mcols, mnnz=mnnz, **positions(rng))
    s.update(result_bases(env, mnnz, mnnz * p.nnz + 3, mnnz * (p.ncodeatom + 2 * p.nnz) + 3))
    env.run(451, s)


def diagonal_record_matrix(rng, env):
    code, sparse = rng.random() < 0.5, rng.random() < 0.5
    erows, ecols = size(rng), size(rng)
    p = env.st["w"].put(random_operand(rng, (erows, ecols), sparse, code))
    # A dense E must hold every (column of M, row of M).
    mcols = size(rng) if sparse else int(rng.integers(0, erows + 1))
    env.set_matrix(*random_triplets(rng, ecols, mcols))
    mnnz = len(env.mat["msubi"].view)
    x = env.st["x"]
    order = dict(xptr_base=x.alloc("i32", mcols + 1), xperm_base=x.alloc("i32", mnnz))
    env.run(437, dict(mcols=mcols, mnnz=mnnz, **order))
    s = dict(operand_scalars(p), **order, ecols=ecols, mnnz=mnnz, ndiag=int(rng.integers(0, max(erows, mcols) + 2)))
    rnc, rne, rnn = env.run(438, dict(s, **totals(rng)))
    s.update(positions(rng), **result_bases(env, rne, rnn + 3, rnc + 3))
    env.run(439, s)


def diagonal_matrix_record(rng, env):
    code, sparse = rng.random() < 0.5, rng.random() < 0.5
    erows, ecols = size(rng), size(rng)
    p = env.st["w"].put(random_operand(rng, (erows, ecols), sparse, code))
    # A dense E must hold every (column of M, row of M); a sparse one need not.
    env.set_matrix(*(random_triplets(rng, size(rng, 5), size(rng, 5)) if sparse
                     else random_triplets(rng, ecols, erows)))
    n = len(env.mat["msubi"].view)
    s = dict(operand_scalars(p), ecols=ecols)
    if not sparse:
        env.run(441, dict(s, mpos=int(rng.integers(0, n + 2)), **totals(rng)))
        _, rnc, rne, rnn = env.run(441, dict(s, mpos=0, rncodeatom=0, rnelem=0, rnnz=0))
        s.update(result_bases(env, rne, rnn, rnc), ndiag=size(rng))
        # An atom total of 0 turns the atoms off; codeptr[0] is still written for E with code.
        s["rncodeatom"] = 0 if code and rng.random() < 0.2 else rnc
        env.run(442, s)
    else:
        x = env.st["x"]
        s.update(xptr_base=x.alloc("i32", ecols + 1), xperm_base=x.alloc("i32", p.nelem))
        rnc, rne, rnn = env.run(443, dict(s, **totals(rng)))
        s.update(result_bases(env, rne + 3, rnn + 3, rnc + 3), **positions(rng))
        s.update(mpos=int(rng.integers(0, n + 1)) if rng.random() < 0.3 else 0,
                 epos=int(rng.integers(0, p.nelem + 1)) if rng.random() < 0.3 else 0)
        env.run(444, s)


def record_times_sparse_matrix(rng, env):
    code, sparse = rng.random() < 0.5, rng.random() < 0.5
    erows, ecols, mcols = size(rng), size(rng), size(rng)
    p = env.st["w"].put(random_operand(rng, (erows, ecols), sparse, code))
    env.set_matrix(*random_triplets(rng, ecols, mcols))
    mnnz = len(env.mat["msubi"].view)
    x = env.st["x"]
    order = dict(xptr_base=x.alloc("i32", mcols + 1), xperm_base=x.alloc("i32", mnnz), xclear_base=x.alloc("i32", 5))
    env.run(453, dict(mcols=mcols, mnnz=mnnz, nclear=int(rng.integers(-1, 4)), **order))
    s = dict(operand_scalars(p), **order, ecols=ecols, erows=erows, mcols=mcols, mnnz=mnnz, **positions(rng))
    if sparse:
        rnc, rne, rnn = env.run(454, dict(s, **totals(rng)))
        s.update(result_bases(env, rne + 3, rnn + 3, rnc + 3))
        s.update(epos=int(rng.integers(0, p.nelem + 1)) if rng.random() < 0.3 else 0)
        env.run(455, s)
    else:
        rnc, rnn = env.run(456, dict(s, **totals(rng)))
        s.update(result_bases(env, erows * mcols + 3, rnn + 3, rnc + 3), hascode=int(p.ncodeatom > 0))
        env.run(457, s)


def sparse_record_times_dense_matrix(rng, env):
    erows, ecols, mcols = size(rng), size(rng), size(rng)
    p = env.st["w"].put(random_operand(rng, (erows, ecols), True, rng.random() < 0.5))
    env.set_dense(random_values(rng, ecols * mcols))
    xptr = env.st["x"].alloc("i32", erows + 1)
    env.run(458, dict(nclear=erows, xclear_base=xptr))
    s = dict(operand_scalars(p), xptr_base=xptr, ecols=ecols, erows=erows, mcols=mcols, **positions(rng))
    s.update(result_bases(env, erows * mcols + 3, mcols * p.nnz + 3, mcols * (p.ncodeatom + 2 * p.nnz) + 3))
    env.run(459, s)


def matrix_times_record(rng, env):
    code, esparse, msparse = rng.random() < 0.5, rng.random() < 0.5, rng.random() < 0.6
    mrows, mcols, ecols = size(rng), size(rng), size(rng)
    if esparse:
        ecols = max(ecols, 1)
    p = env.st["w"].put(random_operand(rng, (mcols, ecols), esparse, code))
    if msparse:
        env.set_matrix(*random_triplets(rng, mrows, mcols))
    else:
        env.set_dense(random_values(rng, mrows * mcols))
    mnnz = len(env.mat["msubi"].view) if msparse else 0
    s = dict(operand_scalars(p), ecols=ecols, mrows=mrows, mcols=mcols, mnnz=mnnz,
             msparse=int(msparse) * int(rng.integers(1, 3)))
    # A dense M sets the totals; a sparse one adds to them (checked from a running total first).
    if esparse:
        x = env.st["x"]
        s.update(xptr_base=x.alloc("i32", ecols + 1), xperm_base=x.alloc("i32", p.nelem))
        env.run(463, s)
        env.run(464, dict(s, **totals(rng)))
        rnc, rne, rnn = env.run(464, dict(s, rncodeatom=0, rnelem=0, rnnz=0))
        s.update(result_bases(env, rne + 3, rnn + 3, rnc + 3), rncodeatom=rnc, **positions(rng))
        env.run(466 if msparse else 467, s)
    else:
        env.run(465, dict(s, **totals(rng)))
        if not msparse:
            return
        rnc, rne, rnn = env.run(465, dict(s, rncodeatom=0, rnelem=0, rnnz=0))
        s.update(result_bases(env, rne + 3, rnn + 3, rnc + 3), rncodeatom=rnc, **positions(rng))
        mpos = int(rng.integers(0, mnnz + 1)) if rng.random() < 0.5 else 0
        mend = mnnz if mpos == 0 else (int(rng.integers(mpos, mnnz + 1)) if rng.random() < 0.8 else mpos - 1)
        env.run(468, dict(s, mpos=mpos, mend=mend))


def dense_record_times_dense_matrix(rng, env):
    erows, ecols, mcols = size(rng), size(rng), size(rng)
    p = env.st["w"].put(random_operand(rng, (erows, ecols), False, rng.random() < 0.5))
    env.set_dense(random_values(rng, ecols * mcols))
    s = dict(operand_scalars(p), erows=erows, ecols=ecols, mcols=mcols, **positions(rng))
    s.update(result_bases(env, erows * mcols + 3, mcols * p.nnz + 3, mcols * (p.ncodeatom + 2 * p.nnz) + 3))
    env.run(460, s)


def variable_times_matrix(rng, env):
    w = env.st["w"]
    one = rng.random() < 0.3  # a one-dimensional X is one row: ecols is its length
    form = int(rng.integers(0, 3))  # sparse X and dense M, dense X and sparse M, both sparse
    erows, ecols, mcols = (1 if one else size(rng)), size(rng), size(rng)
    if form != 1:
        ecols = max(ecols, 1)
    shape = (ecols,) if one else (erows, ecols)
    sp, spb, nb = put_variable(rng, w, shape, form != 1)
    s = dict(nelem=len(sp), sp_base=spb, nidxs_base=nb, nd=len(shape), erows=erows, ecols=ecols, mcols=mcols,
             mcols2=mcols)
    if form == 0:
        env.set_dense(random_values(rng, ecols * mcols), "mcof")
        nruns = env.run(470, dict(s, nrowruns=int(rng.integers(0, 5))))
        env.run(471, dict(s, **result_bases(env, nruns * mcols, len(sp) * mcols, 0)))
        return
    env.set_matrix(*random_triplets(rng, ecols, mcols), "mcof")
    mnnz = len(env.mat["msubi"].view)
    s.update(mnnz=mnnz, wptr_base=w.alloc("i32", mcols + 1), wperm_base=w.alloc("i32", mnnz))
    env.run(472, s)
    if form == 1:
        ncols = env.run(473, dict(s, ncolruns=int(rng.integers(0, 3))))
        ncols = env.run(473, dict(s, ncolruns=0))
        env.run(474, dict(s, **result_bases(env, erows * ncols + 3, erows * mnnz + 3, 0), **positions(rng)))
        return
    env.mat["xshape"] = Buf(shape if len(shape) == 2 else (ecols, 77), np.int32, 1, SENT_I32)
    s.update(wrowptr_base=w.alloc("i32", erows + 1), wrow_base=w.alloc("i32", len(sp)),
             wcol_base=w.alloc("i32", len(sp)))
    env.run(475, s)
    env.run(476, s)
    env.run(477, dict(s, rnelem=size(rng), rnnz=size(rng)))
    rne, rnn = env.run(477, dict(s, rnelem=0, rnnz=0))
    env.run(478, dict(s, **result_bases(env, rne + 3, rnn + 3, 0)))


def matrix_times_variable(rng, env):
    x = env.st["x"]
    one = rng.random() < 0.3  # a one-dimensional X is one column: ecols = 1
    sparse = rng.random() < 0.5
    mrows, xrows, ecols = size(rng), size(rng), (1 if one else size(rng))
    if sparse:
        ecols = max(ecols, 1)
    shape = (xrows,) if one else (xrows, ecols)
    sp, spb, nb = put_variable(rng, x, shape, sparse)
    env.set_matrix(*random_triplets(rng, mrows, xrows), "mcof")
    s = dict(mrows=mrows, mnnz=len(env.mat["msubi"].view), nd=len(shape), nelem=len(sp), xsp_base=spb,
             xsubj_base=nb, ecols=ecols, rnelem=size(rng), rnnz=size(rng))
    if sparse:
        s.update(xmptr_base=x.alloc("i32", mrows + 1), xperm_base=x.alloc("i32", len(sp)),
                 xptr_base=x.alloc("i32", ecols + 1), xrow_base=x.alloc("i32", len(sp)),
                 xcol_base=x.alloc("i32", len(sp)))
        env.run(479, s)
        rne, rnn = env.run(479, dict(s, rnelem=0, rnnz=0))
        env.run(481, dict(s, **result_bases(env, rne + 3, rnn + 3, 0)))
    else:
        env.run(480, s)
        rne, rnn = env.run(480, dict(s, rnelem=0))
        env.run(482, dict(s, **result_bases(env, rne + 3, rnn + 3, 0)))


SCENARIOS = {f.__name__: f for f in (matrix_times_scalar, diagonal_record_matrix, diagonal_matrix_record,
                                     record_times_sparse_matrix, sparse_record_times_dense_matrix,
                                     matrix_times_record, dense_record_times_dense_matrix, variable_times_matrix,
                                     matrix_times_variable)}


def check(px, scenario, seed):
    """Runs one random instance of a scenario, on the stack layout the seed picks."""
    rng = np.random.default_rng([seed, len(scenario)])
    SCENARIOS[scenario](rng, Env(px, rng, STACK_LAYOUTS[seed % len(STACK_LAYOUTS)]))


# ---------------------------------------------------------------------------
# Keys past 2^31: fixed operands of large shape with a few elements (tiny
# arrays), each through its family's sequence of calls, every call beside its
# loop (the loops work in Python ints, so a key, row, column or position cut
# to 32 bits shows).  The large extent is one that the walks only compare
# (the inner dimension of a product, or rows that hold nothing), so their
# slot tables and loops stay small.  Each scenario returns a Wide, for the
# tests to compare with the product models of support.matrix_products and
# with values worked out by hand.
# ---------------------------------------------------------------------------

B31 = (1 << 31) - 1  # the largest int32 extent
C30 = (1 << 30) + 1  # an extent whose dense matrices pass 2^31 entries with two columns

# What a scenario returns: its operand (a record, or a variable's leaf record), the matrix as
# {(row, column): value} (the cells a lazily mapped dense matrix holds) and the result read back (shape ()).
Wide = namedtuple("Wide", "operand matrix result")


def linear_keys(cells, ncols):
    """Row-major linear indexes of (row, column) cells."""
    return [i * ncols + j for i, j in cells]


def put_keys(stack, sp, nidxs):
    """A variable's pattern (None when dense) and native indexes on a stack: (sp base, nidxs base)."""
    spb = 0
    if sp is not None:
        spb = stack.alloc("i64", len(sp))
        stack.i64[spb:spb + len(sp)] = sp
    nb = stack.alloc("i64", len(nidxs))
    stack.i64[nb:nb + len(nidxs)] = nidxs
    return spb, nb


def wide_values(n):
    """Distinct matrix values, -0.0 and 0.0 among them."""
    return [float(v) for v in ([1.5, -2.0, -0.0, 3.0, 0.25, 0.0, -1.0, 4.0] * (n // 8 + 1))[:n]]


def fresh_result(env, nelem, nnz, natoms):
    """Room for a fresh result (result_bases) with ptr[0] and codeptr[0] set to 0, as a caller does."""
    s = result_bases(env, nelem, nnz, natoms)
    env.st["r"].i32[s["rptr_base"]] = 0
    env.st["r"].i32[s["rcodeptr_base"]] = 0
    return s


def read_result(env, s, counts, sparse=True):
    """The result record a fill wrote at the bases in s, for (ncodeatom, nelem, nnz) counts."""
    natoms, nelem, nnz = counts
    p = Placed(shape_base=s["rshape_base"], ptr_base=s["rptr_base"], sp_base=s["rsp_base"],
               nidxs_base=s["rnidxs_base"], cof_base=s["rcof_base"], codeptr_base=s["rcodeptr_base"],
               code_base=s["rcode_base"], cconst_base=s["rcconst_base"], nd=0, nelem=nelem, nnz=nnz,
               ncodeatom=natoms, hassp=int(sparse))
    return env.st["r"].get(p)


def shared_dense(rows, cols, cells):
    """A lazily mapped dense rows x cols matrix with values at the given (row, column) cells: (array, {cell: value}).
    The values are distinct and not zero, so a cell read from any other position shows."""
    a = lazy_zeros(rows * cols, np.float64)
    vals = {cell: (-1) ** k * (k + 1) / 2 for k, cell in enumerate(cells)}
    for (i, j), v in vals.items():
        a[i * cols + j] = v
    return a, vals


def wide_matrix_times_scalar(env, code):
    # Entries (0, B31-1), (1, 0), (1, 1), (B31-1, B31-1) of a B31 x B31 matrix: linear indexes on both sides of
    # 2^31 and up to 2^62.
    e = keyed_record((), None, code)
    p = env.st["w"].put(e)
    cells = [(0, B31 - 1), (1, 0), (1, 1), (B31 - 1, B31 - 1)]
    env.set_matrix([i for i, _ in cells], [j for _, j in cells], wide_values(4))
    s = dict(operand_scalars(p), mcols=B31, mnnz=4, code_pos=0, term_pos=0)
    counts = (4 * (p.ncodeatom + 2 * p.nnz) if code else 0, 4, 4 * p.nnz)
    s.update(fresh_result(env, 4, counts[2], counts[0]))
    env.run(451, s)
    return Wide(e, dict(zip(cells, wide_values(4))), read_result(env, s, counts))


def wide_diagonal_record_matrix(env, code):
    # diag(E*M), E 3 x B31 and M B31 x 3: row k of E meets column k of M at columns g far past 2^31 in E's keys.
    ecells = [(0, 5), (1, 7), (1, B31 - 2), (2, 0), (2, B31 - 1)]
    e = keyed_record((3, B31), linear_keys(ecells, B31), code)
    p = env.st["w"].put(e)
    mcells = [(0, 2), (5, 0), (7, 0), (B31 - 2, 1), (B31 - 1, 2)]
    env.set_matrix([i for i, _ in mcells], [j for _, j in mcells], wide_values(5))
    x = env.st["x"]
    order = dict(xptr_base=x.alloc("i32", 4), xperm_base=x.alloc("i32", 5))
    env.run(437, dict(mcols=3, mnnz=5, **order))
    s = dict(operand_scalars(p), **order, ecols=B31, mnnz=5, ndiag=3)
    counts = env.run(438, dict(s, rncodeatom=0, rnelem=0, rnnz=0))
    s.update(code_pos=0, elem_pos=0, term_pos=0, **fresh_result(env, counts[1], counts[2], counts[0]))
    env.run(439, s)
    return Wide(e, dict(zip(mcells, wide_values(5))), read_result(env, s, counts))


def wide_diagonal_matrix_record(env, code):
    # diag(M*E), M 3 x B31 and E B31 x 3: E's keys g*3 + h run past 2^32, its column sort has 4 slots.
    ecells = [(0, 2), (5, 0), (7, 1), (B31 - 3, 1), (B31 - 1, 0), (B31 - 1, 2)]
    e = keyed_record((B31, 3), linear_keys(ecells, 3), code)
    p = env.st["w"].put(e)
    mcells = [(0, 5), (0, B31 - 1), (1, B31 - 3), (2, 0), (2, 7)]
    env.set_matrix([i for i, _ in mcells], [j for _, j in mcells], wide_values(5))
    x = env.st["x"]
    s = dict(operand_scalars(p), ecols=3, xptr_base=x.alloc("i32", 4), xperm_base=x.alloc("i32", len(ecells)))
    counts = env.run(443, dict(s, rncodeatom=0, rnelem=0, rnnz=0))
    s.update(code_pos=0, elem_pos=0, term_pos=0, mpos=0, epos=0, **fresh_result(env, counts[1], counts[2], counts[0]))
    env.run(444, s)
    return Wide(e, dict(zip(mcells, wide_values(5))), read_result(env, s, counts))


# E*M with a triplet M: (E's shape, E's cells, M's shape, M's cells).
RECORD_TIMES_SPARSE = {
    # the inner extent B31: E's keys r*B31 + g reach 6.4e9
    "inner": ((3, B31), [(0, 5), (0, B31 - 1), (1, 7), (2, 0), (2, B31 - 2)],
              (B31, 3), [(0, 1), (5, 0), (5, 2), (7, 1), (B31 - 2, 2), (B31 - 1, 0)]),
    # 2^30 rows: E's keys and the result's r*4 + c both reach 2^32 - 1
    "rows": ((1 << 30, 4), [(0, 1), (1 << 29, 3), ((1 << 30) - 1, 0), ((1 << 30) - 1, 3)],
             (4, 4), [(0, 0), (1, 2), (3, 1), (3, 3)]),
}


def wide_record_times_sparse_matrix(env, code, case):
    (erows, ecols), ecells, (_, mcols), mcells = RECORD_TIMES_SPARSE[case]
    e = keyed_record((erows, ecols), linear_keys(ecells, ecols), code)
    p = env.st["w"].put(e)
    mnnz = len(mcells)
    env.set_matrix([i for i, _ in mcells], [j for _, j in mcells], wide_values(mnnz))
    x = env.st["x"]
    order = dict(xptr_base=x.alloc("i32", mcols + 1), xperm_base=x.alloc("i32", mnnz), xclear_base=x.alloc("i32", 1))
    env.run(453, dict(mcols=mcols, mnnz=mnnz, nclear=-1, **order))
    s = dict(operand_scalars(p), **order, ecols=ecols, erows=erows, mcols=mcols, mnnz=mnnz)
    counts = env.run(454, dict(s, rncodeatom=0, rnelem=0, rnnz=0))
    s.update(code_pos=0, elem_pos=0, term_pos=0, epos=0, **fresh_result(env, counts[1], counts[2], counts[0]))
    env.run(455, s)
    return Wide(e, dict(zip(mcells, wide_values(mnnz))), read_result(env, s, counts))


def wide_sparse_record_times_dense_matrix(env, code):
    # E 3 x C30 times a dense C30 x 2 M: E's keys pass 2^31 and M's entries g*2 + c pass 2^31 for g = 2^30.
    ecells = [(0, 3), (0, 1 << 30), (2, 1), (2, 1 << 30)]
    e = keyed_record((3, C30), linear_keys(ecells, C30), code)
    p = env.st["w"].put(e)
    mval, vals = shared_dense(C30, 2, [(g, c) for g in (1, 3, 1 << 30) for c in (0, 1)])
    env.set_shared(mval, [g * 2 + c for g, c in vals])
    xptr = env.st["x"].alloc("i32", 4)
    env.run(458, dict(nclear=3, xclear_base=xptr))
    s = dict(operand_scalars(p), xptr_base=xptr, ecols=C30, erows=3, mcols=2, code_pos=0, elem_pos=0, term_pos=0)
    counts = (2 * (p.ncodeatom + 2 * p.nnz) if code else 0, 6, 2 * p.nnz)
    s.update(fresh_result(env, 6, counts[2], counts[0]))
    env.run(459, s)
    return Wide(e, vals, read_result(env, s, counts, sparse=False))


def wide_sparse_matrix_times_sparse_record(env, code):
    # M (2^30 - 1) x B31 times E B31 x 2: E's keys g*2 + j reach 2^32 - 3, the result's i*2 + j come within 3 of
    # 2^31 (the result has fewer than 2^31 elements, as its int32 linear indexes need).
    mcells = [(0, 5), (0, B31 - 1), ((1 << 30) - 2, 0), ((1 << 30) - 2, 7)]
    ecells = [(0, 1), (5, 0), (5, 1), (7, 0), (B31 - 1, 1)]
    e = keyed_record((B31, 2), linear_keys(ecells, 2), code)
    p = env.st["w"].put(e)
    env.set_matrix([i for i, _ in mcells], [j for _, j in mcells], wide_values(4))
    x = env.st["x"]
    s = dict(operand_scalars(p), ecols=2, mrows=(1 << 30) - 1, mcols=B31, mnnz=4, msparse=1,
             xptr_base=x.alloc("i32", 3), xperm_base=x.alloc("i32", len(ecells)))
    env.run(463, s)
    counts = env.run(464, dict(s, rncodeatom=0, rnelem=0, rnnz=0))
    s.update(rncodeatom=counts[0], **fresh_result(env, counts[1], counts[2], counts[0]))
    env.run(466, s)
    return Wide(e, dict(zip(mcells, wide_values(4))), read_result(env, s, counts))


def wide_dense_matrix_times_sparse_record(env, code):
    # A dense 2 x (2^30 + 2) M times E (2^30 + 2) x 2: E's keys and M's entries i*mcols + r pass 2^31.
    mcols = (1 << 30) + 2
    ecells = [(0, 1), (5, 0), (mcols - 1, 0), (mcols - 1, 1)]
    e = keyed_record((mcols, 2), linear_keys(ecells, 2), code)
    p = env.st["w"].put(e)
    mval, vals = shared_dense(2, mcols, [(i, r) for i in (0, 1) for r in (0, 5, mcols - 1)])
    env.set_shared(mval, [i * mcols + r for i, r in vals])
    x = env.st["x"]
    s = dict(operand_scalars(p), ecols=2, mrows=2, mcols=mcols, mnnz=0, msparse=0, msubi=None, msubj=None,
             xptr_base=x.alloc("i32", 3), xperm_base=x.alloc("i32", len(ecells)))
    env.run(463, s)
    counts = env.run(464, dict(s, rncodeatom=0, rnelem=0, rnnz=0))
    s.update(rncodeatom=counts[0], code_pos=0, elem_pos=0, term_pos=0,
             **fresh_result(env, counts[1], counts[2], counts[0]))
    env.run(467, s)
    return Wide(e, vals, read_result(env, s, counts, sparse=False))


def wide_sparse_matrix_times_dense_record(env, code, ecols, rows):
    # M's rows far down: the result's int32 linear indexes msubi*ecols + j at the top of their range.
    mrows = rows[-1] + 1
    e = keyed_record((1, ecols), None, code)
    p = env.st["w"].put(e)
    env.set_matrix(list(rows), [0] * len(rows), wide_values(len(rows)))
    s = dict(operand_scalars(p), ecols=ecols, mrows=mrows, mnnz=len(rows), msparse=1)
    counts = env.run(465, dict(s, rncodeatom=0, rnelem=0, rnnz=0))
    s.update(rncodeatom=counts[0], code_pos=0, elem_pos=0, term_pos=0, mpos=0, mend=len(rows),
             **fresh_result(env, counts[1], counts[2], counts[0]))
    env.run(468, s)
    return Wide(e, {(r, 0): v for r, v in zip(rows, wide_values(len(rows)))}, read_result(env, s, counts))


def leaf_record(shape, sp, nidxs):
    """A variable's leaf record: one term (native index, 1.0) per element."""
    return Record(tuple(shape), [[Term(int(v), 1.0)] for v in nidxs], None if sp is None else list(sp))


def put_leaf(stack, x):
    """A variable's pattern (sparse) and native indexes on a stack: (sp base, nidxs base)."""
    return put_keys(stack, x.sp, [e[0].nidx for e in x.elems])


def wide_sparse_variable_times_dense_matrix(env, case):
    # "rows": X 2^30 x 8 times M 8 x 256, the result's keys r*256 + c reach 2^38; "inner": X 3 x C30 times a
    # lazily mapped C30 x 2 M, whose entries g*2 + c pass 2^31.
    if case == "rows":
        shape, xcells, mcols = (1 << 30, 8), [(0, 5), (1 << 28, 3), (1 << 28, 6), ((1 << 30) - 1, 7)], 256
        values = wide_values(8 * mcols)
        env.set_dense(values, "mcof")
        mvals = {(g, c): values[g * mcols + c] for g in range(8) for c in range(mcols)}
    else:
        shape, xcells, mcols = (3, C30), [(0, 3), (0, 1 << 30), (2, 1), (2, 1 << 30)], 2
        mcof, mvals = shared_dense(C30, 2, [(g, c) for g in (1, 3, 1 << 30) for c in (0, 1)])
        env.set_shared(mcof, [g * 2 + c for g, c in mvals], "mcof")
    x = leaf_record(shape, linear_keys(xcells, shape[1]), WIDE_NIDXS[:len(xcells)])
    spb, nb = put_leaf(env.st["w"], x)
    s = dict(nelem=x.nelem, sp_base=spb, nidxs_base=nb, nd=2, ecols=shape[1], mcols=mcols)
    nruns = env.run(470, dict(s, nrowruns=0))
    counts = (0, nruns * mcols, x.nelem * mcols)
    s.update(fresh_result(env, counts[1], counts[2], 0))
    env.run(471, s)
    return Wide(x, mvals, read_result(env, s, counts))


def wide_variable_times_sparse_matrix(env, case):
    # "inner": X 3 x B31 (keys to 6.4e9) times M B31 x 3, both sparse; "one_row": a one-dimensional X of B31
    # elements, whose keys are its columns.
    if case == "inner":
        shape, sp, xshape = (3, B31), linear_keys([(0, 5), (0, B31 - 1), (1, 7), (2, 0), (2, B31 - 2)], B31), (3, B31)
        mcells, mcols = [(0, 1), (5, 0), (5, 2), (7, 1), (B31 - 2, 2), (B31 - 1, 0)], 3
    else:
        shape, sp, xshape = (B31,), [3, B31 - 1], (B31, 77)
        mcells, mcols = [(3, 0), (B31 - 1, 1)], 2
    erows, ecols = (1, B31) if len(shape) == 1 else shape
    x = leaf_record(shape, sp, WIDE_NIDXS[:len(sp)])
    w = env.st["w"]
    spb, nb = put_leaf(w, x)
    env.set_matrix([i for i, _ in mcells], [j for _, j in mcells], wide_values(len(mcells)), "mcof")
    env.mat["xshape"] = Buf(xshape, np.int32, 1, SENT_I32)
    s = dict(nelem=len(sp), sp_base=spb, nidxs_base=nb, nd=len(shape), erows=erows, ecols=ecols, mcols=mcols,
             mcols2=mcols, mnnz=len(mcells), wptr_base=w.alloc("i32", mcols + 1),
             wperm_base=w.alloc("i32", len(mcells)), wrowptr_base=w.alloc("i32", erows + 1),
             wrow_base=w.alloc("i32", len(sp)), wcol_base=w.alloc("i32", len(sp)))
    for n in (472, 475, 476):
        env.run(n, s)
    rne, rnn = env.run(477, dict(s, rnelem=0, rnnz=0))
    s.update(fresh_result(env, rne, rnn, 0))
    env.run(478, s)
    return Wide(x, dict(zip(mcells, wide_values(len(mcells)))), read_result(env, s, (0, rne, rnn)))


def wide_dense_variable_times_sparse_matrix(env):
    # A dense X of 2^14 + 1 rows times M 2 x 2^17: the result's keys i*2^17 + c pass 2^31 from row 2^14 on.
    erows, mcols = (1 << 14) + 1, 1 << 17
    x = leaf_record((erows, 2), None, [WIDE_NIDXS[k % len(WIDE_NIDXS)] + k for k in range(2 * erows)])
    w = env.st["w"]
    _, nb = put_leaf(w, x)
    mcells = [(0, mcols - 1), (1, 5), (1, mcols - 1)]
    env.set_matrix([i for i, _ in mcells], [j for _, j in mcells], wide_values(3), "mcof")
    s = dict(nidxs_base=nb, erows=erows, ecols=2, mcols=mcols, mcols2=mcols, mnnz=3,
             wptr_base=w.alloc("i32", mcols + 1), wperm_base=w.alloc("i32", 3))
    env.run(472, s)
    ncols = env.run(473, dict(s, ncolruns=0))
    counts = (0, erows * ncols, erows * 3)
    s.update(elem_pos=0, term_pos=0, **fresh_result(env, counts[1], counts[2], 0))
    env.run(474, s)
    return Wide(x, dict(zip(mcells, wide_values(3))), read_result(env, s, counts))


def wide_matrix_times_sparse_variable(env, case):
    # "inner": M 3 x B31 times X B31 x 3 (keys to 6.4e9) on the x-stack; "one_column": a one-dimensional X of
    # B31 elements, whose keys are its rows.
    if case == "inner":
        shape, sp = (B31, 3), linear_keys([(0, 1), (5, 0), (5, 2), (7, 1), (B31 - 2, 2), (B31 - 1, 0)], 3)
        mcells = [(0, 5), (0, B31 - 1), (1, 7), (2, 0), (2, B31 - 2)]
    else:
        shape, sp, mcells = (B31,), [3, B31 - 1], [(0, 3), (1, B31 - 1)]
    ecols = shape[1] if len(shape) == 2 else 1
    x = leaf_record(shape, sp, WIDE_NIDXS[:len(sp)])
    xs = env.st["x"]
    spb, nb = put_leaf(xs, x)
    env.set_matrix([i for i, _ in mcells], [j for _, j in mcells], wide_values(len(mcells)), "mcof")
    mrows = mcells[-1][0] + 1
    s = dict(mrows=mrows, nd=len(shape), nelem=len(sp), xsp_base=spb, xsubj_base=nb, ecols=ecols,
             xmptr_base=xs.alloc("i32", mrows + 1), xperm_base=xs.alloc("i32", len(sp)),
             xptr_base=xs.alloc("i32", ecols + 1), xrow_base=xs.alloc("i32", len(sp)),
             xcol_base=xs.alloc("i32", len(sp)))
    rne, rnn = env.run(479, dict(s, rnelem=0, rnnz=0))
    s.update(fresh_result(env, rne, rnn, 0))
    env.run(481, s)
    return Wide(x, dict(zip(mcells, wide_values(len(mcells)))), read_result(env, s, (0, rne, rnn)))


def wide_matrix_times_dense_variable(env, ecols, rows):
    # M's rows far down: the result's int32 linear indexes msubi*ecols + k at the top of their range.
    x = leaf_record((1, ecols), None, WIDE_NIDXS[:ecols])
    xs = env.st["x"]
    _, nb = put_leaf(xs, x)
    env.set_matrix(list(rows), [0] * len(rows), wide_values(len(rows)), "mcof")
    s = dict(mnnz=len(rows), xsubj_base=nb, ecols=ecols)
    rne, rnn = env.run(480, dict(s, rnelem=0, rnnz=0))
    s.update(fresh_result(env, rne, rnn, 0))
    env.run(482, s)
    return Wide(x, {(r, 0): v for r, v in zip(rows, wide_values(len(rows)))}, read_result(env, s, (0, rne, rnn)))


def check_wide(px, scenario, layout, *args, size=6000):
    """Runs one scenario of keys past 2^31 on a stack layout (matrix arrays strided as the layout's step says):
    what the scenario returns."""
    env = Env(px, np.random.default_rng(0), layout, size=size)
    env.mstep = layout["step"]
    return scenario(env, *args)
