// Symmetric part (E + E^T)/2 of an axis pair.  An element off the diagonal
// lists the terms of E at its position and then those of E at the
// transposed position, each halved (coefficient times 0.5 and, with code,
// the suffix (op_const, 0.5)(op_mul)); a diagonal element is copied as it is.
#include "module/entry.hpp"
#include "structure/element_copy.hpp"
#include "structure/pair_block.hpp"

namespace pendrix::structure {
namespace {

// The pair's block, positions in int64.
using Block = PairBlock<int64_t>;

// The dense count presets 2*nnz terms and 2*(ncodeatom + 2*nnz) atoms, as if
// every element were halved twice; a diagonal element is copied once and
// unchanged, so its share is taken back here.
void correct_dense_sizes(const Operand& w, const Block& block, bool code, int32_t& rncodeatom, int32_t& rnnz) {
    const Array<const int32_t>& dim = block.dim;
    const Array<const int64_t>& stride = block.stride;
    // Without a diagonal position `stride` is never needed and may be None.
    if (dim[0] < 1 || dim[1] < 1 || dim[2] < 1 || dim[4] < 1) return;
    const int64_t step = wrap_add(stride[1], stride[3]);
    for (int32_t i0 = 0; i0 < dim[0]; ++i0)
        for (int32_t i2 = 0; i2 < dim[2]; ++i2)
            for (int32_t i4 = 0; i4 < dim[4]; ++i4)
                for (int32_t d = 0; d < dim[1]; ++d) {
                    int64_t e = wrap_mul(int64_t(i0), stride[0]);
                    e = wrap_add(e, wrap_mul(int64_t(i2), stride[2]));
                    e = wrap_add(e, wrap_mul(int64_t(i4), stride[4]));
                    e = wrap_add(e, wrap_mul(int64_t(d), step));
                    const int32_t terms = w.terms(e);
                    rnnz = wrap_sub(rnnz, terms);
                    if (code) rncodeatom = wrap_sub(rncodeatom, wrap_add(w.atoms(e), wrap_mul(int32_t(4), terms)));
                }
}

// Dense fill, in row-major order; elem_src is the operand element of the
// current position.
void fill_dense_symmetric(const Operand& w, Result& r, const Block& block, int32_t& elem_src, int32_t& elem_pos,
                          bool code) {
    const Array<const int32_t>& dim = block.dim;
    for (int32_t i0 = 0; i0 < dim[0]; ++i0)
        for (int32_t i1 = 0; i1 < dim[1]; ++i1)
            for (int32_t i2 = 0; i2 < dim[2]; ++i2)
                for (int32_t i3 = 0; i3 < dim[3]; ++i3)
                    for (int32_t i4 = 0; i4 < dim[4]; ++i4) {
                        if (i3 == i1) {
                            copy_element(w, r, elem_src, code);
                        } else {
                            copy_element<Copy::halved>(w, r, elem_src, code);
                            // The transposed element; stride[4] is 1 here.
                            copy_element<Copy::halved>(w, r, block.position<Inner::unit>(i0, i3, i2, i1, i4), code);
                        }
                        r.close(elem_pos);
                        elem_pos = wrap_add(elem_pos, int32_t(1));
                        elem_src = wrap_add(elem_src, int32_t(1));
                    }
}

// The merge shared by the sparse count and fill: cursor i over the operand's
// elements in key order, cursor j over the transposed order.  Each step
// hands `step` the position and the elements it holds: one element halved
// (its key has no stored transpose, or it is the transpose of a key that is
// not stored), the diagonal element unchanged, or two elements halved.
struct Merge {
    Array<const int64_t> sp;   // operand keys
    Array<const int32_t> perm; // element numbers by ascending transposed key
    Array<const int64_t> tkey; // transposed key of each element
    int32_t nelem;

    enum class Kind : uint8_t { one, diagonal, two };

