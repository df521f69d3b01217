// Constant triplet matrix times a one-element record: one scaled copy of the
// record per stored matrix entry, as a sparse result in a single fill.
//
// Result element i sits at msubi[i]*mcols + msubj[i]; elements count from 0
// while terms and atoms continue from the positions passed in.
#include "algebra/matrix_products.hpp"
#include "module/entry.hpp"

namespace pendrix::algebra {
namespace {

void fill(const Operand& w, int32_t nnz, const Triplets& m, int32_t mnnz, int32_t mcols, bool code, Result& r) {
    // codeptr[0] belongs to this fill whenever the record has code, even
    // when M has no entry.
    if (code) r.i32.at(r.codeptr_base, 0) = 0;
    const CodeRule rule = CodeRule::product(code);
    for (int32_t i = 0; i < mnnz; ++i) {
        for (int32_t t = 0; t < nnz; ++t) weighted_term(w, r, t, m.val[i], rule);
        r.close(i, linear(m.subi[i], mcols, m.subj[i]));
    }
}

}  // namespace
}  // namespace pendrix::algebra

using namespace pendrix::algebra;

// ri32 is required when the record has code: codeptr[0] is written then.
PENDRIX_ENTRY(451, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(mcols), I(mnnz),
               IN(i32, msubi), IN(i32, msubj), IN(f64, mval), I(ncodeatom), I(nidxs_base), I(nnz), I(term_pos),
               I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64),
               OUT_IF(i32, ri32, ncodeatom, gt, 0), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base),
               IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(term_pos)),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                       rsp_base, term_pos, code_pos};
              fill(Operand{wi32, wi64, wf64, 0, nidxs_base, cof_base, codeptr_base, code_base, cconst_base}, nnz,
                   Triplets{msubi, msubj, mval}, mnnz, mcols, ncodeatom > 0, r);
              code_pos = r.code_pos;
              term_pos = r.term_pos);
