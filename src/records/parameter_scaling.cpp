// Products of one parameter or a parameter list with a record.
#include "module/entry.hpp"
#include "records/param_products.hpp"

namespace pendrix {
namespace {

// Parameter list times one run of terms: result element i is the operand's
// `nnz` terms times parameter xi32[xpar_base + i].  Only the code segments
// are written, from codeptr[1]; the caller completes the record.
void list_times_terms(const pprod::Operand& e, int32_t nnz, pprod::Ints par, int32_t rnelem, const pprod::Target& r) {
    int32_t a = 0, m = 0;
    pprod::Writer<false> w{r, a, m};
    for (int32_t i = 0; i < rnelem; ++i) {
        if (nnz <= 0) break;
        const int32_t p = par(i);
        for (int32_t t = 0; t < nnz; ++t) w.program(e, t, p);
    }
}

struct ScaledCounts {
    int32_t rnnz, rnelem, rnd, nnz, rhassp, rncodeatom;
};

// One parameter times a whole record: the result has the operand's shape,
// pointers, sparsity and variables, cof 0.0 and the product programs.
void param_times_record(const pprod::Operand& e, Array<const int32_t> wi32, Array<const int64_t> wi64,
                        int32_t shape_base, int32_t sp_base, int32_t paramidx, const pprod::Target& r,
                        int32_t rptr_base, int32_t rshape_base, int32_t rsp_base, const ScaledCounts& n) {
    for (int32_t k = 0; k < n.rnnz; ++k) r.f64.at(r.cof_base, k) = 0.0;
    for (int64_t k = 0; k <= int64_t(n.rnelem); ++k) r.i32.at(rptr_base, k) = wi32.at(e.ptr_base, k);
    for (int32_t k = 0; k < n.rnd; ++k) r.i32.at(rshape_base, k) = wi32.at(shape_base, k);
    for (int32_t t = 0; t < n.nnz; ++t) r.i64.at(r.nidxs_base, t) = wi64.at(e.nidxs_base, t);
    if (n.rhassp != 0)
        for (int32_t k = 0; k < n.rnelem; ++k) r.i64.at(rsp_base, k) = wi64.at(sp_base, k);
    if (n.rncodeatom >= 1) r.i32.at(r.codeptr_base, 0) = 0;
    int32_t a = 0, t = 0;
    pprod::Writer<false> w{r, a, t};
    while (t < n.nnz) w.program(e, t, paramidx);
}

}  // namespace
}  // namespace pendrix

PENDRIX_ENTRY(323,
              (I(cconst_base), I(code_base), I(cof_base), I(hascode), I(nnz), I(xpar_base), I(codeptr_base),
               I(rcconst_base), I(rcode_base), I(rcodeptr_base), OUT(f64, rf64), OUT(i32, ri32), I(rnelem),
               IN(f64, wf64), IN(i32, wi32), IN(i32, xi32)),
              (),
              list_times_terms(
                  pprod::Operand{{wi32, 0, codeptr_base, hascode != 0}, {}, wf64, 0, cof_base, code_base, cconst_base},
                  nnz, pprod::Ints{xi32, xpar_base}, rnelem,
                  pprod::Target{ri32, {}, rf64, 0, 0, rcodeptr_base, rcode_base, rcconst_base}));

PENDRIX_ENTRY(324,
              (I(cconst_base), I(code_base), I(cof_base), I(ncodeatom), I(nidxs_base), I(nnz), I(paramidx), I(ptr_base),
               I(codeptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64),
               I(rhassp), OUTR(i32, ri32), OUT(i64, ri64), I(rncodeatom), I(rnd), I(rnelem), I(rnidxs_base), I(rnnz),
               I(rptr_base), I(rshape_base), I(rsp_base), I(shape_base), I(sp_base), IN(f64, wf64), INR(i32, wi32),
               IN(i64, wi64)),
              (),
              param_times_record(
                  pprod::Operand{{wi32, ptr_base, codeptr_base, ncodeatom > 0}, wi64, wf64, nidxs_base, cof_base,
                                 code_base, cconst_base},
                  wi32, wi64, shape_base, sp_base, paramidx,
                  pprod::Target{ri32, ri64, rf64, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base},
                  rptr_base, rshape_base, rsp_base, ScaledCounts{rnnz, rnelem, rnd, nnz, rhassp, rncodeatom}));
