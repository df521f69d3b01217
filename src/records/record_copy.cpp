// Record copy and densify: a whole record from the w-stack to the r-stack,
// a sparse one turned dense on the way.  Terms and code are copied as they
// are, so every relative pointer stays valid.
#include <cstdint>

#include "module/entry.hpp"
#include "records/record.hpp"

namespace pendrix {
namespace {

using records::Bases;
using records::copy_run;
using records::fill_run;
using records::Header;
using records::record_segs;

void copy_record(const Header& h, const Bases& from, const Bases& to, int32_t rnelem, Array<double> rf64,
                 Array<int32_t> ri32, Array<int64_t> ri64, Array<const double> wf64, Array<const int32_t> wi32,
                 Array<const int64_t> wi64) {
    const auto w = record_segs(wi32, wi64, wf64, from);
    const auto r = record_segs(ri32, ri64, rf64, to);

    copy_run(r.shape, w.shape, h.nd);
    copy_run(r.nidxs, w.nidxs, h.nnz);
    copy_run(r.cof, w.cof, h.nnz);
    if (h.has_code()) {
        copy_run(r.codeptr, w.codeptr, int64_t(h.nnz) + 1);
        copy_run(r.code, w.code, h.ncodeatom);
        copy_run(r.cconst, w.cconst, h.ncodeatom);
    }

    if (!h.sparse()) {
        copy_run(r.ptr, w.ptr, int64_t(rnelem) + 1);
        return;
    }
    // Densify: each stored element's term count goes to the slot after its
    // linear index (stored, not added: the indexes are distinct), and the
    // prefix sums turn the counts into pointers.  Since the pattern
    // increases, the terms are already in linear-index order.
    fill_run(r.ptr, int64_t(rnelem) + 1, 0);
    for (int64_t i = 0; i < h.nelem; ++i) r.ptr[w.sp[i] + 1] = wrap_sub(w.ptr[i + 1], w.ptr[i]);
    for (int64_t j = 0; j < rnelem; ++j) r.ptr[j + 1] = wrap_add(r.ptr[j + 1], r.ptr[j]);
}

}  // namespace
}  // namespace pendrix

PENDRIX_ENTRY(542,
              (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(hassp), I(ncodeatom), I(nd), I(nelem),
               I(nidxs_base), I(nnz), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base),
               OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rnelem), I(rnidxs_base), I(rptr_base), I(rshape_base),
               I(shape_base), I(sp_base), IN(f64, wf64), INR(i32, wi32), IN(i64, wi64)),
              (),
              copy_record(records::Header{nd, nelem, nnz, ncodeatom, hassp},
                          records::Bases{shape_base, ptr_base, sp_base, nidxs_base, cof_base, codeptr_base, code_base,
                                         cconst_base},
                          records::Bases{rshape_base, rptr_base, 0, rnidxs_base, rcof_base, rcodeptr_base, rcode_base,
                                         rcconst_base},
                          rnelem, rf64, ri32, ri64, wf64, wi32, wi64));
