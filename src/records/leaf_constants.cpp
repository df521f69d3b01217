// Leaf records of constants, constant matrices and affine rows.  Constants
// are terms on the constant slot, native index 0.
#include <cstdint>

#include "module/entry.hpp"
#include "records/record.hpp"

namespace pendrix {
namespace {

using records::copy_run;
using records::count_up;
using records::fill_run;
using records::seg;
using records::unit_pointers;

// A constant entry gets a term unless it is zero; NaN compares unordered
// and so counts as non-zero, -0.0 does not.
inline bool stored_constant(double x) { return !(x == 0.0); }

// Constant vector, count pass: the number of entries of the whole `bfix`
// that get a term, added to `nnz`.
int32_t count_constants(Array<const double> bfix, int32_t nnz) {
    for (int64_t k = 0; k < bfix.size(); ++k)
        if (stored_constant(bfix[k])) count_up(nnz);
    return nnz;
}

// Constant vector, fill pass: one constant-slot term per stored entry of
// the first nelem entries, pointer entries 1 onward after each element
// (entry 0 is the caller's), the running term count `nnz` in and out.
int32_t fill_constants(Array<const double> bfix, int32_t nelem, int32_t nnz, int32_t rcof_base,
                       Array<double> rf64, Array<int32_t> ri32, Array<int64_t> ri64, int32_t rnidxs_base,
                       int32_t rptr_base) {
    const auto ptr = seg(ri32, rptr_base);
    const auto nidxs = seg(ri64, rnidxs_base);
    const auto cof = seg(rf64, rcof_base);
    for (int32_t i = 0; i < nelem; ++i) {
        const double x = bfix[i];
        if (stored_constant(x)) {
            nidxs[nnz] = 0;
            cof[nnz] = x;
            count_up(nnz);
        }
        records::close_element(ptr, i, nnz);
    }
    return nnz;
}

// A constant sparse matrix whose every entry multiplies the variable
// `varidx`: one term per stored element.  The linear index row * ncols +
// col is formed in 64 bits, so matrices with 2^31 positions or more keep a
// strictly increasing pattern.
void push_matrix_terms(int32_t cof_base, Array<double> f64, int32_t hassp, Array<int32_t> i32, Array<int64_t> i64,
                       Array<const double> mcof, int32_t mncols, Array<const int32_t> msubi,
                       Array<const int32_t> msubj, int32_t nelem, int32_t nidxs_base, int32_t nnz,
                       int32_t ptr_base, int32_t sp_base, int64_t varidx) {
    copy_run(seg(f64, cof_base), seg(mcof, 0), nnz);
    fill_run(seg(i64, nidxs_base), nnz, varidx);
    if (hassp != 0 && nelem >= 1) {
        const auto sp = seg(i64, sp_base);
        for (int64_t k = 0; k < nelem; ++k) sp[k] = int64_t(mncols) * msubi[k] + msubj[k];
    }
    unit_pointers(seg(i32, ptr_base), nelem);
}

// Affine rows with constants: the shape, then per row its entries in input
// order followed by the row constant as the element's last term (also when
// it is 0.0).  Pointer entry 0 is always written.
void push_affine_rows(Array<const double> bfix, int32_t cof_base, Array<const double> cof_v, Array<double> f64,
                      Array<int32_t> i32, Array<int64_t> i64, int32_t nd, int32_t nelem, int32_t nidxs_base,
                      int32_t ptr_base, Array<const int64_t> ptrb, Array<const int32_t> shape, int32_t shape_base,
                      Array<const int64_t> subj) {
    copy_run(seg(i32, shape_base), seg(shape, 0), nd);
    const auto ptr = seg(i32, ptr_base);
    const auto nidxs = seg(i64, nidxs_base);
    const auto cof = seg(f64, cof_base);
    ptr[0] = 0;
    int32_t q = 0;
    for (int32_t r = 0; r < nelem; ++r) {
        const int64_t end = ptrb[int64_t(r) + 1];
        for (int64_t k = ptrb[r]; k < end; ++k) {
            nidxs[q] = subj[k];
            cof[q] = cof_v[k];
            count_up(q);
        }
        nidxs[q] = 0;
        cof[q] = bfix[r];
        count_up(q);
        records::close_element(ptr, r, q);
    }
}

}  // namespace
}  // namespace pendrix

PENDRIX_ENTRY(387, (IN(f64, bfix), I(nnz)),
              (V(nnz)),
              nnz = count_constants(bfix, nnz));

PENDRIX_ENTRY(390,
              (IN(f64, bfix), I(nelem), I(nnz), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64),
               I(rnidxs_base), I(rptr_base)),
              (V(nnz)),
              nnz = fill_constants(bfix, nelem, nnz, rcof_base, rf64, ri32, ri64, rnidxs_base, rptr_base));

// The caller keeps each key mncols * msubi + msubj below 2^31: a pushed matrix's keys are int32 values, widened
// (formed here in int64, which gives the same keys inside that range).
PENDRIX_ENTRY(486,
              (I(cof_base), OUT(f64, f64), I(hassp), OUTR(i32, i32), OUT(i64, i64), IN(f64, mcof), I(mncols),
               IN(i32, msubi), IN(i32, msubj), I(nelem), I(nidxs_base), I(nnz), I(ptr_base), I(sp_base), L(varidx)),
              (),
              push_matrix_terms(cof_base, f64, hassp, i32, i64, mcof, mncols, msubi, msubj, nelem, nidxs_base, nnz,
                                ptr_base, sp_base, varidx));

PENDRIX_ENTRY(585,
              (IN(f64, bfix), I(cof_base), IN(f64, cof_v), OUT(f64, f64), OUTR(i32, i32), OUT(i64, i64), I(nd),
               I(nelem), I(nidxs_base), I(ptr_base), IN(i64, ptrb), IN(i32, shape), I(shape_base), IN(i64, subj)),
              (),
              push_affine_rows(bfix, cof_base, cof_v, f64, i32, i64, nd, nelem, nidxs_base, ptr_base, ptrb, shape,
                               shape_base, subj));
