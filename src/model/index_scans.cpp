// Single-pass scans over model index lists: the largest entry, and counts with their
// matching compactions of scalar variables or of linear terms.
//
// A count pass adds the number of entries that pass its test; the matching fill writes exactly
// those entries, narrowed to their low 32 bits, from position `count` on.
#include "module/entry.hpp"

namespace pendrix::model {
namespace {

// Entry 0 is outside the scanned range.
int32_t largest_from_slot_one(int32_t acc, Array<const int32_t> nativeidxs) {
    const int32_t len = int32_t(nativeidxs.size());
    for (int32_t i = 1; i < len; ++i)
        if (nativeidxs[i] > acc) acc = nativeidxs[i];
    return acc;
}

// The low 32 bits (C++20 narrowing is modular).
int32_t low_bits(int64_t v) { return int32_t(v); }

bool scalar_variable(int64_t v) { return v > 0; }
bool linear_term(int64_t v) { return v >= 0; }  // scalar variables and the constant slot

template <bool (*Keep)(int64_t)>
int32_t count_kept(int32_t acc, Array<const int64_t> idxs) {
    const int32_t len = int32_t(idxs.size());
    for (int32_t i = 0; i < len; ++i)
        if (Keep(idxs[i])) acc = wrap_add(acc, 1);
    return acc;
}

// Calls put(count, i) for each kept entry i and advances count.
template <bool (*Keep)(int64_t), class Put>
int32_t compact_kept(Array<const int64_t> idxs, int32_t count, Put put) {
    const int32_t len = int32_t(idxs.size());
    for (int32_t i = 0; i < len; ++i)
        if (Keep(idxs[i])) {
            put(count, i);
            count = wrap_add(count, 1);
        }
    return count;
}

int32_t compact_variables(Array<const int64_t> idxs, int32_t count, Array<int32_t> nativeidxs) {
    return compact_kept<scalar_variable>(
        idxs, count, [&](int32_t at, int32_t i) { nativeidxs[at] = low_bits(idxs[i]); });
}

int32_t compact_linear_terms(int32_t count, Array<const int64_t> nativeidxs, Array<int32_t> subj, Array<double> val,
                             Array<const double> values) {
    return compact_kept<linear_term>(nativeidxs, count, [&](int32_t at, int32_t i) {
        subj[at] = low_bits(nativeidxs[i]);
        val[at] = values[i];
    });
}

}  // namespace
}  // namespace pendrix::model

using namespace pendrix::model;

PENDRIX_ENTRY(5, (I(acc), IN(i32, nativeidxs)),
              (V(acc)),
              acc = largest_from_slot_one(acc, nativeidxs));

PENDRIX_ENTRY(6, (I(acc), IN(i32, nativeidxs)),
              (V(acc)),
              acc = largest_from_slot_one(acc, nativeidxs));

PENDRIX_ENTRY(11, (I(acc), IN(i64, idxs)),
              (V(acc)),
              acc = count_kept<scalar_variable>(acc, idxs));

PENDRIX_ENTRY(12, (IN(i64, idxs), I(count), OUT(i32, nativeidxs)),
              (V(count)),
              count = compact_variables(idxs, count, nativeidxs));

PENDRIX_ENTRY(13, (I(acc), IN(i64, idxs)),
              (V(acc)),
              acc = count_kept<scalar_variable>(acc, idxs));

PENDRIX_ENTRY(14, (IN(i64, idxs), I(count), OUT(i32, nativeidxs)),
              (V(count)),
              count = compact_variables(idxs, count, nativeidxs));

PENDRIX_ENTRY(21, (IN(i64, nativeidxs), I(acc)),
              (V(acc)),
              acc = count_kept<linear_term>(acc, nativeidxs));

PENDRIX_ENTRY(22,
              (I(count), IN(i64, nativeidxs), OUT(i32, subj), OUT(f64, val), IN(f64, values)),
              (V(count)),
              count = compact_linear_terms(count, nativeidxs, subj, val, values));
