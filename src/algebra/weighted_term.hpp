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
#include <type_traits>

#include "structure/element_copy.hpp"

namespace pendrix::algebra {

using structure::contiguous;
using structure::flat;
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

// The rule of a call without parameter code, fixed at compile time: the
// term copy is the native index and the weighted coefficient alone.
struct NoCode {
    static constexpr bool atoms = false;
    static constexpr bool filler = false;
};

// Copies term t of w to r at r.term_pos with weight c, advancing the
// result's term and atom positions.  W and R are records on strided or
// unit-stride views; Rule is a CodeRule or NoCode.
template <class W, class R, class Rule>
inline void weighted_term(const W& w, R& r, int32_t t, double c, Rule rule) {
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
template <class W, class R, class Rule>
inline void weighted_element(const W& w, R& r, int64_t e, double c, Rule rule) {
    const int32_t p1 = w.ptr(e + 1);
    for (int32_t t = w.ptr(e); t < p1; ++t) weighted_term(w, r, t, c, rule);
}

// Asks the cache for operand element e's ptr entry, and for the first
// native index and coefficient of element e once its ptr entry is near: a
// walk that knows its coming elements calls the first a few steps before the
// second, so that the random reads of several elements overlap.
//
// Both are inlined where they are called: the compiler counts a prefetch as
// no effect, so a function of loads and prefetches alone is taken for a pure
// one and its calls, whose result is unused, are dropped.
template <class W>
[[gnu::always_inline]] inline void prefetch_element(const W& w, int64_t e) {
    __builtin_prefetch(&w.i32.at(w.ptr_base, e));
}
template <class W>
[[gnu::always_inline]] inline void prefetch_terms(const W& w, int64_t e) {
    const int32_t t = w.ptr(e);
    __builtin_prefetch(&w.i64.at(w.nidxs_base, t));
    __builtin_prefetch(&w.f64.at(w.cof_base, t));
}

// The two ways a call reads its stacks, chosen once per call by on_views:
// Strided keeps the views and the code rule as given; Contiguous reads
// through unit-stride views with no code.
struct Strided {
    template <class X>
    static const X& view(const X& x) { return x; }
    static CodeRule rule(CodeRule c) { return c; }
};
struct Contiguous {
    template <class X>
    static auto view(const X& x) { return flat(x); }
    static NoCode rule(CodeRule) { return {}; }
};

// Runs body(views) once: with Contiguous when `fast`, else with Strided.
template <class Body>
inline void on_views(bool fast, Body body) {
    if (fast)
        body(Contiguous{});
    else
        body(Strided{});
}

// Runs body(views, r) once: with Contiguous and a unit-stride copy of r when
// `plain` (the call writes no code and every array it reads is contiguous)
// and r is contiguous too, else with Strided and r itself.  The result's
// positions end up in r either way.
template <class Body>
inline void on_views(Result& r, bool plain, Body body) {
    on_views(plain && contiguous(r), [&](auto views) {
        if constexpr (std::is_same_v<decltype(views), Contiguous>) {
            auto u = flat(r);
            body(views, u);
            r.term_pos = u.term_pos;
            r.code_pos = u.code_pos;
        } else {
            body(views, r);
        }
    });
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
