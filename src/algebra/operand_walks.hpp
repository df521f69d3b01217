// The two walks over operands that the sums and the vector and pattern
// products share: the key union of the records of an operand table, and the
// pairing of a list of positions with the elements of one record.
#pragma once

#include <cstdint>

#include "algebra/weighted_term.hpp"
#include "records/param_products.hpp"

namespace pendrix::algebra {

// The operand table of a weighted sum of several records, as its kernels
// read it.  A step needs only the arrays it uses; an array is read for
// operand i only where that operand's counts or the code flag call for it.
struct SumTable {
    Array<const int32_t> nelem{};
    Array<const int32_t> ncodeatom{};
    Array<const int32_t> ptr_base{};
    Array<const int32_t> sp_base{};
    Array<const int32_t> nidxs_base{};
    Array<const int32_t> cof_base{};
    Array<const int32_t> codeptr{};  // bases of the codeptr segments in wi32
    Array<const int32_t> code{};     // bases of the code segments in wi32
    Array<const int32_t> cconst{};   // bases of the cconst segments in wf64
    Array<const double> w{};

    bool has_code(int64_t i) const { return ncodeatom[i] > 0; }
    // Whether operand i has a term at all (its ptr runs from ptr[0] to
    // ptr[nelem]).  An operand without terms reads no weight, base or code
    // count of the table, so those arrays may be absent for it.
    bool holds_terms(int64_t i, Array<const int32_t> wi32) const {
        return wi32.at(ptr_base[i], nelem[i]) > wi32.at(ptr_base[i], 0);
    }

    // Operand i on the w-stack; its code bases are read only `with_code`.
    Operand operand(int64_t i, bool with_code, Array<const int32_t> wi32, Array<const int64_t> wi64,
                    Array<const double> wf64) const {
        Operand x{wi32, wi64, wf64, ptr_base[i], nidxs_base[i], cof_base[i]};
        if (with_code) {
            x.codeptr_base = codeptr[i];
            x.code_base = code[i];
            x.cconst_base = cconst[i];
        }
        return x;
    }
};

// Walks the union of the key lists of operands 0 to nrec-1 (operand i's keys
// wi64[sp_base[i] + c], c < nelem[i], strictly increasing) in increasing
// order.  For each key m, visit(i, c) sees every operand i whose next key is
// m, in index order, with c its element; then close(m).  Each round scans
// every head for the least key and then advances the operands that hold it,
// so no ordered structure is needed for the few operands of a sum.  A key
// below 0 ends the walk, as it would end the search for the least key.
template <class Visit, class Close>
Status key_union(int32_t nrec, Array<const int32_t> nelem, Array<const int32_t> sp_base, Array<const int64_t> wi64,
                 Visit visit, Close close) {
    if (nrec <= 0) return Status::ok;
    ScratchArray<int32_t> cursor(nrec);
    if (!cursor.ok()) return Status::no_memory;
    for (;;) {
        int64_t m = -1;
        for (int32_t i = 0; i < nrec; ++i) {
            if (cursor[i] >= nelem[i]) continue;
            const int64_t key = wi64.at(sp_base[i], cursor[i]);
            if (m < 0 || key < m) m = key;
        }
        if (m < 0) break;
        for (int32_t i = 0; i < nrec; ++i) {
            if (cursor[i] >= nelem[i] || wi64.at(sp_base[i], cursor[i]) != m) continue;
            visit(i, cursor[i]);
            cursor[i] += 1;
        }
        close(m);
    }
    return Status::ok;
}

// Pairs the listed positions pos[0..n-1] (strictly increasing) with the
// elements of a record: match(i, e) for each i whose position the record
// holds, in increasing i, with e the element at pos[i].  A dense record holds
// every position it is given (element pos[i]); a sparse one is merged by its
// sp keys, and positions it does not hold are skipped.
template <class Match>
void for_each_listed(Array<const int64_t> pos, int32_t n, bool sparse, Array<const int64_t> wi64, int32_t sp_base,
                     int32_t nelem, Match match) {
    if (!sparse) {
        for (int32_t i = 0; i < n; ++i) match(int64_t(i), pos[i]);
        return;
    }
    pprod::merge_matches(
        0, n, [&](int64_t i) { return pos[i]; }, 0, nelem, [&](int64_t j) { return wi64.at(sp_base, j); }, match);
}

}  // namespace pendrix::algebra
