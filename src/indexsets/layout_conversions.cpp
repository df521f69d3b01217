// Moves between dense and sparse native-index layouts and blocks of combined
// lists: spreads, scatters, block copies and clears, and int32 to int64 widening.
//
// Each kernel is one pass over the length of one array (or a count); every
// position is formed in 64 bits, an int32 offset sign-extended first.
#include "module/entry.hpp"

namespace pendrix::indexsets {
namespace {

// out[offset + at[i]] = in[i] for i < n: a sparse operand into a dense layout.
template <class T>
void scatter(int64_t n, Array<T> out, int64_t offset, Array<const int64_t> at, Array<const T> in) {
    for (int64_t i = 0; i < n; ++i) out[wrap_add(offset, at[i])] = in[i];
}

void copy_block(Array<const int64_t> in, Array<int64_t> out, int32_t off) {
    const int32_t n = int32_t(in.size());
    for (int64_t i = 0; i < n; ++i) out[int64_t(off) + i] = in[i];
}

void clear_block(int32_t n, Array<int64_t> out, int32_t off) {
    for (int64_t i = 0; i < n; ++i) out[int64_t(off) + i] = 0;
}

// A dense operand's native indexes with its identity pattern 0..len-1.
void dense_into_sparse_list(Array<int64_t> nativeidxs, int32_t noff, Array<int64_t> sparsity, int32_t soff,
                            Array<const int64_t> thisnidxs) {
    const int32_t n = int32_t(thisnidxs.size());
    for (int64_t i = 0; i < n; ++i) {
        sparsity[int64_t(soff) + i] = i;
        nativeidxs[int64_t(noff) + i] = thisnidxs[i];
    }
}

void widen(Array<const int32_t> in, Array<int64_t> out) {
    const int32_t n = int32_t(in.size());
    for (int64_t i = 0; i < n; ++i) out[i] = in[i];
}

int32_t length(const auto& a) { return int32_t(a.size()); }

}  // namespace
}  // namespace pendrix::indexsets

using namespace pendrix::indexsets;

// `nativeidxs` gives only the count.
PENDRIX_ENTRY(162, (IN(i64, nativeidxs), IN(f64, res), IN(i64, sparsity), OUT(f64, spread_res)), (),
              scatter(length(nativeidxs), spread_res, 0, sparsity, res));

PENDRIX_ENTRY(163, (IN(i64, nativeidxs), IN(f64, res), IN(i64, sparsity), OUT(f64, spread_res)), (),
              scatter(length(nativeidxs), spread_res, 0, sparsity, res));

PENDRIX_ENTRY(182, (OUT(i64, nativeidxs), I(noff), OUT(i64, sparsity), I(soff), IN(i64, thisnidxs)), (),
              dense_into_sparse_list(nativeidxs, noff, sparsity, soff, thisnidxs));

PENDRIX_ENTRY(183, (IN(i64, nativeidxs), OUT(i64, nindex), I(off)), (), copy_block(nativeidxs, nindex, off));

PENDRIX_ENTRY(185, (I(n), OUT(i64, nindex), I(off)), (), clear_block(n, nindex, off));

PENDRIX_ENTRY(186, (IN(i64, nativeidxs), OUT(i64, nindex), I(off), IN(i64, sparsity)), (),
              scatter(length(sparsity), nindex, off, sparsity, nativeidxs));

// The loop runs over nativeidxs here and over sparsity in 189 and 190.
PENDRIX_ENTRY(188, (OUT(i64, idxs), IN(i64, nativeidxs), IN(i64, sparsity)), (),
              scatter(length(nativeidxs), idxs, 0, sparsity, nativeidxs));

PENDRIX_ENTRY(189, (OUT(i64, idxs), IN(i64, nativeidxs), IN(i64, sparsity)), (),
              scatter(length(sparsity), idxs, 0, sparsity, nativeidxs));

PENDRIX_ENTRY(190, (OUT(i64, idxs), IN(i64, nativeidxs), IN(i64, sparsity)), (),
              scatter(length(sparsity), idxs, 0, sparsity, nativeidxs));

PENDRIX_ENTRY(191, (IN(i32, nativeidxs), OUT(i64, r)), (), widen(nativeidxs, r));

PENDRIX_ENTRY(196, (IN(i32, nativeidxs), OUT(i64, r)), (), widen(nativeidxs, r));

PENDRIX_ENTRY(197, (IN(i32, nativeidxs), OUT(i64, r)), (), widen(nativeidxs, r));
