// Term sorting and duplicate merging: per-element argsorts of the terms by
// native index, the count and fill passes that merge equal indexes, the
// tests of a record's form and the whole-record copy.
#include "module/entry.hpp"
#include "records/param_products.hpp"

namespace pendrix {
namespace {

// Term keys: the native indexes.
using pprod::Keys;

// Largest term count of any element, seeded by the caller.
int32_t largest_term_count(Array<const int32_t> wi32, int32_t ptr_base, int32_t nelem, int32_t acc) {
    for (int32_t e = 0; e < nelem; ++e) {
        const int32_t d = wrap_sub(wi32.at(ptr_base, int64_t(e) + 1), wi32.at(ptr_base, e));
        if (d > acc) acc = d;
    }
    return acc;
}

// One merge pass of width w over local positions 0..n-1: runs [2wq, 2wq+w)
// and [2wq+w, min(2wq+2w, n)) merge into the same positions of `dst`; the
// right head is taken only when its key is strictly smaller, so the sort is
// stable.  `key(v)` is the key of value v.
template <class Src, class Dst, class Key>
void merge_pass(Src src, Dst dst, int64_t lo, int64_t n, int64_t w, Key key) {
    int64_t q0 = 0;
    for (; q0 + w < n; q0 += 2 * w) {
        int64_t a = q0, b = q0 + w;
        const int64_t amid = q0 + w, bend = q0 + 2 * w < n ? q0 + 2 * w : n;
        int64_t o = q0;
        while (a < amid && b < bend) {
            if (key(src(lo + b)) < key(src(lo + a))) dst(lo + o++) = src(lo + b++);
            else dst(lo + o++) = src(lo + a++);
        }
        while (a < amid) dst(lo + o++) = src(lo + a++);
        while (b < bend) dst(lo + o++) = src(lo + b++);
    }
    // A lone last run (or the whole range) is copied unchanged.
    for (int64_t k = q0; k < n; ++k) dst(lo + k) = src(lo + k);
}

// Per-element argsort on the x-stack: perm[b..c-1] become b..c-1 ordered by
// ascending key, ties by term number.  Narrow key ranges sort by counting,
// wide ones by a bottom-up merge sort in the scratch area.
void sort_terms_x(Array<const int32_t> wi32, Array<const int64_t> wi64, Array<int32_t> xi32, int32_t nelem,
                  int32_t ptr_base, int32_t nidxs_base, int32_t xperm_base, int32_t xscr_base) {
    const Keys key{wi64, nidxs_base};
    auto perm = [&](int64_t k) -> int32_t& { return xi32.at(xperm_base, k); };
    auto scr = [&](int64_t k) -> int32_t& { return xi32.at(xscr_base, k); };
    for (int32_t e = 0; e < nelem; ++e) {
        const int32_t b = wi32.at(ptr_base, e), c = wi32.at(ptr_base, int64_t(e) + 1);
        const int32_t n = wrap_sub(c, b);
        if (n <= 0) continue;
        if (n == 1) {
            perm(b) = b;
            continue;
        }
        if (n == 2) {
            const bool swap = key(int64_t(b) + 1) < key(b);
            perm(b) = swap ? wrap_add(b, int32_t(1)) : b;
            perm(int64_t(b) + 1) = swap ? b : wrap_add(b, int32_t(1));
            continue;
        }
        int64_t lo = key(b), hi = lo;
        for (int32_t t = b + 1; t < c; ++t) {
            const int64_t k = key(t);
            if (k < lo) lo = k;
            if (k > hi) hi = k;
        }
        // hi - lo taken as unsigned is the exact distance even where it
        // would not fit a signed value.
        const uint64_t range = uint64_t(hi) - uint64_t(lo);
        if (range < uint64_t(n)) {
            // Counting sort: scr[j] ends up counting the keys below lo + j.
            for (int64_t j = 0; j <= int64_t(range) + 1; ++j) scr(j) = 0;
            for (int32_t t = b; t < c; ++t) {
                int32_t& s = scr(key(t) - lo + 1);
                s = wrap_add(s, int32_t(1));
            }
            for (int64_t j = 0; j <= int64_t(range); ++j) scr(j + 1) = wrap_add(scr(j + 1), scr(j));
            for (int32_t t = b; t < c; ++t) {
                int32_t& s = scr(key(t) - lo);
                perm(int64_t(b) + s) = t;
                s = wrap_add(s, int32_t(1));
            }
            continue;
        }
        // Merge sort of local positions; passes alternate between scratch
        // areas A = scr[0..n) and B = scr[n..2n).
        for (int32_t k = 0; k < n; ++k) scr(k) = k;
        auto local_key = [&](int32_t v) { return key(int64_t(b) + v); };
        auto area_a = [&](int64_t k) -> int32_t& { return scr(k); };
        auto area_b = [&](int64_t k) -> int32_t& { return scr(int64_t(n) + k); };
        bool in_a = true;
        for (int64_t w = 1; w < n; w *= 2) {
            if (in_a) merge_pass(area_a, area_b, 0, n, w, local_key);
            else merge_pass(area_b, area_a, 0, n, w, local_key);
            in_a = !in_a;
        }
        for (int32_t k = 0; k < n; ++k) perm(int64_t(b) + k) = wrap_add(b, in_a ? area_a(k) : area_b(k));
    }
}

// Argsort on the w-stack: the identity over all terms, then a bottom-up
// merge sort of each element's term numbers, alternating between perm and
// the second area (both indexed by term number).
void sort_terms_w(Array<int32_t> wi32, Array<const int64_t> wi64, int32_t nelem, int32_t nnz,
                  int32_t ptr_base, int32_t nidxs_base, int32_t perm_base, int32_t perm2_base) {
    const Keys key{wi64, nidxs_base};
    auto perm = [&](int64_t k) -> int32_t& { return wi32.at(perm_base, k); };
    auto tmp = [&](int64_t k) -> int32_t& { return wi32.at(perm2_base, k); };
    auto term_key = [&](int32_t v) { return key(v); };
    for (int32_t k = 0; k < nnz; ++k) perm(k) = k;
    for (int32_t e = 0; e < nelem; ++e) {
        const int32_t b = wi32.at(ptr_base, e), c = wi32.at(ptr_base, int64_t(e) + 1);
        const int64_t n = int64_t(c) - b;
        if (n < 2) continue;
        bool in_perm = true;
        // Widths 1, 2, 4, ... while not above n: with n a power of two the
        // last pass only copies.
        for (int64_t w = 1; w <= n; w *= 2) {
            if (in_perm) merge_pass(perm, tmp, b, n, w, term_key);
            else merge_pass(tmp, perm, b, n, w, term_key);
            in_perm = !in_perm;
        }
        // The last pass wrote tmp when in_perm is false; copy the element back.
        for (int64_t k = 0; k < n; ++k) {
            const int32_t v = in_perm ? perm(b + k) : tmp(b + k);
            perm(b + k) = v;
        }
    }
}

// Strictly increasing native indexes within every element.
int32_t sorted_test(Array<const int32_t> wi32, Array<const int64_t> wi64, int32_t nelem, int32_t ptr_base,
                    int32_t nidxs_base, int32_t flag) {
    const Keys key{wi64, nidxs_base};
    for (int32_t e = 0; e < nelem && flag != 0; ++e) {
        const int32_t b = wi32.at(ptr_base, e), c = wi32.at(ptr_base, int64_t(e) + 1);
        for (int64_t k = b; k + 1 < c; ++k)
            if (!(key(k) < key(k + 1))) return 0;
    }
    return flag;
}

// Coefficient test.  Without code every cof must be non-zero.  With code
// the flag falls exactly at a term with cof 0.0 whose program is the single
// atom (op_const, c) with c non-zero; any other term leaves it standing.
int32_t coefficient_test(Array<const int32_t> wi32, Array<const double> wf64, int32_t nnz, int32_t ncodeatom,
                         int32_t cof_base, int32_t codeptr_base, int32_t code_base, int32_t cconst_base,
                         int32_t flag) {
    if (flag == 0) return 0;
    for (int32_t t = 0; t < nnz; ++t) {
        const double cof = wf64.at(cof_base, t);
        if (ncodeatom < 1) {
            if (cof == 0.0) return 0;
            continue;
        }
        if (!(cof == 0.0)) continue;
        const int32_t u0 = wi32.at(codeptr_base, t), u1 = wi32.at(codeptr_base, int64_t(t) + 1);
        if (int64_t(u1) - u0 == 1 && wi32.at(code_base, u0) == op_const &&
            wf64.at(cconst_base, u0) != 0.0)
            return 0;
    }
    return flag;
}

struct RecordCounts {
    int32_t nd, nelem, nnz, ncodeatom, hassp;
};

// Whole-record copy, segment by segment in a fixed order and each segment
// in ascending order, values unchanged.
void copy_record(Array<const int32_t> wi32, Array<const int64_t> wi64, Array<const double> wf64,
                 Array<int32_t> ri32, Array<int64_t> ri64, Array<double> rf64, const RecordCounts& n,
                 const int32_t (&src)[8], const int32_t (&dst)[8]) {
    enum { shape, ptr, sp, nidxs, cof, codeptr, code, cconst };
    for (int32_t k = 0; k < n.nd; ++k) ri32.at(dst[shape], k) = wi32.at(src[shape], k);
    for (int64_t k = 0; k <= int64_t(n.nelem); ++k) ri32.at(dst[ptr], k) = wi32.at(src[ptr], k);
    for (int32_t k = 0; k < n.nnz; ++k) ri64.at(dst[nidxs], k) = wi64.at(src[nidxs], k);
    for (int32_t k = 0; k < n.nnz; ++k) rf64.at(dst[cof], k) = wf64.at(src[cof], k);
    if (n.hassp != 0)
        for (int32_t k = 0; k < n.nelem; ++k) ri64.at(dst[sp], k) = wi64.at(src[sp], k);
    if (n.ncodeatom >= 1) {
        for (int32_t k = 0; k < n.ncodeatom; ++k) ri32.at(dst[code], k) = wi32.at(src[code], k);
        for (int32_t k = 0; k < n.ncodeatom; ++k) rf64.at(dst[cconst], k) = wf64.at(src[cconst], k);
        for (int64_t k = 0; k <= int64_t(n.nnz); ++k) ri32.at(dst[codeptr], k) = wi32.at(src[codeptr], k);
    }
}

// The runs of one sorted element: consecutive permutation slots whose terms
// share the key of the run's first term.
struct Runs {
    Keys key;
    Array<const int32_t> perm;
    int32_t perm_base;

