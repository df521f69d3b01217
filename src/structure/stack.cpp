// Operand tables and stacking of records: the check that the operands fit
// together, the count pass, and the fills for dense operands (any axis) and
// for sparse operands along axis 0.
#include "module/entry.hpp"
#include "structure/element_copy.hpp"

namespace pendrix::structure {
namespace {

// Operand 0 is the reference; every later operand must have its rank and its
// extents on every axis but the stacking one.  Both flags only ever move one
// way: mismatch gets set, alldense gets cleared.
void check_stack(int32_t& alldense, int32_t axis, Array<const int32_t> hassp, int32_t& mismatch, int32_t n,
                 int32_t nd, Array<const int32_t> nds, int32_t shape0_base, Array<const int32_t> shape_base,
                 Array<const int32_t> wi32) {
    for (int32_t i = 1; i < n; ++i) {
        if (mismatch != 0) {
            mismatch = 1;
        } else if (nds[i] != nd) {
            mismatch = 1;
        } else {
            for (int32_t j = 0; j < nd; ++j) {
                if (j == axis) continue;
                if (wi32.at(shape_base[i], j) != wi32.at(shape0_base, j)) {
                    mismatch = 1;
                    break;
                }
            }
        }
        alldense = alldense != 0 && hassp[i] == 0 ? 1 : 0;
    }
}

// Totals of the stacked result; an operand without code costs one filler
// atom per term once the result carries code.
void count_stack(int32_t n, Array<const int32_t> ncodeatom, Array<const int32_t> nelem, Array<const int32_t> nnz,
                 int32_t& hascode, int32_t& rncodeatom, int32_t& rnelem, int32_t& rnnz) {
    if (n < 1) return;
    bool code = hascode != 0;
    for (int32_t i = 0; i < n; ++i) code = code || ncodeatom[i] > 0;
    hascode = code ? 1 : 0;
    for (int32_t i = 0; i < n; ++i) {
        rnnz = wrap_add(rnnz, nnz[i]);
        rnelem = wrap_add(rnelem, nelem[i]);
        if (code) rncodeatom = wrap_add(rncodeatom, ncodeatom[i] >= 1 ? ncodeatom[i] : nnz[i]);
    }
}

// Dense operands, any axis: for each outer index, the slices of operand 0,
// then of operand 1, and so on.
void fill_dense_stack(const OperandTable& table, Result& r, int32_t d0, Array<const int32_t> d1s, int32_t d2,
                      int32_t n, bool code, Array<const int32_t> wi32, Array<const int64_t> wi64,
                      Array<const double> wf64) {
    r.preset_pointers(code);
    int64_t elem_pos = 0;
    for (int32_t o = 0; o < d0; ++o)
        for (int32_t k = 0; k < n; ++k) {
            const int32_t v = d1s[k];
            if (v <= 0) continue;
            const Operand w = table.operand(k, wi32, wi64, wf64);
            const bool own_code = table.has_code(k);
            for (int32_t l = 0; l < v; ++l) {
                const int32_t row = wrap_mul(d2, wrap_add(l, wrap_mul(v, o)));
                for (int32_t m = 0; m < d2; ++m) {
                    copy_element(w, r, wrap_add(m, row), own_code, code);
                    r.close(elem_pos++);
                }
            }
        }
}

// Any operand may be sparse, stacked along axis 0: the operands' elements one
// after another, operand k's linear indexes shifted by the sizes of the
// operands before it.
void fill_stack_axis0(const OperandTable& table, Result& r, Array<const int32_t> hassp, int32_t n, int32_t nd,
                      Array<const int32_t> nelem, Array<const int32_t> shape_base, Array<const int32_t> sp_base,
                      bool code, Array<const int32_t> wi32, Array<const int64_t> wi64, Array<const double> wf64) {
    r.preset_pointers(code);
    int64_t elem_pos = 0;
    int64_t offset = 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t count = nelem[k];
        if (count > 0) {
            const Operand w = table.operand(k, wi32, wi64, wf64);
            const bool own_code = table.has_code(k);
            const bool sparse = hassp[k] != 0;
            for (int32_t d = 0; d < count; ++d) {
                copy_element(w, r, d, own_code, code);
                r.close(elem_pos++, wrap_add(offset, sparse ? wi64.at(sp_base[k], d) : int64_t(d)));
            }
        }
        int64_t size = 1;
        for (int32_t j = 0; j < nd; ++j) size = wrap_mul(size, int64_t(wi32.at(shape_base[k], j)));
        offset = wrap_add(offset, size);
    }
}

}  // namespace
}  // namespace pendrix::structure

using namespace pendrix::structure;

PENDRIX_ENTRY(414,
              (I(alldense), I(axis), IN(i32, hassp), I(mismatch), I(n), I(nd), IN(i32, nds), I(shape0_base),
               IN(i32, shape_base), IN(i32, wi32)),
              (B(alldense), B(mismatch)),
              check_stack(alldense, axis, hassp, mismatch, n, nd, nds, shape0_base, shape_base, wi32));

PENDRIX_ENTRY(416,
              (I(n), IN(i32, ncodeatom), IN(i32, nelem), IN(i32, nnz), I(hascode), I(rncodeatom), I(rnelem), I(rnnz)),
              (B(hascode), V(rncodeatom), V(rnelem), V(rnnz)),
              count_stack(n, ncodeatom, nelem, nnz, hascode, rncodeatom, rnelem, rnnz));

PENDRIX_ENTRY(422,
              (IN(i32, cconst), IN(i32, code), IN(i32, codeptr), IN(i32, cof_base), I(d0), IN(i32, d1s), I(d2), I(n),
               IN(i32, ncodeatom), IN(i32, nidxs_base), I(hascode), IN(i32, ptr_base), I(rcconst_base), I(rcode_base),
               I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base),
               I(rptr_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base};
              fill_dense_stack(OperandTable{ptr_base, nidxs_base, cof_base, codeptr, code, cconst, ncodeatom}, r, d0,
                               d1s, d2, n, hascode != 0, wi32, wi64, wf64));

PENDRIX_ENTRY(425,
              (IN(i32, cconst), IN(i32, code), IN(i32, codeptr), IN(i32, cof_base), IN(i32, hassp), I(n),
               IN(i32, ncodeatom), I(nd), IN(i32, nelem), IN(i32, nidxs_base), IN(i32, ptr_base), I(rcconst_base),
               I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64),
               I(rncodeatom), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(i32, shape_base), IN(i32, sp_base),
               IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (),
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                       rsp_base};
              fill_stack_axis0(OperandTable{ptr_base, nidxs_base, cof_base, codeptr, code, cconst, ncodeatom}, r,
                               hassp, n, nd, nelem, shape_base, sp_base, rncodeatom > 0, wi32, wi64, wf64));
