// Scaling the off-diagonal elements of an axis pair, on a result that starts
// as a copy of the operand: fixed coefficients are multiplied in place, and
// every term's program gets the suffix (op_const, c)(op_mul), c = scale off
// the diagonal and 1.0 on it.
#include "module/entry.hpp"
#include "structure/counting_pass.hpp"
#include "structure/element_copy.hpp"

namespace pendrix::structure {
namespace {

// The pair as five int64 extents (outer, n, middle, n, inner).
struct PairExtents {
    int64_t d0, d1, d2, d3, d4;

    bool on_diagonal(int64_t key) const {
        const int64_t i1 = trunc_rem(trunc_div(key, wrap_mul(wrap_mul(d4, d3), d2)), d1);
        const int64_t i3 = trunc_rem(trunc_div(key, d4), d3);
        return i1 == i3;
    }
    // Visits every element with its diagonal flag: a dense operand's
    // elements in row-major order of the block, numbered from 0; a sparse
    // operand's stored elements, judged by their keys.
    template <class Visit>
    void for_each(bool sparse, int32_t nelem, Array<const int64_t> sp, Visit visit) const {
        if (sparse) {
            for (int32_t e = 0; e < nelem; ++e) visit(int64_t(e), on_diagonal(sp[e]));
            return;
        }
        int64_t e = 0;
        for (int64_t i0 = 0; i0 < d0; ++i0)
            for (int64_t i1 = 0; i1 < d1; ++i1)
                for (int64_t i2 = 0; i2 < d2; ++i2)
                    for (int64_t i3 = 0; i3 < d3; ++i3)
                        for (int64_t i4 = 0; i4 < d4; ++i4) visit(e++, i1 == i3);
    }
};

void scale_coefficients(const PairExtents& pair, bool sparse, int32_t nelem, Array<double> rcof,
                        Array<const int32_t> rptr, double scale, Array<const int64_t> sp) {
    pair.for_each(sparse, nelem, sp, [&](int64_t e, bool diagonal) {
        if (diagonal) return;
        const int32_t q1 = rptr[e + 1];
        for (int32_t q = rptr[e]; q < q1; ++q) rcof[q] *= scale;
    });
}

// Writes the result's code from position 0: every operand term's atoms and
// its scale suffix, in the operand's term order.
void scale_code(const Operand& w, Result& r, const PairExtents& pair, bool sparse, int32_t ncodeatom,
                int32_t nelem, double scale, Array<const int64_t> sp) {
    if (ncodeatom == 0) return;
    r.i32.at(r.codeptr_base, 0) = 0;
    pair.for_each(sparse, nelem, sp, [&](int64_t e, bool diagonal) {
        const double c = diagonal ? 1.0 : scale;
        const int32_t p1 = w.ptr(e + 1);
        for (int32_t t = w.ptr(e); t < p1; ++t) {
            copy_atoms(w, r, t);
            r.put_scale_suffix(c);
            r.end_term_code();
            r.term_pos = wrap_add(r.term_pos, int32_t(1));
        }
    });
}

}  // namespace
}  // namespace pendrix::structure

using namespace pendrix::structure;

PENDRIX_ENTRY(530,
              (L(d0), L(d1), L(d2), L(d3), L(d4), I(hassp), I(nelem), I(rcof_base), OUT(f64, rf64), IN(i32, ri32),
               I(rptr_base), D(scale), I(sp_base), IN(i64, wi64)),
              (),
              scale_coefficients(PairExtents{d0, d1, d2, d3, d4}, hassp != 0, nelem, rf64.segment(rcof_base),
                                 ri32.segment(rptr_base), scale, wi64.segment(sp_base)));

PENDRIX_ENTRY(531,
              (I(cconst_base), I(code_base), I(codeptr_base), L(d0), L(d1), L(d2), L(d3), L(d4), I(hassp), I(ncodeatom),
               I(nelem), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), OUT(f64, rf64),
               OUT_IF(i32, ri32, ncodeatom, ne, 0), D(scale), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (),
              Result r{ri32, {}, rf64, 0, 0, 0, rcodeptr_base, rcode_base, rcconst_base};
              scale_code(Operand{wi32, {}, wf64, ptr_base, 0, 0, codeptr_base, code_base, cconst_base}, r,
                         PairExtents{d0, d1, d2, d3, d4}, hassp != 0, ncodeatom, nelem, scale,
                         wi64.segment(sp_base)));
