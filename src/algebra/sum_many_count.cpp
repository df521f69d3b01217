// Weighted sum of the records of an operand table: same-shape and any-code
// checks, the result's shape and the count passes of the dense and sparse forms.
#include "algebra/operand_walks.hpp"
#include "module/entry.hpp"

namespace pendrix::algebra {
namespace {

// Operand i's axes and extents against operand 0's; once a difference is
// found nothing more is read, so a shorter shape is never read past its end.
bool same_shapes(bool same, int32_t nrec, Array<const int32_t> nd, Array<const int32_t> shape_base,
                 Array<const int32_t> wi32) {
    for (int32_t i = 1; i < nrec && same; ++i) {
        same = nd[i] == nd[0];
        for (int32_t j = 0; j < nd[0] && same; ++j) same = wi32.at(shape_base[0], j) == wi32.at(shape_base[i], j);
    }
    return same;
}

bool any_code(bool hascode, int32_t nrec, Array<const int32_t> ncodeatom) {
    for (int32_t i = 0; i < nrec && !hascode; ++i) hascode = ncodeatom[i] > 0;
    return hascode;
}

// Terms and atoms of the result over every operand; ncodeatom is read only
// when the result carries code.
void count_terms(int32_t hascode, int32_t nrec, Array<const int32_t> ncodeatom, Array<const int32_t> nnz,
                 int32_t& rncodeatom, int32_t& rnnz) {
    for (int32_t i = 0; i < nrec; ++i) {
        rnnz = wrap_add(rnnz, nnz[i]);
        if (hascode != 0) {
            const CodeRule rule = CodeRule::by_result(ncodeatom[i] > 0, true);
            rncodeatom = wrap_add(rncodeatom, weighted_atoms(rule, nnz[i], ncodeatom[i]));
        }
    }
}

}  // namespace
}  // namespace pendrix::algebra

using namespace pendrix::algebra;

PENDRIX_ENTRY(496, (I(nrec), IN(i32, nd), I(same), IN(i32, shape_base), IN(i32, wi32)),
              (B(same)),
              if (nrec > 1 && same != 0 && !same_shapes(true, nrec, nd, shape_base, wi32)) same = 0);

PENDRIX_ENTRY(497, (I(hascode), I(nrec), IN(i32, ncodeatom)),
              (B(hascode)),
              if (hascode == 0 && any_code(false, nrec, ncodeatom)) hascode = 1);

PENDRIX_ENTRY(498, (I(hascode), I(nrec), IN(i32, ncodeatom), IN(i32, nnz), I(rncodeatom), I(rnnz)),
              (V(rncodeatom), V(rnnz)),
              count_terms(hascode, nrec, ncodeatom, nnz, rncodeatom, rnnz));

PENDRIX_ENTRY(499,
              (I(hascode), I(nrec), IN(i32, ncodeatom), IN(i32, nelem), IN(i32, nnz), I(rncodeatom), I(rnelem),
               I(rnnz), IN(i32, sp_base), IN(i64, wi64)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              count_terms(hascode, nrec, ncodeatom, nnz, rncodeatom, rnnz);
              return key_union(nrec, nelem, sp_base, wi64, [](int32_t, int32_t) {},
                               [&](int64_t) { rnelem = wrap_add(rnelem, int32_t(1)); }));

PENDRIX_ENTRY(500, (INR(i32, nd), OUT(i32, ri32), I(rshape_base), IN(i32, shape_base), IN(i32, wi32)),
              (),
              for (int32_t j = 0; j < nd[0]; ++j) ri32.at(rshape_base, j) = wi32.at(shape_base[0], j));
