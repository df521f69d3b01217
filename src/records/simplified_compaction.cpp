// Compaction of simplified records: a record with code is rebuilt from the
// w-stack onto the r-stack without the terms the simplifier reduced to
// nothing, taking each kept term's program from the simplifier's output on
// the x-stack.  Also the plain segment moves from the w-stack to the
// r-stack for records whose terms need no rewriting.
#include <cmath>
#include <cstring>

#include "module/entry.hpp"
#include "records/param_code.hpp"

namespace pendrix {
namespace {

// The operand after simplification: ptr on wi32, the updated fixed
// coefficients on wf64, and term t's simplified program at x-stack atoms
// b(t) .. e(t)-1 (b(t), e(t) read from xi32 at xcodeptr_base + t, + t + 1).
struct Simplified {
    Array<const int32_t> wi32;
    Array<const double> wf64;
    Array<const int32_t> xi32;
    int32_t ptr_base, cof_base, xcode_base, xcodeptr_base;

    int32_t first_term(int32_t e) const { return wi32.at(ptr_base, e); }
};

// What of term t goes into the result.
struct KeptTerm {
    bool kept;
    int32_t first;  // first atom of the simplified program that is copied
    int32_t atoms;  // how many are copied
    double cof;
};

// A fixed coefficient other than 0.0 (either sign) stays with its term.
// A NaN coefficient counts as non-zero too: it never moves into the program
// (the simplifier leaves NaN where it is), so the term keeps its NaN and its
// whole program.  A non-zero number has been folded out of every program
// that was not constant, which leaves the single marker atom.  A zero
// coefficient keeps its program unless that is the lone marker, which makes
// the term worth nothing.
KeptTerm kept_term(const Simplified& s, int32_t t) {
    const double cof = s.wf64.at(s.cof_base, t);
    const int32_t b = s.xi32.at(s.xcodeptr_base, t);
    const int32_t n = wrap_sub(s.xi32.at(s.xcodeptr_base, int64_t(t) + 1), b);
    if (std::isnan(cof)) return KeptTerm{true, b, n, cof};
    if (cof != 0.0) return KeptTerm{true, b, 1, cof};
    if (n >= 2 || (n == 1 && s.xi32.at(s.xcode_base, b) != op_fixed)) return KeptTerm{true, b, n, 0.0};
    return KeptTerm{false, b, 0, 0.0};
}

void count_kept(const Simplified& s, int32_t nelem, int32_t& rncodeatom, int32_t& rnelem, int32_t& rnnz) {
    for (int32_t e = 0; e < nelem; ++e) {
        bool any = false;
        const int32_t end = s.first_term(e + 1);
        for (int32_t t = s.first_term(e); t < end; ++t) {
            const KeptTerm k = kept_term(s, t);
            if (!k.kept) continue;
            any = true;
            rnnz = wrap_add(rnnz, int32_t(1));
            rncodeatom = wrap_add(rncodeatom, k.atoms);
        }
        if (any) rnelem = wrap_add(rnelem, int32_t(1));
    }
}

struct CompactFill {
    Simplified s;
    Array<const int64_t> wi64;
    Array<const double> xf64;
    int32_t nidxs_base, sp_base, xcconst_base;
    Array<int32_t> ri32;
    Array<int64_t> ri64;
    Array<double> rf64;
    int32_t rptr_base, rsp_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base;
    int32_t rhassp;
};

void fill_kept(const CompactFill& f, int32_t nelem, int32_t& code_pos, int32_t& elem_pos, int32_t& term_pos) {
    const Simplified& s = f.s;
    for (int32_t e = 0; e < nelem; ++e) {
        const int32_t begin = s.first_term(e), end = s.first_term(e + 1);
        if (begin >= end) continue;
        bool any = false;
        for (int32_t t = begin; t < end; ++t) {
            const KeptTerm k = kept_term(s, t);
            if (!k.kept) continue;
            any = true;
            f.ri64.at(f.rnidxs_base, term_pos) = f.wi64.at(f.nidxs_base, t);
            f.rf64.at(f.rcof_base, term_pos) = k.cof;
            for (int32_t u = 0; u < k.atoms; ++u) {
                const int64_t src = int64_t(k.first) + u;
                f.ri32.at(f.rcode_base, code_pos) = s.xi32.at(s.xcode_base, src);
                f.rf64.at(f.rcconst_base, code_pos) = f.xf64.at(f.xcconst_base, src);
                code_pos = wrap_add(code_pos, int32_t(1));
            }
            f.ri32.at(f.rcodeptr_base, int64_t(term_pos) + 1) = code_pos;
            term_pos = wrap_add(term_pos, int32_t(1));
        }
        if (!any) continue;  // an element that keeps nothing leaves no trace
        f.ri32.at(f.rptr_base, int64_t(elem_pos) + 1) = term_pos;
        if (f.rhassp != 0) f.ri64.at(f.rsp_base, elem_pos) = f.wi64.at(f.sp_base, e);
        elem_pos = wrap_add(elem_pos, int32_t(1));
    }
}

// Copies n entries from src at sbase to dst at dbase, entry by entry in
// ascending order, which is right for overlapping ranges when the
// destination lies at or below the source.  Unit-stride ranges that do not
// overlap go as one block, with the same result.
template <class T>
void copy_ascending(Array<T> dst, int32_t dbase, Array<const T> src, int32_t sbase, int64_t n) {
    if (n <= 0) return;
    if (dst.unit_stride() && src.unit_stride()) {
        T* d = &dst.at(dbase, 0);
        const T* s = &src.at(sbase, 0);
        const auto di = reinterpret_cast<uintptr_t>(d), si = reinterpret_cast<uintptr_t>(s);
        const auto bytes = uintptr_t(n) * sizeof(T);
        if (di + bytes <= si || si + bytes <= di) {
            std::memcpy(d, s, size_t(bytes));
            return;
        }
    }
    for (int64_t k = 0; k < n; ++k) dst.at(dbase, k) = src.at(sbase, k);
}

template <class T>
Array<const T> read_only(Array<T> a) {
    return Array<const T>{a.ptr, a.stride, a.count};
}

// A record whose element structure already stands on the r-stack: its
// native indexes and coefficients come over from the w-stack, its ptr (and
// sp) move down within the r-stack, in this order.
void finish_in_place(int32_t cof_base, int32_t hassp, int32_t nelem, int32_t nidxs_base, int32_t nnz,
                     int32_t ptr_base, int32_t rcof_base, Array<double> rf64, Array<int32_t> ri32,
                     Array<int64_t> ri64, int32_t rnidxs_base, int32_t rptr_base, int32_t rsp_base,
                     int32_t sp_base, Array<const double> wf64, Array<const int64_t> wi64) {
    copy_ascending(ri64, rnidxs_base, wi64, nidxs_base, nnz);
    copy_ascending(rf64, rcof_base, wf64, cof_base, nnz);
    if (nelem >= 0) copy_ascending(ri32, rptr_base, read_only(ri32), ptr_base, int64_t(nelem) + 1);
    if (hassp != 0 && nelem > 0) copy_ascending(ri64, rsp_base, read_only(ri64), sp_base, nelem);
}

// The sp segment of a sparse record; a dense record (hassp 0) has none.
void copy_sp(int32_t hassp, int32_t nelem, Array<int64_t> ri64, int32_t rsp_base, int32_t sp_base,
             Array<const int64_t> wi64) {
    if (hassp != 0) copy_ascending(ri64, rsp_base, wi64, sp_base, nelem);
}

}  // namespace
}  // namespace pendrix

