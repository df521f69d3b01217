// Leaf records of variables, shapes and parameters: caller data written as
// record segments at bases the caller reserved.  Every record built here has
// one term per element, so its pointer segment is 0, 1, ..., nelem.
#include <cstdint>

#include "module/entry.hpp"
#include "records/record.hpp"

namespace pendrix {
namespace {

using records::copy_run;
using records::fill_run;
using records::seg;
using records::unit_pointers;

// Shape push: the nd extents of `shape` into `ri32` from `base`.
void push_shape(int32_t nd, Array<int32_t> ri32, int32_t base, Array<const int32_t> shape) {
    copy_run(seg(ri32, base), seg(shape, 0), nd);
}

// Sparsity push: the pattern as given, only for a sparse record.
void push_sparsity(int32_t hassp, int32_t nelem, Array<int64_t> ri64, int32_t rsp_base,
                   Array<const int64_t> sparsity) {
    if (hassp != 0) copy_run(seg(ri64, rsp_base), seg(sparsity, 0), nelem);
}

// Variable push: nnz elements, each the one term (nativeidxs[k], 1.0).
void push_variable(int32_t cof_base, int32_t hassp, Array<const int64_t> nativeidxs, int32_t nidxs_base,
                   int32_t nnz, int32_t ptr_base, Array<double> rf64, Array<int32_t> ri32, Array<int64_t> ri64,
                   int32_t sp_base, Array<const int64_t> sparsity) {
    unit_pointers(seg(ri32, ptr_base), nnz);
    if (nnz < 1) return;
    copy_run(seg(ri64, nidxs_base), seg(nativeidxs, 0), nnz);
    if (hassp != 0) copy_run(seg(ri64, sp_base), seg(sparsity, 0), nnz);
    fill_run(seg(rf64, cof_base), nnz, 1.0);
}

// Variable body: pointers of nelem one-term elements and nnz coefficients
// 1.0; the native indexes (and the shape) come from separate calls.
void variable_body(int32_t cof_base, int32_t nelem, int32_t nnz, int32_t ptr_base, Array<double> f64,
                   Array<int32_t> i32) {
    unit_pointers(seg(i32, ptr_base), nelem);
    fill_run(seg(f64, cof_base), nnz, 1.0);
}

// Parameter push: nelem elements, each one constant-slot term with cof 0.0
// and the one-atom program (op_param, p), so its coefficient is the value
// of parameter p = nidxs[i].
void push_parameter(int32_t hassp, int32_t nd, int32_t nelem, Array<const int32_t> nidxs, int32_t rcconst_base,
                    int32_t rcode_base, int32_t rcodeptr_base, int32_t rcof_base, Array<double> rf64,
                    Array<int32_t> ri32, Array<int64_t> ri64, int32_t rnidxs_base, int32_t rptr_base,
                    int32_t rshape_base, int32_t rsp_base, Array<const int32_t> shape, Array<const int64_t> sp) {
    constexpr int32_t op_param = 1;
    // Pointer slot 0 even for an empty record.
    ri32.at(rptr_base, 0) = 0;
    copy_run(seg(ri32, rshape_base), seg(shape, 0), nd);
    if (nelem >= 1) {
        fill_run(seg(ri64, rnidxs_base), nelem, 0);
        fill_run(seg(rf64, rcof_base), nelem, 0.0);
    }
    unit_pointers(seg(ri32, rptr_base), nelem);
    // With no element the record has no code, so no codeptr either.
    if (nelem >= 1) unit_pointers(seg(ri32, rcodeptr_base), nelem);
    if (hassp != 0 && nelem >= 1) copy_run(seg(ri64, rsp_base), seg(sp, 0), nelem);
    const auto code = seg(ri32, rcode_base);
    const auto cconst = seg(rf64, rcconst_base);
    for (int64_t i = 0; i < nelem; ++i) {
        code[i] = op_param;
        cconst[i] = double(nidxs[i]);
    }
}

}  // namespace
}  // namespace pendrix

PENDRIX_ENTRY(139, (I(nd), OUT(i32, ri32), IN(i32, shape), I(shape_base)),
              (),
              push_shape(nd, ri32, shape_base, shape));

PENDRIX_ENTRY(140,
              (I(cof_base), I(hassp), IN(i64, nativeidxs), I(nidxs_base), I(nnz), I(ptr_base), OUT(f64, rf64),
               OUTR(i32, ri32), OUT(i64, ri64), I(sp_base), IN(i64, sparsity)),
              (),
              push_variable(cof_base, hassp, nativeidxs, nidxs_base, nnz, ptr_base, rf64, ri32, ri64, sp_base,
                            sparsity));

PENDRIX_ENTRY(302,
              (I(hassp), I(nd), I(nelem), IN(i32, nidxs), I(rcconst_base), I(rcode_base), I(rcodeptr_base),
               I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base),
               I(rshape_base), I(rsp_base), IN(i32, shape), IN(i64, sp)),
              (),
              push_parameter(hassp, nd, nelem, nidxs, rcconst_base, rcode_base, rcodeptr_base, rcof_base, rf64, ri32,
                             ri64, rnidxs_base, rptr_base, rshape_base, rsp_base, shape, sp));

PENDRIX_ENTRY(388, (I(nd), OUT(i32, ri32), I(rshape_base), IN(i32, shape)),
              (),
              push_shape(nd, ri32, rshape_base, shape));

PENDRIX_ENTRY(389, (I(hassp), I(nelem), OUT(i64, ri64), I(rsp_base), IN(i64, sparsity)),
              (),
              push_sparsity(hassp, nelem, ri64, rsp_base, sparsity));

PENDRIX_ENTRY(401, (I(nd), OUT(i32, ri32), IN(i32, rshape), I(rshape_base)),
              (),
              push_shape(nd, ri32, rshape_base, rshape));

PENDRIX_ENTRY(487,
              (I(cof_base), OUT(f64, f64), OUTR(i32, i32), I(nd), I(nelem), I(nnz), I(ptr_base), I(rshape_base),
               IN(i32, shape)),
              (),
              push_shape(nd, i32, rshape_base, shape);
              variable_body(cof_base, nelem, nnz, ptr_base, f64, i32));

PENDRIX_ENTRY(558, (I(cof_base), I(nelem), I(nnz), I(ptr_base), OUT(f64, rf64), OUTR(i32, ri32)),
              (),
              variable_body(cof_base, nelem, nnz, ptr_base, rf64, ri32));
