// Products of records with parameter vectors: the inner product p.E (one
// element holding the product terms of every matched element) and the
// element-wise product p*E (one sparse element per matched element).
#include "module/entry.hpp"
#include "records/param_products.hpp"

namespace pendrix {
namespace {

using pprod::Ints;
using pprod::Keys;

// Merge-join of a sparse record's elements (by sp) with a parameter
// vector's entries (by key), both ascending, from cursors i and j; `match`
// sees each equal pair.  Stops as soon as either side is used up.
template <class Match>
void merge_join(Keys sp, int32_t nelem, Keys key, int32_t pnnz, int32_t& i, int32_t& j, Match match) {
    while (i < nelem && j < pnnz) {
        const int64_t a = sp(i), b = key(j);
        if (a < b) {
            ++i;
        } else if (b < a) {
            ++j;
        } else {
            match(i, j);
            ++i;
            ++j;
        }
    }
}

// Count pass of both products; `elements` counts one result element per
// match (sparse E) or sets the count to pnnz (dense E).
void vector_count(const pprod::Sizes& s, int32_t hassp, Keys sp, int32_t nelem, Keys key, int32_t pnnz,
                  int32_t& rncodeatom, int32_t& rnnz, int32_t* rnelem) {
    if (hassp != 0) {
        if (nelem <= 0 || pnnz <= 0) return;
        int32_t i = 0, j = 0;
        merge_join(sp, nelem, key, pnnz, i, j, [&](int32_t e, int32_t) {
            s.add(e, rnnz, rncodeatom);
            if (rnelem != nullptr) *rnelem = wrap_add(*rnelem, int32_t(1));
        });
        return;
    }
    if (rnelem != nullptr) *rnelem = pnnz;
    for (int32_t k = 0; k < pnnz; ++k) s.add(key(k), rnnz, rncodeatom);
}

// Inner product fill, sparse E: the matched elements' product terms one
// after the other; cursors and positions come back advanced.
void inner_fill_sparse(const pprod::Operand& e, Keys sp, int32_t nelem, Keys key, Ints par, int32_t pnnz,
                       const pprod::Target& r, int32_t& code_pos, int32_t& term_pos, int32_t& i, int32_t& j) {
    pprod::Writer<true> w{r, code_pos, term_pos};
    merge_join(sp, nelem, key, pnnz, i, j, [&](int32_t el, int32_t k) { w.element(e, el, par, k); });
}

// Inner product fill, dense E: entry k picks element key(k).
void inner_fill_dense(const pprod::Operand& e, Keys key, Ints par, int32_t pnnz, const pprod::Target& r,
                      int32_t& code_pos, int32_t& term_pos) {
    pprod::Writer<true> w{r, code_pos, term_pos};
    for (int32_t k = 0; k < pnnz; ++k) w.element(e, key(k), par, k);
}

// Element-wise fill, sparse E: one result element per match, keyed by the
// common linear index, even when the matched element has no terms.
void elementwise_fill_sparse(const pprod::Operand& e, Keys sp, int32_t nelem, Keys key, Ints par, int32_t pnnz,
                             const pprod::Target& r, pprod::Closer out, int32_t& code_pos, int32_t& term_pos,
                             int32_t& i, int32_t& j) {
    pprod::Writer<true> w{r, code_pos, term_pos};
    merge_join(sp, nelem, key, pnnz, i, j, [&](int32_t el, int32_t k) {
        w.element(e, el, par, k);
        out.close(term_pos, sp(el));
    });
}

// Element-wise fill, dense E: result element k for entry k, numbered from 0
// whatever positions came before.
void elementwise_fill_dense(const pprod::Operand& e, Keys key, Ints par, int32_t pnnz, const pprod::Target& r,
                            pprod::Closer out, int32_t& code_pos, int32_t& term_pos) {
    pprod::Writer<true> w{r, code_pos, term_pos};
    for (int32_t k = 0; k < pnnz; ++k) {
        w.element(e, key(k), par, k);
        out.close(term_pos, key(k));
    }
}

}  // namespace
}  // namespace pendrix

PENDRIX_ENTRY(341,
              (I(codeptr_base), I(hassp), I(ncodeatom), I(nelem), I(pnnz), I(xsp_base), I(ptr_base), I(rncodeatom),
               I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64), IN(i64, xi64)),
              (V(rncodeatom), V(rnnz)),
              vector_count(PP_SIZES, hassp, Keys{wi64, sp_base}, nelem, Keys{xi64, xsp_base}, pnnz, rncodeatom, rnnz,
                           nullptr));

PENDRIX_ENTRY(343,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(i), I(ncodeatom), I(nelem),
               I(nidxs_base), I(term_pos), I(j), I(xpar_base), I(pnnz), I(xsp_base), I(ptr_base), I(rcconst_base),
               I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64),
               I(rnidxs_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (V(code_pos), V(i), V(term_pos), V(j)),
              inner_fill_sparse(PP_OPERAND, Keys{wi64, sp_base}, nelem, Keys{xi64, xsp_base}, Ints{xi32, xpar_base},
                                pnnz, PP_TARGET, code_pos, term_pos, i, j));

PENDRIX_ENTRY(344,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ncodeatom), I(nidxs_base),
               I(term_pos), I(xpar_base), I(pnnz), I(xsp_base), I(ptr_base), I(rcconst_base), I(rcode_base),
               I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base),
               IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (V(code_pos), V(term_pos)),
              inner_fill_dense(PP_OPERAND, Keys{xi64, xsp_base}, Ints{xi32, xpar_base}, pnnz, PP_TARGET, code_pos,
                               term_pos));

PENDRIX_ENTRY(345,
              (I(codeptr_base), I(hassp), I(ncodeatom), I(nelem), I(pnnz), I(xsp_base), I(ptr_base), I(rncodeatom),
               I(rnelem), I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64), IN(i64, xi64)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              vector_count(PP_SIZES, hassp, Keys{wi64, sp_base}, nelem, Keys{xi64, xsp_base}, pnnz, rncodeatom, rnnz,
                           &rnelem));

PENDRIX_ENTRY(348,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(i), I(elem_pos), I(ncodeatom),
               I(nelem), I(nidxs_base), I(term_pos), I(j), I(xpar_base), I(pnnz), I(xsp_base), I(ptr_base),
               I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32),
               OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64), IN(i32, wi32),
               IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (V(code_pos), V(i), V(elem_pos), V(term_pos), V(j)),
              elementwise_fill_sparse(PP_OPERAND, Keys{wi64, sp_base}, nelem, Keys{xi64, xsp_base},
                                      Ints{xi32, xpar_base}, pnnz, PP_TARGET, PP_CLOSER(elem_pos), code_pos, term_pos,
                                      i, j));

PENDRIX_ENTRY(349,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ncodeatom), I(nidxs_base),
               I(term_pos), I(xpar_base), I(pnnz), I(xsp_base), I(ptr_base), I(rcconst_base), I(rcode_base),
               I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base),
               I(rptr_base), I(rsp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (V(code_pos), V(term_pos)), int32_t elem = 0;
              elementwise_fill_dense(PP_OPERAND, Keys{xi64, xsp_base}, Ints{xi32, xpar_base}, pnnz, PP_TARGET,
                                     PP_CLOSER(elem), code_pos, term_pos));
