// alpha*A + beta*B of two records on the w-stack, written as a new record on the
// r-stack: elements paired by position, dense with sparse, or sparse with sparse.
// Each result element holds A's terms of its position, then B's, each scaled by
// its operand's weight; equal native indexes are left for normalisation to merge.
#include "algebra/weighted_term.hpp"
#include "module/entry.hpp"

namespace pendrix::algebra {
namespace {

// One operand with its weight and its code rule in the sum; W is an Operand
// on strided or unit-stride views, Rule a CodeRule or NoCode (see on_views).
template <class W, class Rule>
struct Weighted {
    W x;
    double c;
    Rule rule;

    template <class R>
    void copy(R& r, int64_t e) const {
        weighted_element(x, r, e, c, rule);
    }
};

// The sum's two operands on one w-stack and the result, run through
// body(a, b, r) once: on unit-stride views when no record carries code, the
// stacks are contiguous and the call writes anything, else as given.
struct SumOperands {
    Operand a, b;
    double alpha, beta;
    int32_t ahascode, bhascode, rhascode;

    template <class Body>
    void run(Result& r, bool work, Body body) const {
        const bool plain = ahascode <= 0 && bhascode <= 0 && rhascode <= 0;
        on_views(r, work && plain && contiguous(a), [&](auto views, auto& u) {
            body(views, weighted(views, a, alpha, ahascode), weighted(views, b, beta, bhascode), u);
        });
    }

private:
    template <class Views>
    auto weighted(Views, const Operand& x, double c, int32_t hascode) const {
        const auto v = Views::view(x);
        const auto rule = Views::rule(CodeRule::by_operand(hascode > 0, rhascode > 0));
        return Weighted<std::remove_const_t<decltype(v)>, std::remove_const_t<decltype(rule)>>{v, c, rule};
    }
};

template <class A, class B, class R>
void sum_paired(const A& a, const B& b, R& r, int32_t n) {
    for (int32_t u = 0; u < n; ++u) {
        a.copy(r, u);
        b.copy(r, u);
        r.close(u);
    }
}

// Merges A's positions (0, 1, ...) with B's keys from the cursors on; each
// step makes one result element.
template <class A, class B, class R, class Keys>
void sum_dense_sparse(const A& a, const B& b, R& r, int32_t& elem_pos, int32_t& apos, int32_t& bpos, int32_t anelem,
                      int32_t bnelem, Keys bsp) {
    while (apos < anelem || bpos < bnelem) {
        const bool take_a = apos < anelem;
        const bool take_b = bpos < bnelem;
        const int64_t key = take_b ? bsp[bpos] : 0;
        if (take_a && (!take_b || int64_t(apos) < key)) {
            a.copy(r, apos++);
        } else if (!take_a || key < int64_t(apos)) {
            b.copy(r, bpos++);
        } else {
            a.copy(r, apos++);
            b.copy(r, bpos++);
        }
        r.close(elem_pos);
        elem_pos = wrap_add(elem_pos, int32_t(1));
    }
}

template <class A, class B, class R, class Keys>
void sum_sparse(const A& a, const B& b, R& r, bool rcode, int32_t anelem, int32_t bnelem, Keys asp, Keys bsp) {
    r.preset_pointers(rcode);
    int64_t e = 0;
    int32_t i = 0, j = 0;
    while (i < anelem && j < bnelem) {
        const int64_t ka = asp[i], kb = bsp[j];
        if (ka <= kb) a.copy(r, i++);
        if (kb <= ka) b.copy(r, j++);
        r.close(e++, ka < kb ? ka : kb);
    }
    for (; i < anelem; ++i) {
        a.copy(r, i);
        r.close(e++, asp[i]);
    }
    for (; j < bnelem; ++j) {
        b.copy(r, j);
        r.close(e++, bsp[j]);
    }
}

// Makes the same comparisons as sum_sparse, so acc grows by the number of elements that fill
// closes. For {1, 4} and {4, 6} the loop counts 2 and the tail adds 1, giving 3.
int32_t union_size(int32_t acc, int32_t anelem, int32_t bnelem, Array<const int64_t> asp, Array<const int64_t> bsp) {
    int32_t i = 0, j = 0;
    while (i < anelem && j < bnelem) {
        const int64_t ka = asp[i], kb = bsp[j];
        i += ka <= kb;
        j += kb <= ka;
        acc = wrap_add(acc, int32_t(1));
    }
    // One list is exhausted here, so its difference is 0 and the other's leftover keys are counted
    // without being read.
    acc = wrap_add(acc, wrap_sub(anelem, i));
    return wrap_add(acc, wrap_sub(bnelem, j));
}

}  // namespace
}  // namespace pendrix::algebra