    int32_t term(int64_t p) const { return perm.at(perm_base, p); }
    int64_t end(int64_t p, int64_t c) const {
        const int64_t k = key(term(p));
        int64_t q = p + 1;
        while (q < c && key(term(q)) == k) ++q;
        return q;
    }
};

// Duplicate merge, count pass: one term per kept run and, with code, one
// op_sum atom per run of two or more members.  Without code a run whose
// every cof is zero is dropped.
void merge_count(Array<const int32_t> wi32, Array<const double> wf64, const Runs& runs, int32_t nelem,
                 int32_t ptr_base, int32_t cof_base, int32_t ncodeatom, int32_t& rncodeatom, int32_t& rnnz) {
    for (int32_t e = 0; e < nelem; ++e) {
        const int64_t b = wi32.at(ptr_base, e), c = wi32.at(ptr_base, int64_t(e) + 1);
        for (int64_t p = b; p < c;) {
            const int64_t q = runs.end(p, c);
            bool keep = ncodeatom > 0;
            for (int64_t s = p; s < q && !keep; ++s) keep = wf64.at(cof_base, runs.term(s)) != 0.0;
            if (keep) {
                rnnz = wrap_add(rnnz, int32_t(1));
                if (ncodeatom > 0 && q - p >= 2) rncodeatom = wrap_add(rncodeatom, int32_t(1));
            }
            p = q;
        }
    }
}

struct MergeBases {
    int32_t ptr_base, cof_base, codeptr_base, code_base, cconst_base;
    int32_t rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base;
};

// Duplicate merge, fill pass: the same runs and keep rule as the count.
// A merged term's cof is its members' cofs summed from 0.0 in run order;
// with code its program is the members' programs followed by (op_sum, n).
void merge_fill(Array<const int32_t> wi32, Array<const double> wf64, const Runs& runs, Array<int32_t> ri32,
                Array<int64_t> ri64, Array<double> rf64, const MergeBases& m, int32_t nelem, int32_t ncodeatom,
                int32_t rncodeatom, int32_t& code_pos, int32_t& term_pos) {
    ri32.at(m.rptr_base, 0) = 0;
    if (rncodeatom > 0) ri32.at(m.rcodeptr_base, 0) = 0;
    for (int32_t e = 0; e < nelem; ++e) {
        const int64_t b = wi32.at(m.ptr_base, e), c = wi32.at(m.ptr_base, int64_t(e) + 1);
        for (int64_t p = b; p < c;) {
            const int64_t q = runs.end(p, c);
            const int64_t key = runs.key(runs.term(p));
            double sum = 0.0;
            if (ncodeatom > 0) {
                for (int64_t s = p; s < q; ++s) {
                    const int32_t t = runs.term(s);
                    sum += wf64.at(m.cof_base, t);
                    const int32_t u0 = wi32.at(m.codeptr_base, t), u1 = wi32.at(m.codeptr_base, int64_t(t) + 1);
                    for (int32_t u = u0; u < u1; ++u) {
                        ri32.at(m.rcode_base, code_pos) = wi32.at(m.code_base, u);
                        rf64.at(m.rcconst_base, code_pos) = wf64.at(m.cconst_base, u);
                        code_pos = wrap_add(code_pos, int32_t(1));
                    }
                }
                if (q - p >= 2) {
                    ri32.at(m.rcode_base, code_pos) = op_sum;
                    rf64.at(m.rcconst_base, code_pos) = double(q - p);
                    code_pos = wrap_add(code_pos, int32_t(1));
                }
                ri32.at(m.rcodeptr_base, int64_t(term_pos) + 1) = code_pos;
            } else {
                bool keep = false;
                for (int64_t s = p; s < q; ++s) {
                    const double cof = wf64.at(m.cof_base, runs.term(s));
                    sum += cof;
                    keep = keep || cof != 0.0;
                }
                if (!keep) {
                    p = q;
                    continue;
                }
            }
            ri64.at(m.rnidxs_base, term_pos) = key;
            rf64.at(m.rcof_base, term_pos) = sum;
            term_pos = wrap_add(term_pos, int32_t(1));
            p = q;
        }
        // Indexed by the element number: the fill writes one whole record.
        ri32.at(m.rptr_base, int64_t(e) + 1) = term_pos;
    }
}

}  // namespace
}  // namespace pendrix

