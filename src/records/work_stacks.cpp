// Work stacks, expression records and the count and fill passes: the four
// capacity kernels that tell the caller how far to grow a stack array.
#include <cstdint>
#include <limits>

#include "module/entry.hpp"

namespace pendrix {
namespace {

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// Doubles `cap` until `fits(cap)` holds and returns it (unchanged when it
// already fits).  A capacity below 1 that has to grow starts from 1, since
// doubling 0 or a negative value never gets anywhere; and when the next
// doubling would leave the int32 range the largest int32 comes back, as no
// int32 target can lie above it.  Both only change calls that would
// otherwise never return.
template <class Fits>
int32_t grown_capacity(int32_t cap, Fits fits) {
    if (fits(cap)) return cap;
    if (cap < 1) cap = 1;
    while (!fits(cap)) {
        if (cap > kInt32Max - cap) return kInt32Max;
        cap += cap;
    }
    return cap;
}

// Room for `need` entries in all.
int32_t capacity_for(int32_t cap, int32_t need) {
    return grown_capacity(cap, [need](int32_t c) { return c >= need; });
}

// Room for `extra` more entries after `used` ones (int32 arithmetic).
int32_t capacity_after(int32_t cap, int32_t used, int32_t extra) {
    return grown_capacity(cap, [used, extra](int32_t c) { return wrap_sub(c, used) >= extra; });
}

}  // namespace
}  // namespace pendrix

// The caller keeps need at most 2^30: the capacity doubles in int32.
PENDRIX_ENTRY(134, (I(cap), I(need)),
              (V(cap)),
              cap = capacity_for(cap, need));

// The caller keeps need at most 2^30: the capacity doubles in int32.
PENDRIX_ENTRY(135, (I(need), I(cap)),
              (V(cap)),
              cap = capacity_for(cap, need));

// The caller keeps used + extra at most 2^30: the capacity doubles in int32.
PENDRIX_ENTRY(136, (I(used), I(cap), I(extra)),
              (V(cap)),
              cap = capacity_after(cap, used, extra));

// The caller keeps used + extra at most 2^30: the capacity doubles in int32.
PENDRIX_ENTRY(137, (I(extra), I(used), I(cap)),
              (V(cap)),
              cap = capacity_after(cap, used, extra));
