// Repeating a record along an axis: result coordinate l*d1 + m on the axis
// (l < reps) copies operand coordinate m, the other coordinates unchanged.
// One call writes the whole result, shape included, in row-major order.
#include "module/entry.hpp"
#include "structure/element_copy.hpp"

namespace pendrix::structure {
namespace {

struct Repeat {
    int32_t d0, d1, d2;  // extents before, on and after the axis
    int32_t reps, rd1;   // copies, and the result's extent on the axis (reps*d1)
};

void repeat_dense(const Operand& w, Result& r, const Repeat& p, bool code) {
    const int32_t block = wrap_mul(p.d1, p.d2);
    int64_t n = 0;
    for (int32_t o = 0; o < p.d0; ++o) {
        const int32_t start = wrap_mul(o, block);
        for (int32_t l = 0; l < p.reps; ++l)
            for (int32_t k = 0; k < block; ++k) {
                copy_element(w, r, wrap_add(start, k), code);
                r.close(n++);
            }
    }
}

// The stored elements are taken one outer block at a time; each block is
// emitted reps times with its axis coordinates shifted by l*d1, which keeps
// the result's linear indexes increasing.
void repeat_sparse(const Operand& w, Result& r, const Repeat& p, Array<const int64_t> sp, int32_t nelem, bool code) {
    // Linear indexes of a sparse record pass 2^31 routinely: the block extent
    // is formed in 64 bits.
    const int64_t d1 = p.d1, d2 = p.d2;
    const int64_t block = wrap_mul(d1, d2);
    int64_t n = 0;
    int32_t u = 0;
    while (u < nelem) {
        const int64_t h = sp[u];
        const int64_t next = wrap_add(wrap_sub(h, trunc_rem(h, block)), block);
        int32_t end = u + 1;
        while (end < nelem && sp[end] < next) ++end;
        for (int32_t l = 0; l < p.reps; ++l) {
            const int64_t shift = wrap_mul(int64_t(l), d1);
            for (int32_t k = u; k < end; ++k) {
                const int64_t lin = sp[k];
                const int64_t outer = trunc_div(lin, block);
                const int64_t m = trunc_rem(trunc_div(lin, d2), d1);
                const int64_t inner = trunc_rem(lin, d2);
                const int64_t row = wrap_add(wrap_add(wrap_mul(outer, int64_t(p.rd1)), m), shift);
                copy_element(w, r, k, code);
                r.close(n++, wrap_add(wrap_mul(row, d2), inner));
            }
        }
        u = end;
    }
}

void repeat(const Operand& w, Result& r, const Repeat& p, int32_t axis, bool sparse, int32_t nd, int32_t nelem,
            int32_t ncodeatom, int32_t rncodeatom, Array<const int32_t> shape, Array<int32_t> rshape,
            Array<const int64_t> sp) {
    for (int32_t k = 0; k < nd; ++k) rshape[k] = shape[k];
    rshape[axis] = p.rd1;
    r.preset_pointers(rncodeatom != 0);
    if (sparse)
        repeat_sparse(w, r, p, sp, nelem, ncodeatom > 0);
    else
        repeat_dense(w, r, p, ncodeatom > 0);
}

}  // namespace
}  // namespace pendrix::structure

using namespace pendrix::structure;

PENDRIX_ENTRY(412,
              (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(d0), I(d1), I(d2), I(axis), I(hassp),
               I(reps), I(ncodeatom), I(nd), I(nelem), I(nidxs_base), I(ptr_base), I(rcconst_base), I(rcode_base),
               I(rcodeptr_base), I(rcof_base), I(rd1), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rncodeatom),
               I(rnidxs_base), I(rptr_base), I(rshape_base), I(rsp_base), I(shape_base), I(sp_base), IN(f64, wf64),
               IN(i32, wi32), IN(i64, wi64)),
              (),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                       rsp_base};
              repeat(Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base, cconst_base},
                     r, Repeat{d0, d1, d2, reps, rd1}, axis, hassp != 0, nd, nelem, ncodeatom, rncodeatom,
                     wi32.segment(shape_base), ri32.segment(rshape_base), wi64.segment(sp_base)));