PENDRIX_ENTRY(377, (I(acc), I(nelem), I(ptr_base), IN(i32, wi32)),
              (V(acc)),
              acc = largest_term_count(wi32, ptr_base, nelem, acc));

PENDRIX_ENTRY(378, (I(nelem), I(nidxs_base), I(xperm_base), I(ptr_base), IN(i32, wi32), IN(i64, wi64), I(xscr_base), OUT(i32, xi32)),
              (),
              sort_terms_x(wi32, wi64, xi32, nelem, ptr_base, nidxs_base, xperm_base, xscr_base));

PENDRIX_ENTRY(379, (I(nelem), I(nidxs_base), I(nnz), I(perm_base), I(perm2_base), I(ptr_base), OUT(i32, wi32), IN(i64, wi64)),
              (),
              sort_terms_w(wi32, wi64, nelem, nnz, ptr_base, nidxs_base, perm_base, perm2_base));

PENDRIX_ENTRY(380, (I(flag), I(nelem), I(nidxs_base), I(ptr_base), IN(i32, wi32), IN(i64, wi64)),
              (B(flag)),
              flag = sorted_test(wi32, wi64, nelem, ptr_base, nidxs_base, flag));

PENDRIX_ENTRY(381, (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(flag), I(ncodeatom), I(nnz), IN(f64, wf64), IN(i32, wi32)),
              (B(flag)),
              flag = coefficient_test(wi32, wf64, nnz, ncodeatom, cof_base, codeptr_base, code_base, cconst_base, flag));

