// Compressed rows built from (row, index) pairs by a stable counting sort on int64
// pointers, and the check that a row pointer array never decreases.
//
// The build: count row r in slot r+1, sum the slots so that slot r holds the start of
// row r, scatter the indexes in input order through slot r as the cursor of row r
// (afterwards slot r holds the end of row r), then shift the slots up by one.  Slot 0
// then still holds the end of row 0 and the caller resets it.
#include "matrices/order_tests.hpp"
#include "matrices/two_slot_sort.hpp"
#include "module/entry.hpp"

namespace pendrix::matrices {
namespace {

void count_rows(Array<const int64_t> ii, int32_t nnz, const Array<int64_t>& ptrb) {
    count_keys(ptrb, 1, nnz, [&](int64_t t) { return ii[t]; });
}

void scatter_rows(Array<const int64_t> idxs, Array<const int64_t> ii, int32_t nnz, const Array<int64_t>& ptrb,
                  const Array<int64_t>& subj) {
    for (int32_t t = 0; t < nnz; ++t) subj[take_position(ptrb[ii[t]])] = idxs[t];
}

void shift_back(const Array<int64_t>& ptrb, int32_t nrow) {
    for (int64_t k = nrow; k >= 1; --k) ptrb[k] = ptrb[k - 1];
}

}  // namespace
}  // namespace pendrix::matrices

using namespace pendrix::matrices;

PENDRIX_ENTRY(577, (IN(i64, ii), I(nnz), OUT(i64, ptrb)),
              (),
              count_rows(ii, nnz, ptrb));

PENDRIX_ENTRY(578, (OUT(i64, ptrb), I(nrow)),
              (),
              running_sum(ptrb, 1, nrow));

PENDRIX_ENTRY(579, (IN(i64, idxs), IN(i64, ii), I(nnz), OUT(i64, ptrb), OUT(i64, subj)),
              (),
              scatter_rows(idxs, ii, nnz, ptrb, subj));

PENDRIX_ENTRY(580, (OUT(i64, ptrb), I(nrow)),
              (),
              shift_back(ptrb, nrow));

PENDRIX_ENTRY(588, (I(nrow), IN(i64, ptrb), I(ok)),
              (B(ok)),
              keep_if(ok, [&] { return never_decreases(ptrb, nrow); }));