PENDRIX_ENTRY(367, (I(nelem), I(ptr_base), OUTR(i32, ri32), I(rptr_base), INR(i32, wi32)),
              (),
              if (nelem >= 0) copy_ascending(ri32, rptr_base, wi32, ptr_base, int64_t(nelem) + 1));

PENDRIX_ENTRY(369, (I(nidxs_base), I(nnz), OUT(i64, ri64), I(rnidxs_base), IN(i64, wi64)),
              (),
              copy_ascending(ri64, rnidxs_base, wi64, nidxs_base, nnz));

PENDRIX_ENTRY(370, (I(cof_base), I(nnz), I(rcof_base), OUT(f64, rf64), IN(f64, wf64)),
              (),
              copy_ascending(rf64, rcof_base, wf64, cof_base, nnz));

PENDRIX_ENTRY(371, (I(hassp), I(nelem), OUT(i64, ri64), I(rsp_base), I(sp_base), IN(i64, wi64)),
              (),
              copy_sp(hassp, nelem, ri64, rsp_base, sp_base, wi64));

PENDRIX_ENTRY(372,
              (I(cof_base), I(nelem), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), IN(f64, wf64), IN(i32, wi32),
               I(xcode_base), I(xcodeptr_base), IN(i32, xi32)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              count_kept(Simplified{wi32, wf64, xi32, ptr_base, cof_base, xcode_base, xcodeptr_base}, nelem,
                         rncodeatom, rnelem, rnnz));

PENDRIX_ENTRY(375,
              (I(cof_base), I(hassp), I(nelem), I(nidxs_base), I(nnz), I(ptr_base), I(rcof_base), OUT(f64, rf64),
               OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64),
               IN(i64, wi64)),
              (),
              finish_in_place(cof_base, hassp, nelem, nidxs_base, nnz, ptr_base, rcof_base, rf64, ri32, ri64,
                              rnidxs_base, rptr_base, rsp_base, sp_base, wf64, wi64));

PENDRIX_ENTRY(376,
              (I(code_pos), I(cof_base), I(elem_pos), I(nelem), I(nidxs_base), I(term_pos), I(ptr_base),
               I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), I(rhassp),
               OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64),
               IN(i32, wi32), IN(i64, wi64), I(xcconst_base), I(xcode_base), I(xcodeptr_base), IN(f64, xf64),
               IN(i32, xi32)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              fill_kept(CompactFill{Simplified{wi32, wf64, xi32, ptr_base, cof_base, xcode_base, xcodeptr_base},
                                    wi64, xf64, nidxs_base, sp_base, xcconst_base, ri32, ri64, rf64, rptr_base,
                                    rsp_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                                    rhassp},
                        nelem, code_pos, elem_pos, term_pos));

PENDRIX_ENTRY(385, (I(hassp), I(nelem), OUT(i64, ri64), I(rsp_base), I(sp_base), IN(i64, wi64)),
              (),
              copy_sp(hassp, nelem, ri64, rsp_base, sp_base, wi64));
