// Triangular part of an axis pair.  The result is sparse and lists every
// position of the triangle (i3 <= i1 for the lower, i3 >= i1 for the upper
// triangle, block coordinates of the pair on block axes 1 and 3); a position
// the operand does not store is an empty element.
#include "module/entry.hpp"
#include "structure/counting_pass.hpp"
#include "structure/element_copy.hpp"
#include "structure/pair_block.hpp"

namespace pendrix::structure {
namespace {

// The pair's block, positions in int32.
using Block = PairBlock<int32_t>;

// Visits every triangle position of the block in row-major order.  The
// lower triangle runs i3 from 0 to i1 and never reads dim[3].
template <class Visit>
void for_each_in_triangle(const Block& block, bool lower, Visit visit) {
    const Array<const int32_t>& dim = block.dim;
    for (int32_t i0 = 0; i0 < dim[0]; ++i0)
        for (int32_t i1 = 0; i1 < dim[1]; ++i1)
            for (int32_t i2 = 0; i2 < dim[2]; ++i2) {
                const int32_t from = lower ? 0 : i1;
                for (int32_t i3 = from; lower ? i3 <= i1 : i3 < dim[3]; ++i3)
                    for (int32_t i4 = 0; i4 < dim[4]; ++i4) visit(block.position(i0, i1, i2, i3, i4));
            }
}

void count_triangle(const Operand& w, const Block& block, bool sparse, bool code, int32_t nelem,
                    Array<const int64_t> sp, bool lower, int32_t& rncodeatom, int32_t& rnnz) {
    if (!sparse) {
        for_each_in_triangle(block, lower, [&](int32_t e) { count_element(w, e, code, rnnz, rncodeatom); });
        return;
    }
    for (int32_t e = 0; e < nelem; ++e) {
        const int64_t key = sp[e];
        const int64_t i1 = block.coordinate(key, 1), i3 = block.coordinate(key, 3);
        if (lower ? i3 <= i1 : i3 >= i1) count_element(w, e, code, rnnz, rncodeatom);
    }
}

// Writes the triangle's keys, ascending, from elem_pos on.
void triangle_keys(const Block& block, bool lower, int32_t& elem_pos, Array<int64_t> rsp) {
    for_each_in_triangle(block, lower, [&](int32_t key) {
        rsp[elem_pos] = key;
        elem_pos = wrap_add(elem_pos, int32_t(1));
    });
}

// Gathers the operand's elements at the result's keys: a dense operand's
// element number is the key itself; a sparse operand is merged with the
// keys, both ascending.
void fill_triangle(const Operand& w, Result& r, int32_t rnelem, bool sparse, int32_t nelem, Array<const int64_t> sp,
                   bool code) {
    const Array<const int64_t> keys = read_only(r.i64.segment(r.sp_base));
    if (!sparse) {
        for (int32_t b = 0; b < rnelem; ++b) {
            copy_element(w, r, keys[b], code);
            r.close(b);
        }
        return;
    }
    int32_t b = 0;
    if (nelem >= 1) {
        int32_t i = 0;
        while (b < rnelem) {
            const int64_t have = sp[i], want = keys[b];
            if (have < want) {
                ++i;
            } else if (want < have) {
                r.close(b++);
            } else {
                copy_element(w, r, i, code);
                r.close(b++);
                ++i;
            }
            if (i == nelem) break;
        }
    }
    for (; b < rnelem; ++b) r.close(b);
}

}  // namespace
}  // namespace pendrix::structure

using namespace pendrix::structure;

// The caller keeps the block's size below 2^31: dense element numbers are formed in int32 from the int32 strides.
PENDRIX_ENTRY(536,
              (I(codeptr_base), INR(i32, dim), I(hassp), I(ncodeatom), I(nelem), I(ptr_base), I(rncodeatom), I(rnnz),
               I(sp_base), IN(i32, stride), I(tril), IN(i32, wi32), IN(i64, wi64)),
              (V(rncodeatom), V(rnnz)),
              count_triangle(Operand{wi32, {}, {}, ptr_base, 0, 0, codeptr_base}, Block{dim, stride}, hassp != 0,
                             ncodeatom > 0, nelem, wi64.segment(sp_base), tril != 0, rncodeatom, rnnz));

// The caller keeps the block's size below 2^31: the keys are formed in int32 from the int32 strides.
PENDRIX_ENTRY(538, (INR(i32, dim), I(elem_pos), OUT(i64, ri64), I(rsp_base), IN(i32, stride)),
              (V(elem_pos)),
              triangle_keys(Block{dim, stride}, true, elem_pos, ri64.segment(rsp_base)));

// The caller keeps the block's size below 2^31: the keys are formed in int32 from the int32 strides.
PENDRIX_ENTRY(539, (INR(i32, dim), I(elem_pos), OUT(i64, ri64), I(rsp_base), IN(i32, stride)),
              (V(elem_pos)),
              triangle_keys(Block{dim, stride}, false, elem_pos, ri64.segment(rsp_base)));

PENDRIX_ENTRY(540,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(rnelem), I(hassp), I(nelem),
               I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base),
               OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base), I(rsp_base),
               I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(term_pos)),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                       rsp_base, term_pos, code_pos};
              fill_triangle(Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base,
                                    cconst_base},
                            r, rnelem, hassp != 0, nelem, wi64.segment(sp_base), rncodeatom > 0);
              term_pos = r.term_pos; code_pos = r.code_pos);
