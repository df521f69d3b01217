// The weighted term copy: how the sums and products of records copy one
// operand term to their result.
//
// The copied term keeps its native index, its fixed coefficient is
// multiplied by the weight c and, when atoms are written, the term's own
// atoms follow in order with the scale suffix (op_const, c)(op_mul), so the
// program's value scales with the coefficient.  A term that gets no atoms of
// its own may get the filler atom (op_const, 0.0) instead, which keeps its
// value.  Either way the result's codeptr entry of the term is written after
// its atoms; with neither, no code slot is touched at all.
//
// The families decide differently what "atoms are written" means, so each
// picks one of the code rules below instead of passing two loose flags.
#pragma once

#include <cstdint>

#include "structure/element_copy.hpp"

namespace pendrix::algebra {

using structure::Operand;
using structure::Result;

// What one term copy writes besides the native index and the coefficient.
struct CodeRule {
    bool atoms = false;   // the operand's atoms, then the scale suffix
    bool filler = false;  // one filler atom (when atoms is false)

    // Sum of two records: the operand's own flag decides; an operand without
    // code gets the filler where the result carries code.
    static constexpr CodeRule by_operand(bool operand_code, bool result_code) {
        return CodeRule{operand_code, !operand_code && result_code};
    }
    // Weighted sum of several records: the result's flag governs every term.
    static constexpr CodeRule by_result(bool operand_code, bool result_code) {
        return CodeRule{result_code && operand_code, result_code && !operand_code};
    }
    // Products with constants: atoms and suffix only where code is copied,
    // never a filler.
    static constexpr CodeRule product(bool code) { return CodeRule{code, false}; }
};

// Copies term t of w to r at r.term_pos with weight c, advancing the
// result's term and atom positions.
inline void weighted_term(const Operand& w, Result& r, int32_t t, double c, CodeRule rule) {
    r.i64.at(r.nidxs_base, r.term_pos) = w.i64.at(w.nidxs_base, t);
    r.f64.at(r.cof_base, r.term_pos) = w.f64.at(w.cof_base, t) * c;
    if (rule.atoms) {
        structure::copy_atoms(w, r, t);
        r.put_scale_suffix(c);
        r.end_term_code();
    } else if (rule.filler) {
        r.put_atom(structure::kOpConst, 0.0);
        r.end_term_code();
    }
    r.term_pos = wrap_add(r.term_pos, int32_t(1));
}

// Copies every term of operand element e (terms ptr[e] to ptr[e+1]-1) with
// weight c; the element is not closed.
inline void weighted_element(const Operand& w, Result& r, int64_t e, double c, CodeRule rule) {
    const int32_t p1 = w.ptr(e + 1);
    for (int32_t t = w.ptr(e); t < p1; ++t) weighted_term(w, r, t, c, rule);
}

// The atoms a term copy adds to a result for an operand of nnz terms and
// ncodeatom atoms: its atoms plus two suffix atoms per term, or one filler
// per term, or none.
inline int32_t weighted_atoms(CodeRule rule, int32_t nnz, int32_t ncodeatom) {
    if (rule.atoms) return wrap_add(ncodeatom, wrap_mul(nnz, int32_t(2)));
    if (rule.filler) return nnz;
    return 0;
}

// Runs fill(r) from the caller's running positions and hands the advanced
// positions back, for the fills that take and return them.
template <class Fill>
inline void at_positions(Result r, int32_t& code_pos, int32_t& term_pos, Fill fill) {
    r.code_pos = code_pos;
    r.term_pos = term_pos;
    fill(r);
    code_pos = r.code_pos;
    term_pos = r.term_pos;
}

}  // namespace pendrix::algebra