    template <class Step>
    void run(int32_t& i, int32_t& j, Step step) const {
        while (i < nelem || j < nelem) {
            const bool has_i = i < nelem, has_j = j < nelem;
            const int32_t p = has_j ? perm[j] : 0;
            const int64_t ti = has_i ? sp[i] : 0, tj = has_j ? tkey[p] : 0;
            if (has_i && (!has_j || ti < tj)) {
                step(Kind::one, ti, i, i);
                ++i;
            } else if (has_j && (!has_i || tj < ti)) {
                step(Kind::one, tj, p, p);
                ++j;
            } else {
                step(p == i ? Kind::diagonal : Kind::two, ti, i, p);
                ++i;
                ++j;
            }
        }
    }
};

void count_sparse_symmetric(const Operand& w, const Merge& merge, bool code, int32_t& rncodeatom, int32_t& rnelem,
                            int32_t& rnnz) {
    if (merge.nelem < 1) return;
    // A halved element costs its atoms plus two suffix atoms per term.
    const auto add = [&](int32_t e, bool halved) {
        const int32_t terms = w.terms(e);
        rnnz = wrap_add(rnnz, terms);
        if (code) {
            rncodeatom = wrap_add(rncodeatom, w.atoms(e));
            if (halved) rncodeatom = wrap_add(rncodeatom, wrap_mul(int32_t(2), terms));
        }
    };
    int32_t i = 0, j = 0;
    merge.run(i, j, [&](Merge::Kind kind, int64_t, int32_t a, int32_t b) {
        rnelem = wrap_add(rnelem, int32_t(1));
        add(a, kind != Merge::Kind::diagonal);
        if (kind == Merge::Kind::two) add(b, true);
    });
}

void fill_sparse_symmetric(const Operand& w, Result& r, const Merge& merge, int32_t& i, int32_t& j,
                           int32_t& elem_pos, bool code) {
    merge.run(i, j, [&](Merge::Kind kind, int64_t position, int32_t a, int32_t b) {
        if (kind == Merge::Kind::diagonal) {
            copy_element(w, r, a, code);
        } else {
            copy_element<Copy::halved>(w, r, a, code);
            if (kind == Merge::Kind::two) copy_element<Copy::halved>(w, r, b, code);
        }
        r.close(elem_pos, position);
        elem_pos = wrap_add(elem_pos, int32_t(1));
    });
}

}  // namespace
}  // namespace pendrix::structure

using namespace pendrix::structure;

PENDRIX_ENTRY(551,
              (I(codeptr_base), I(xperm_base), I(ncodeatom), I(nelem), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz),
               I(sp_base), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64), I(xsp_base)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              count_sparse_symmetric(Operand{wi32, {}, {}, ptr_base, 0, 0, codeptr_base},
                                     Merge{wi64.segment(sp_base), xi32.segment(xperm_base), xi64.segment(xsp_base),
                                           nelem},
                                     ncodeatom > 0, rncodeatom, rnelem, rnnz));

PENDRIX_ENTRY(553,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(xperm_base), I(elem_pos),
               I(i), I(j), I(nelem), I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base),
               I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rncodeatom),
               I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64),
               IN(i32, xi32), IN(i64, xi64), I(xsp_base)),
              (V(code_pos), V(elem_pos), V(i), V(j), V(term_pos)),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                       rsp_base, term_pos, code_pos};
              fill_sparse_symmetric(Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base,
                                            cconst_base},
                                    r,
                                    Merge{wi64.segment(sp_base), xi32.segment(xperm_base), xi64.segment(xsp_base),
                                          nelem},
                                    i, j, elem_pos, rncodeatom != 0);
              term_pos = r.term_pos; code_pos = r.code_pos);

PENDRIX_ENTRY(554,
              (I(codeptr_base), INR(i32, dim), I(ncodeatom), I(ptr_base), I(rncodeatom), I(rnnz), IN(i64, stride),
               IN(i32, wi32)),
              (V(rncodeatom), V(rnnz)),
              correct_dense_sizes(Operand{wi32, {}, {}, ptr_base, 0, 0, codeptr_base}, Block{dim, stride},
                                  ncodeatom > 0, rncodeatom, rnnz));

PENDRIX_ENTRY(556,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), INR(i32, dim), I(elem_src),
               I(nidxs_base), I(term_pos), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base),
               I(elem_pos), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rncodeatom), I(rnidxs_base), I(rptr_base),
               IN(i64, stride), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(elem_src), V(term_pos), V(elem_pos)),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                       0, term_pos, code_pos};
              fill_dense_symmetric(Operand{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base,
                                           cconst_base},
                                   r, Block{dim, stride}, elem_src, elem_pos, rncodeatom != 0);
              term_pos = r.term_pos; code_pos = r.code_pos);
