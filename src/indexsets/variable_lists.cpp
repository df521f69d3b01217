// Variable lists to sorted distinct int32 lists: order test, narrowing copy,
// and distinct count and collection through a sorting permutation.  An int32
// entry holds the low 32 bits of its int64 variable index.
#include "module/entry.hpp"

namespace pendrix::indexsets {
namespace {

// Clears `ok` on any neighbours of varidxs[0..n-1] not strictly increasing.
int32_t strictly_increasing(int32_t ok, int32_t n, const Array<const int64_t>& varidxs) {
    for (int32_t i = 0; i + 1 < n; ++i) ok = ok != 0 && varidxs[i] < varidxs[i + 1];
    return ok;
}

// Slots 1..n of varidxs32 from varidxs[0..n-1]; slot 0 is the caller's.
void narrowing_copy(int32_t n, const Array<const int64_t>& varidxs, const Array<int32_t>& varidxs32) {
    for (int32_t i = 0; i < n; ++i) varidxs32[int64_t(i) + 1] = int32_t(varidxs[i]);
}

// Calls `step(value)` for every value in sorted order that exceeds its
// predecessor (the first value in sorted order has none).
template <class Step>
void each_new_value(int32_t n, const Array<const int64_t>& perm, const Array<const int64_t>& varidxs, Step step) {
    for (int32_t i = 0; i + 1 < n; ++i) {
        const int64_t next = varidxs[perm[i + 1]];
        if (varidxs[perm[i]] < next) step(next);
    }
}

}  // namespace
}  // namespace pendrix::indexsets

using namespace pendrix::indexsets;

PENDRIX_ENTRY(239, (I(ok), I(n), IN(i64, varidxs)), (B(ok)), ok = strictly_increasing(ok, n, varidxs));

PENDRIX_ENTRY(240, (I(n), IN(i64, varidxs), OUT(i32, varidxs32)), (), narrowing_copy(n, varidxs, varidxs32));

PENDRIX_ENTRY(241, (I(n), I(count), IN(i64, perm), IN(i64, varidxs)), (V(count)),
              each_new_value(n, perm, varidxs, [&](int64_t) { count = wrap_add(count, int32_t(1)); }));

PENDRIX_ENTRY(242, (I(count), I(n), IN(i64, perm), IN(i64, varidxs), OUT(i32, varidxs32)), (V(count)),
              each_new_value(n, perm, varidxs, [&](int64_t v) {
                  varidxs32[count] = int32_t(v);
                  count = wrap_add(count, int32_t(1));
              }));
