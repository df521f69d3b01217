// Outer products of a constant array with affine rows or with a variable vector, written as
// new affine rows in element-major or constant-major row order.
//
// The constant a has na values at the positions `sub` of a shape of `asize` positions; a
// result row pairing row t of e with value k of a gets the key einst[t]*asize + sub[k].
// The keys are written into `einst` itself, which the caller sizes for every result row:
// its first ne entries hold e's keys on entry.
#include "module/entry.hpp"

namespace pendrix::matrices {
namespace {

using Keys = Array<const int64_t>;

// The rows of e: one fewer than its pointers, none without keys.
int64_t rows_of(const Array<int64_t>& einst, Keys eptrb) {
    return einst.absent() || eptrb.size() < 1 ? 0 : eptrb.size() - 1;
}

// Result row r takes as many entries as row t of e.
void append_row_pointer(const Array<int64_t>& ptrb, int64_t r, Keys eptrb, int64_t t) {
    ptrb[r + 1] = wrap_add(ptrb[r], wrap_sub(eptrb[t + 1], eptrb[t]));
}

int64_t combined_key(int64_t ekey, int32_t asize, int32_t pos) {
    return wrap_add(wrap_mul(ekey, int64_t(asize)), int64_t(pos));
}

// out[i*ny + j] = x[i]*y[j].
void outer_product(const Array<double>& out, Array<const double> x, int64_t nx, Array<const double> y, int64_t ny) {
    for (int64_t i = 0; i < nx; ++i)
        for (int64_t j = 0; j < ny; ++j) out[i * ny + j] = x[i] * y[j];
}

struct Affine {
    Array<const double> ebfix, ecof;
    Array<int64_t> einst;
    Keys eptrb, esubj;
};

// Row t*na + k pairs row t of e with value k of a.  The keys are written from the last
// row down, each key of e read before any row of its own is written: row t*na + k is
// never below t, so no key is overwritten before it is read.
void e_major_product(Array<const double> a, const Array<double>& bfix, const Array<double>& cof, int32_t asize,
                     const Affine& e, const Array<int64_t>& ptrb, Array<const int32_t> sub,
                     const Array<int64_t>& subj) {
    const int64_t ne = rows_of(e.einst, e.eptrb), na = a.size();
    int64_t pos = 0;
    for (int64_t t = 0; t < ne; ++t)
        for (int64_t k = 0; k < na; ++k) {
            append_row_pointer(ptrb, t * na + k, e.eptrb, t);
            for (int64_t q = e.eptrb[t]; q < e.eptrb[t + 1]; ++q, ++pos) {
                subj[pos] = e.esubj[q];
                cof[pos] = e.ecof[q] * a[k];
            }
        }
    if (!bfix.absent()) outer_product(bfix, e.ebfix, ne, a, na);
    for (int64_t t = ne - 1; t >= 0 && na > 0; --t) {
        const int64_t ekey = e.einst[t];
        for (int64_t k = na - 1; k >= 0; --k) e.einst[t * na + k] = combined_key(ekey, asize, sub[k]);
    }
}

// The rows of value `aidx` of a, from `rowpos` on.  The block at row 0 (value 0) turns
// e's keys into its own in place; a later block finds them so and swaps the position
// of value 0 for its own.
int64_t a_major_rows(int32_t asize, const Array<int64_t>& einst, Keys eptrb, int32_t aidx, int64_t rowpos,
                     const Array<int64_t>& ptrb, Array<const int32_t> sub) {
    const int64_t ne = rows_of(einst, eptrb);
    const bool first_block = rowpos == 0;
    for (int64_t t = 0; t < ne; ++t, rowpos = wrap_add(rowpos, int64_t(1))) {
        einst[rowpos] = first_block ? combined_key(einst[t], asize, sub[aidx])
                                    : wrap_add(wrap_sub(einst[t], int64_t(sub[0])), int64_t(sub[aidx]));
        append_row_pointer(ptrb, rowpos, eptrb, t);
    }
    return rowpos;
}

void scale_entries(Array<const double> a, const Array<double>& cof, Array<const double> ecof, int32_t nterms,
                   int32_t aidx, int64_t cofpos) {
    const double s = nterms > 0 ? a[aidx] : 0.0;
    for (int32_t t = 0; t < nterms; ++t) cof[cofpos + t] = ecof[t] * s;
}

// One entry per row: element j of the variable times value P of a.
void variable_product(Array<const double> a, const Array<double>& cof, int32_t asize, const Array<int64_t>& inst,
                      const Array<int64_t>& ptrb, Array<const int32_t> sub, const Array<int64_t>& subj,
                      int32_t amajor, int32_t varlen) {
    const int64_t na = a.size();
    const bool sparse = na != asize;
    for (int64_t P = 0; P < na; ++P)
        for (int32_t j = 0; j < varlen; ++j) {
            const int64_t r = amajor != 0 ? P * varlen + j : int64_t(j) * na + P;
            ptrb[r + 1] = r + 1;
            subj[r] = j;
            cof[r] = a[P];
            if (!sparse) continue;
            inst[r] = amajor != 0 ? wrap_add(wrap_mul(int64_t(sub[P]), int64_t(varlen)), int64_t(j))
                                  : int64_t(wrap_mul(j, asize)) + sub[P];
        }
}

}  // namespace
}  // namespace pendrix::matrices

using namespace pendrix::matrices;

PENDRIX_ENTRY(566,
              (IN(f64, a), OUT(f64, bfix), OUT(f64, cof), I(asize), IN(f64, ebfix), IN(f64, ecof),
               OUT(i64, einst), IN(i64, eptrb), IN(i64, esubj), OUT(i64, ptrb), IN(i32, sub), OUT(i64, subj)),
              (),
              e_major_product(a, bfix, cof, asize, Affine{ebfix, ecof, einst, eptrb, esubj}, ptrb, sub, subj));

PENDRIX_ENTRY(567,
              (IN_IF(f64, a, nterms, gt, 0), OUT_IF(f64, cof, nterms, gt, 0), IN_IF(f64, ecof, nterms, gt, 0),
               I(nterms), I(aidx), L(cofpos)),
              (),
              scale_entries(a, cof, ecof, nterms, aidx, cofpos));

PENDRIX_ENTRY(568,
              (I(asize), OUT(i64, einst), IN(i64, eptrb), I(aidx), L(rowpos), OUT(i64, ptrb), IN(i32, sub)),
              (V(rowpos)),
              rowpos = a_major_rows(asize, einst, eptrb, aidx, rowpos, ptrb, sub));

PENDRIX_ENTRY(569, (IN(f64, a), OUT(f64, bfix), IN(f64, ebfix), IN(i64, einst)),
              (),
              if (!bfix.absent()) outer_product(bfix, a, a.size(), ebfix, einst.size()));

// The caller keeps t * asize below 2^31 (sparse a, amajor = 0): the product is formed in int32.
PENDRIX_ENTRY(570,
              (IN(f64, a), OUT(f64, cof), I(asize), OUT(i64, inst), OUT(i64, ptrb), IN(i32, sub), OUT(i64, subj),
               I(amajor), I(varlen)),
              (),
              variable_product(a, cof, asize, inst, ptrb, sub, subj, amajor, varlen));