using namespace pendrix::algebra;

// Operands A and B of a row (argument prefixes a and b) with their weights
// and code flags, and the result R.
#define SUM_OPERAND(x) \
    Operand { wi32, wi64, wf64, x##ptr_base, x##nidxs_base, x##cof_base, x##codeptr_base, x##code_base, x##cconst_base }
#define SUM_OPERANDS \
    SumOperands { SUM_OPERAND(a), SUM_OPERAND(b), alpha, beta, ahascode, bhascode, rhascode }
#define SUM_RESULT \
    Result { ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base }

PENDRIX_ENTRY(489,
              (I(acconst_base), I(bcconst_base), I(acode_base), I(bcode_base), I(code_pos), I(acodeptr_base),
               I(bcodeptr_base), I(acof_base), I(bcof_base), I(term_pos), D(alpha), D(beta), I(ahascode),
               I(bhascode), I(anidxs_base), I(bnidxs_base), I(aptr_base), I(bptr_base), I(rcconst_base),
               I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64),
               I(rhascode), I(n), I(rnidxs_base), I(rptr_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(term_pos)),
              at_positions(SUM_RESULT, code_pos, term_pos, [&](Result& r) {
                  SUM_OPERANDS.run(r, n > 0, [&](auto, const auto& a, const auto& b, auto& u) {
                      sum_paired(a, b, u, n);
                  });
              }));

PENDRIX_ENTRY(491,
              (I(acconst_base), I(bcconst_base), I(acode_base), I(bcode_base), I(code_pos), I(acodeptr_base),
               I(bcodeptr_base), I(acof_base), I(bcof_base), I(elem_pos), I(apos), I(bpos), D(alpha), D(beta),
               I(ahascode), I(bhascode), I(anelem), I(bnelem), I(anidxs_base), I(bnidxs_base), I(term_pos),
               I(aptr_base), I(bptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base),
               OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rhascode), I(rnidxs_base), I(rptr_base),
               I(bsp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(elem_pos), V(apos), V(bpos), V(term_pos)),
              at_positions(SUM_RESULT, code_pos, term_pos, [&](Result& r) {
                  SUM_OPERANDS.run(r, apos < anelem || bpos < bnelem,
                                   [&](auto views, const auto& a, const auto& b, auto& u) {
                                       sum_dense_sparse(a, b, u, elem_pos, apos, bpos, anelem, bnelem,
                                                        views.view(wi64.segment(bsp_base)));
                                   });
              }));

PENDRIX_ENTRY(493, (I(anelem), I(bnelem), I(acc), I(asp_base), I(bsp_base), IN(i64, wi64)),
              (V(acc)),
              acc = union_size(acc, anelem, bnelem, wi64.segment(asp_base), wi64.segment(bsp_base)));

PENDRIX_ENTRY(495,
              (I(acconst_base), I(bcconst_base), I(acode_base), I(bcode_base), I(acodeptr_base), I(bcodeptr_base),
               I(acof_base), I(bcof_base), D(alpha), D(beta), I(ahascode), I(bhascode), I(anelem), I(bnelem),
               I(anidxs_base), I(bnidxs_base), I(aptr_base), I(bptr_base), I(rcconst_base), I(rcode_base),
               I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rhascode),
               I(rnidxs_base), I(rptr_base), I(rsp_base), I(asp_base), I(bsp_base), IN(f64, wf64), IN(i32, wi32),
               IN(i64, wi64)),
              (),
              Result r = SUM_RESULT;
              r.sp_base = rsp_base;
              SUM_OPERANDS.run(r, anelem > 0 || bnelem > 0, [&](auto views, const auto& a, const auto& b, auto& u) {
                  sum_sparse(a, b, u, rhascode > 0, anelem, bnelem, views.view(wi64.segment(asp_base)),
                             views.view(wi64.segment(bsp_base)));
              }));

#undef SUM_OPERAND
#undef SUM_OPERANDS
#undef SUM_RESULT
