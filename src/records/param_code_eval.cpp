// Parameter code and its evaluators: the stored rows of the parametric
// coefficient matrix, evaluated at the current parameter values into one
// triplet per stored term.
#include "module/entry.hpp"
#include "records/param_code.hpp"

namespace pendrix {
namespace {

using paramcode::RecordAtoms;
using paramcode::ValueStack;

// Row r owns stored terms ptrb[r] .. ptre[r]-1, whose programs follow one
// another from atom row_code_ptr[r].  Each term's program runs on the value
// stack and its bottom slot is emitted as (row, low 32 bits of the native
// index, value) at position c; the stack is then emptied for the next term.
// The fixed coefficients are not part of the store: only program values
// are emitted.
template <bool WithRowNumbers>
void evaluate_stored_rows(int64_t nrows, const RecordAtoms& atoms, Array<const int32_t> sizes,
                          Array<const int64_t> varidx, Array<const double> params,
                          Array<const int32_t> row_code_ptr, Array<const int32_t> ptrb,
                          Array<const int32_t> ptre, int32_t base, int32_t& top, Array<int32_t> subi,
                          Array<int32_t> subj, Array<double> val, Array<double> xf64, int32_t& c) {
    for (int64_t r = 0; r < nrows; ++r) {
        const int32_t b = ptrb[r], e = ptre[r];
        if (b >= e) continue;
        int32_t pos = row_code_ptr[r];  // runs on from term to term within the row
        for (int32_t j = b; j < e; ++j) {
            const int32_t n = sizes[j];
            ValueStack vs{xf64, base, top};
            if (n > 0) {
                paramcode::run_program(atoms, pos, n, vs, params);
                pos = wrap_add(pos, n);
            }
            if constexpr (WithRowNumbers) subi[c] = int32_t(r);
            subj[c] = int32_t(uint32_t(uint64_t(varidx[j])));
            val[c] = vs.slot(0);
            c = wrap_add(c, int32_t(1));
            top = 0;
        }
    }
}

}  // namespace
}  // namespace pendrix

// The caller keeps every op_param and op_sum operand within int32: it is truncated to int32.
PENDRIX_ENTRY(25,
              (IN(f64, cconst), IN(i32, code), IN(i64, codenidx), IN(i32, codeptr), IN(i32, codesizes), I(nnz),
               I(nrows), IN(f64, param_value), IN(i32, rowptrb), IN(i32, rowptre), I(base), I(top), OUT(i32, subj),
               OUT(f64, val), OUT(f64, xf64)),
              (V(nnz), V(top)),
              evaluate_stored_rows<false>(nrows, paramcode::RecordAtoms{code, cconst}, codesizes, codenidx,
                                          param_value, codeptr, rowptrb, rowptre, base, top, Array<int32_t>{},
                                          subj, val, xf64, nnz));

// The caller keeps every op_param and op_sum operand within int32: it is truncated to int32.
PENDRIX_ENTRY(128,
              (IN(f64, cconst), IN(i32, code), I(count), IN(i32, param_code_sizes), IN(f64, param_value),
               IN(i64, param_varidx), IN(i32, row_code_ptr), IN(i32, row_param_ptrb), IN(i32, row_param_ptre), I(base),
               I(top), OUT(i32, subi), OUT(i32, subj), OUT(f64, val), OUT(f64, xf64)),
              (V(count), V(top)),
              evaluate_stored_rows<true>(row_param_ptrb.size(), paramcode::RecordAtoms{code, cconst},
                                         param_code_sizes, param_varidx, param_value, row_code_ptr,
                                         row_param_ptrb, row_param_ptre, base, top, subi, subj, val, xf64,
                                         count));
