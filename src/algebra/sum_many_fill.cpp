// Fills of the weighted sum of several records: the dense form as a counting sort
// of whole term and atom runs into result elements, the sparse form as a key merge.
//
// Dense form: the result's ptr segment serves as the term buckets and an x-stack
// area as the atom buckets (only when the result carries code).  The caller
// clears both, counts every operand into slot e+1 of its result element e, turns
// the counts into element starts, scatters every operand (each element's cursor
// advancing in its slot) and finally shifts the term buckets back by one slot.
#include "algebra/operand_walks.hpp"
#include "module/entry.hpp"

namespace pendrix::algebra {
namespace {

// Slots 0 to n of a bucket array (n+1 slots); nothing when n < 0.
void clear_buckets(Array<int32_t> a, int32_t base, int32_t n) {
    for (int64_t k = 0; k <= n; ++k) a.at(base, k) = 0;
}

// Counts to starts: slot j+1 += slot j for j < n.
void bucket_starts(Array<int32_t> a, int32_t base, int32_t n) {
    for (int64_t j = 0; j < n; ++j) a.at(base, j + 1) = wrap_add(a.at(base, j + 1), a.at(base, j));
}

// Ends to pointers: slot e = slot e-1 for e = n down to 1; slot 0 is the caller's.
void shift_back(Array<int32_t> a, int32_t base, int32_t n) {
    for (int64_t e = n; e >= 1; --e) a.at(base, e) = a.at(base, e - 1);
}

// The result element of element c of operand i: its key, or c itself.
struct ElementKey {
    bool sparse;
    Array<const int64_t> wi64;
    int32_t sp_base;

    int64_t operator()(int32_t c) const { return sparse ? wi64.at(sp_base, c) : int64_t(c); }
};

ElementKey element_key(bool sparse, const SumTable& t, int32_t i, Array<const int64_t> wi64) {
    return ElementKey{sparse, wi64, sparse ? t.sp_base[i] : 0};
}

// Adds operand i's terms to the term buckets and, when the result carries code,
// the atoms their copies get to the atom buckets.
void count_operand(const SumTable& t, int32_t i, bool sparse, int32_t hascode, Array<const int32_t> wi32,
                   Array<const int64_t> wi64, Array<int32_t> ri32, int32_t rptr_base, Array<int32_t> xi32,
                   int32_t xcode_base) {
    const int32_t n = t.nelem[i];
    if (n <= 0) return;
    const bool code = hascode != 0;
    const bool own = code && t.has_code(i);
    Operand x{wi32, {}, {}, t.ptr_base[i]};
    if (own) x.codeptr_base = t.codeptr[i];
    const ElementKey key = element_key(sparse, t, i, wi64);
    for (int32_t c = 0; c < n; ++c) {
        const int64_t e = key(c);
        const int32_t m = x.terms(c);
        ri32.at(rptr_base, e + 1) = wrap_add(ri32.at(rptr_base, e + 1), m);
        if (!code) continue;
        const int32_t atoms = own ? wrap_add(x.atoms(c), wrap_mul(m, int32_t(2))) : m;
        xi32.at(xcode_base, e + 1) = wrap_add(xi32.at(xcode_base, e + 1), atoms);
    }
}

// Copies operand i's elements to the cursors of their result elements.
void scatter_operand(const SumTable& t, int32_t i, bool sparse, int32_t hascode, Array<const int32_t> wi32,
                     Array<const int64_t> wi64, Array<const double> wf64, Result& r, Array<int32_t> xi32,
                     int32_t xcode_base) {
    const int32_t n = t.nelem[i];
    if (n <= 0 || !t.holds_terms(i, wi32)) return;  // every cursor would stay where it is
    const bool code = hascode != 0;
    const bool own = code && t.has_code(i);
    const CodeRule rule = CodeRule::by_result(own, code);
    const Operand x = t.operand(i, own, wi32, wi64, wf64);
    const double weight = t.w[i];
    const ElementKey key = element_key(sparse, t, i, wi64);
    for (int32_t c = 0; c < n; ++c) {
        const int64_t e = key(c);
        r.term_pos = r.i32.at(r.ptr_base, e);
        if (code) r.code_pos = xi32.at(xcode_base, e);
        weighted_element(x, r, c, weight, rule);
        if (code) xi32.at(xcode_base, e) = r.code_pos;
        r.i32.at(r.ptr_base, e) = r.term_pos;
    }
}

// The sparse form in one call: the key union of all operands, each key's
// element holding the terms of every operand with that key, in index order.
Status sum_sparse(const SumTable& t, int32_t nrec, int32_t hascode, Array<const int32_t> wi32,
                  Array<const int64_t> wi64, Array<const double> wf64, Result& r) {
    const bool code = hascode != 0;
    int64_t e = 0;
    return key_union(
        nrec, t.nelem, t.sp_base, wi64,
        [&](int32_t i, int32_t c) {
            if (!t.holds_terms(i, wi32)) return;
            const bool own = code && t.has_code(i);
            weighted_element(t.operand(i, own, wi32, wi64, wf64), r, c, t.w[i], CodeRule::by_result(own, code));
        },
        [&](int64_t m) { r.close(e++, m); });
}

}  // namespace
}  // namespace pendrix::algebra

