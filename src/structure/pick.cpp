// Picking elements by index: result element o copies the operand element
// that entry o of `idxs` chooses, by position (positional pick) or by linear
// index looked up in a sparse operand's pattern (lookup pick).
#include "module/entry.hpp"
#include "structure/element_copy.hpp"

namespace pendrix::structure {
namespace {

// Positional count: the terms and atoms of every chosen element.
void count_by_position(const Operand& w, Array<const int64_t> idxs, bool code, int32_t& rncodeatom,
                       int32_t& rnnz) {
    for (int64_t o = 0; o < idxs.size(); ++o) count_element(w, idxs[o], code, rnnz, rncodeatom);
}

void fill_by_position(const Operand& w, Result& r, Array<const int64_t> idxs, bool code) {
    for (int64_t o = 0; o < idxs.size(); ++o) {
        copy_element(w, r, idxs[o], code);
        r.close(o);
    }
}

// Position of `key` in the strictly increasing pattern sp[0..nelem), or -1.
// The bisection keeps sp[lo] < key <= sp[hi], with lo = -1 and hi = nelem
// standing for the ends, so every stored element can be found; the midpoint
// sum is formed in 64 bits.
int32_t lookup(Array<const int64_t> sp, int32_t nelem, int64_t key) {
    int32_t lo = -1;
    int32_t hi = nelem;
    while (int64_t(lo) < int64_t(hi) - 1) {
        const int32_t mid = int32_t((int64_t(lo) + hi + 1) / 2);
        if (sp[mid] < key)
            lo = mid;
        else
            hi = mid;
    }
    const int32_t p = lo + 1;
    return p < nelem && sp[p] == key ? p : -1;
}

// Lookup count: writes the position list and counts the elements found.
void count_by_lookup(const Operand& w, Array<const int64_t> idxs, bool code, int32_t nelem,
                     Array<const int64_t> sp, Array<int32_t> pos, int32_t& rncodeatom, int32_t& rnnz) {
    for (int64_t o = 0; o < idxs.size(); ++o) {
        const int32_t p = lookup(sp, nelem, idxs[o]);
        pos[o] = p;
        if (p >= 0) count_element(w, p, code, rnnz, rncodeatom);
    }
}

// Lookup fill: a position of -1 gives an empty element.
void fill_by_lookup(const Operand& w, Result& r, int64_t n, Array<const int32_t> pos, bool code) {
    for (int64_t o = 0; o < n; ++o) {
        const int32_t p = pos[o];
        if (p >= 0) copy_element(w, r, p, code);
        r.close(o);
    }
}

}  // namespace
}  // namespace pendrix::structure

using namespace pendrix::structure;

PENDRIX_ENTRY(395, (I(codeptr_base), IN(i64, idxs), I(ncodeatom), I(ptr_base), I(rncodeatom), I(rnnz), IN(i32, wi32)),
              (V(rncodeatom), V(rnnz)),
              count_by_position(Operand{wi32, {}, {}, ptr_base, 0, 0, codeptr_base}, idxs, ncodeatom > 0,
                                rncodeatom, rnnz));

PENDRIX_ENTRY(396,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), IN(i64, idxs), I(term_pos),
               I(ncodeatom), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base),
               OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), IN(f64, wf64),
               IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(term_pos)),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base, 0,
                       term_pos, code_pos};
              fill_by_position(Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base,
                                       cconst_base},
                               r, idxs, ncodeatom > 0);
              term_pos = r.term_pos; code_pos = r.code_pos);

PENDRIX_ENTRY(397,
              (I(codeptr_base), IN(i64, idxs), I(ncodeatom), I(nelem), I(ptr_base), I(rncodeatom), I(rnnz), I(sp_base),
               I(xpos_base), IN(i32, wi32), IN(i64, wi64), OUT(i32, xi32)),
              (V(rncodeatom), V(rnnz)),
              count_by_lookup(Operand{wi32, {}, {}, ptr_base, 0, 0, codeptr_base}, idxs, ncodeatom > 0, nelem,
                              wi64.segment(sp_base), xi32.segment(xpos_base), rncodeatom, rnnz));

PENDRIX_ENTRY(398,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), IN(i64, idxs), I(term_pos),
               I(ncodeatom), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base),
               OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(xpos_base),
               IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(code_pos), V(term_pos)),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base, 0,
                       term_pos, code_pos};
              fill_by_lookup(Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base,
                                     cconst_base},
                             r, idxs.size(), xi32.segment(xpos_base), ncodeatom > 0);
              term_pos = r.term_pos; code_pos = r.code_pos);