PENDRIX_ENTRY(382, (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(hassp), I(ncodeatom), I(nd), I(nelem), I(nidxs_base), I(nnz), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rshape_base), I(rsp_base), I(shape_base), I(sp_base), IN(f64, wf64), INR(i32, wi32), IN(i64, wi64)),
              (),
              copy_record(wi32, wi64, wf64, ri32, ri64, rf64, RecordCounts{nd, nelem, nnz, ncodeatom, hassp},
                          {shape_base, ptr_base, sp_base, nidxs_base, cof_base, codeptr_base, code_base, cconst_base},
                          {rshape_base, rptr_base, rsp_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base}));

PENDRIX_ENTRY(383, (I(cof_base), I(ncodeatom), I(nelem), I(nidxs_base), I(xperm_base), I(ptr_base), I(rncodeatom), I(rnnz), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(rncodeatom), V(rnnz)),
              merge_count(wi32, wf64, Runs{Keys{wi64, nidxs_base}, xi32, xperm_base}, nelem, ptr_base, cof_base, ncodeatom,
                          rncodeatom, rnnz));

PENDRIX_ENTRY(386, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ncodeatom), I(nelem), I(nidxs_base), I(term_pos), I(xperm_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(code_pos), V(term_pos)),
              merge_fill(wi32, wf64, Runs{Keys{wi64, nidxs_base}, xi32, xperm_base}, ri32, ri64, rf64,
                         MergeBases{ptr_base, cof_base, codeptr_base, code_base, cconst_base, rptr_base, rnidxs_base,
                                    rcof_base, rcodeptr_base, rcode_base, rcconst_base},
                         nelem, ncodeatom, rncodeatom, code_pos, term_pos));