using namespace pendrix::algebra;

PENDRIX_ENTRY(501, (OUTR(i32, ri32), I(rnelem), I(rptr_base)),
              (),
              clear_buckets(ri32, rptr_base, rnelem));

PENDRIX_ENTRY(502, (I(hascode), I(rnelem), I(xcode_base), OUT_IF(i32, xi32, hascode, gt, 0)),
              (),
              if (hascode > 0) clear_buckets(xi32, xcode_base, rnelem));

PENDRIX_ENTRY(503,
              (I(hascode), IN(i32, codeptr), I(opnum), INR(i32, ncodeatom), INR(i32, nelem), IN(i32, ptr_base),
               OUT(i32, ri32), I(rptr_base), IN(i32, sp_base), IN(i32, wi32), IN(i64, wi64), I(xcode_base),
               OUT(i32, xi32)),
              (),
              const SumTable t{.nelem = nelem, .ncodeatom = ncodeatom, .ptr_base = ptr_base, .sp_base = sp_base,
                               .codeptr = codeptr};
              count_operand(t, opnum, true, hascode, wi32, wi64, ri32, rptr_base, xi32, xcode_base));

PENDRIX_ENTRY(504,
              (I(hascode), IN(i32, codeptr), I(opnum), INR(i32, ncodeatom), INR(i32, nelem), IN(i32, ptr_base),
               OUT(i32, ri32), I(rptr_base), IN(i32, wi32), I(xcode_base), OUT(i32, xi32)),
              (),
              const SumTable t{.nelem = nelem, .ncodeatom = ncodeatom, .ptr_base = ptr_base, .codeptr = codeptr};
              count_operand(t, opnum, false, hascode, wi32, {}, ri32, rptr_base, xi32, xcode_base));

PENDRIX_ENTRY(505, (OUT(i32, ri32), I(rnelem), I(rptr_base)),
              (),
              bucket_starts(ri32, rptr_base, rnelem));

PENDRIX_ENTRY(506, (I(hascode), I(rnelem), I(xcode_base), OUT(i32, xi32)),
              (),
              if (hascode > 0) bucket_starts(xi32, xcode_base, rnelem));

PENDRIX_ENTRY(507,
              (I(hascode), IN(i32, cconst), IN(i32, code), IN(i32, codeptr), IN(i32, cof_base), I(opnum),
               IN(i32, ncodeatom), INR(i32, nelem), IN(i32, nidxs_base), IN(i32, ptr_base), I(rcconst_base),
               I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64),
               I(rnidxs_base), I(rptr_base), IN(i32, sp_base), IN(f64, w), IN(f64, wf64), IN(i32, wi32),
               IN(i64, wi64), I(xcode_base), OUT(i32, xi32)),
              (),
              const SumTable t{nelem, ncodeatom, ptr_base, sp_base, nidxs_base, cof_base, codeptr, code, cconst, w};
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base};
              scatter_operand(t, opnum, true, hascode, wi32, wi64, wf64, r, xi32, xcode_base));

PENDRIX_ENTRY(508,
              (I(hascode), IN(i32, cconst), IN(i32, code), IN(i32, codeptr), IN(i32, cof_base), I(opnum),
               IN(i32, ncodeatom), INR(i32, nelem), IN(i32, nidxs_base), IN(i32, ptr_base), I(rcconst_base),
               I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64),
               I(rnidxs_base), I(rptr_base), IN(f64, w), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64),
               I(xcode_base), OUT(i32, xi32)),
              (),
              const SumTable t{nelem, ncodeatom, ptr_base, {}, nidxs_base, cof_base, codeptr, code, cconst, w};
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base};
              scatter_operand(t, opnum, false, hascode, wi32, wi64, wf64, r, xi32, xcode_base));

PENDRIX_ENTRY(509, (OUT(i32, ri32), I(rnelem), I(rptr_base)),
              (),
              shift_back(ri32, rptr_base, rnelem));

PENDRIX_ENTRY(510,
              (I(hascode), IN(i32, cconst), IN(i32, code), IN(i32, codeptr), IN(i32, cof_base), I(nrec),
               IN(i32, ncodeatom), IN(i32, nelem), IN(i32, nidxs_base), IN(i32, ptr_base), I(rcconst_base),
               I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64),
               I(rnidxs_base), I(rptr_base), I(rsp_base), IN(i32, sp_base), IN(f64, w), IN(f64, wf64),
               IN(i32, wi32), IN(i64, wi64)),
              (),
              const SumTable t{nelem, ncodeatom, ptr_base, sp_base, nidxs_base, cof_base, codeptr, code, cconst, w};
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                       rsp_base};
              return sum_sparse(t, nrec, hascode, wi32, wi64, wf64, r));
