// Field, block and marker fills: one run of one stack array at a caller-given
// base, used to complete records that other operations write only in part
// and to preset pointer slot 0.
#include <cstdint>

#include "module/entry.hpp"
#include "records/record.hpp"

namespace pendrix {
namespace {

using records::fill_run;
using records::seg;

// The pointer segment of rnelem elements of nnz terms each: nnz * k for
// k = 0 to rnelem (int32 products); rnelem = 0 writes the single entry 0.
void uniform_pointers(int32_t nnz, Array<int32_t> ri32, int32_t rnelem, int32_t rptr_base) {
    const auto ptr = seg(ri32, rptr_base);
    for (int64_t k = 0; k <= rnelem; ++k) ptr[k] = wrap_mul(nnz, int32_t(k));
}

// The block of nnz native indexes at nidxs_base, written rnelem times one
// after the other.
void repeat_block(int32_t nidxs_base, int32_t nnz, Array<int64_t> ri64, int32_t rnelem, int32_t rnidxs_base,
                  Array<const int64_t> wi64) {
    if (nnz <= 0) return;
    const auto block = seg(wi64, nidxs_base);
    const auto out = seg(ri64, rnidxs_base);
    int64_t at = 0;
    for (int32_t i = 0; i < rnelem; ++i)
        for (int32_t k = 0; k < nnz; ++k) out[at++] = block[k];
}

// Index of the last entry of a run of n: one entry, only for n > 0.
void last_index(Array<int64_t> i64, int32_t n, int32_t pos) {
    if (n > 0) i64.at(pos, 0) = int64_t(n) - 1;
}

}  // namespace
}  // namespace pendrix

PENDRIX_ENTRY(319, (I(rcof_base), OUT(f64, rf64), I(rnnz)),
              (),
              fill_run(seg(rf64, rcof_base), rnnz, 0.0));

PENDRIX_ENTRY(320, (I(nnz), OUTR(i32, ri32), I(rnelem), I(rptr_base)),
              (),
              uniform_pointers(nnz, ri32, rnelem, rptr_base));

PENDRIX_ENTRY(321, (OUT(i64, ri64), I(rbase), I(rcount)),
              (),
              fill_run(seg(ri64, rbase), rcount, -999));

PENDRIX_ENTRY(322, (I(nidxs_base), I(nnz), OUT(i64, ri64), I(rnelem), I(rnidxs_base), IN(i64, wi64)),
              (),
              repeat_block(nidxs_base, nnz, ri64, rnelem, rnidxs_base, wi64));

// rlen + 1 entries.
PENDRIX_ENTRY(363, (OUTR(i32, ri32), I(rlen), I(rpos)),
              (),
              fill_run(seg(ri32, rpos), int64_t(rlen) + 1, -9999));

PENDRIX_ENTRY(589, (OUT(i64, i64), I(n), I(pos)),
              (),
              last_index(i64, n, pos));

PENDRIX_ENTRY(590, (OUT(f64, f64), I(n), I(start)),
              (),
              fill_run(seg(f64, start), n, 99997.0));

PENDRIX_ENTRY(591, (OUT(i64, i64), I(n), I(start)),
              (),
              fill_run(seg(i64, start), n, 99998));

PENDRIX_ENTRY(592, (OUT(i32, i32), I(n), I(start)),
              (),
              fill_run(seg(i32, start), n, 99999));
