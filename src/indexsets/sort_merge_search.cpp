// Pieces of sorts and searches over index arrays: grouping sort, key range of a
// segment, bisection steps, merge of two runs, forward scan of a pattern.
#include "indexsets/counting_sort.hpp"
#include "module/entry.hpp"

namespace pendrix::indexsets {
namespace {

// Sorts the positions in `perm` by the group key of their values in the block
// (outer, middle, inner): the outer and inner coordinates, the middle one
// dropped.  Stable; afterwards ptrb[k] is the end of group k.
Status group_sort(int32_t outer, int32_t middle, int32_t inner, const Array<int64_t>& perm, const Array<int64_t>& ptrb,
                  const Array<const int64_t>& val) {
    const int64_t m = val.size();
    const int32_t groups = wrap_mul(outer, inner);
    const int64_t plane = wrap_mul(int64_t(middle), int64_t(inner));
    const auto key = [&](int64_t position) {
        const int64_t v = val[position];
        return wrap_add(wrap_mul(trunc_div(v, plane), int64_t(inner)), trunc_rem(v, int64_t(inner)));
    };
    clear_buckets(ptrb, groups);
    count_keys(ptrb, m, [&](int64_t i) { return key(perm[i]); });
    prefix_buckets(ptrb, groups);
    if (m <= 0) return Status::ok;
    ScratchArray<int64_t> before(perm.size());
    if (!before.ok()) return Status::no_memory;
    for (int64_t i = 0; i < perm.size(); ++i) before[i] = perm[i];
    scatter_items(
        ptrb, m, [&](int64_t i) { return before[i]; }, key, [&](int64_t s, int64_t w) { perm[s] = w; });
    return Status::ok;
}

// Smallest and largest key over idx[begin..end-1] into res[0], res[1], and the
// same for the second key array into res[2], res[3] when it is given.  The
// first entry is read whatever `end` is.
template <class T>
void key_range(int64_t begin, const Array<const int64_t>& idx, int64_t end, const Array<T>& res,
               const Array<const T>& vals1, const Array<const T>& vals2) {
    const auto range = [&](const Array<const T>& vals, int64_t at) {
        res[at] = res[at + 1] = vals[idx[begin]];
        for (int64_t k = begin + 1; k < end; ++k) {
            const T x = vals[idx[k]];
            if (x < res[at]) res[at] = x;
            if (res[at + 1] < x) res[at + 1] = x;
        }
    };
    range(vals1, 0);
    if (!vals2.absent()) range(vals2, 2);
}

// Bisection of lo < hi: `right_of(mid)` true moves lo to mid, else hi.
template <class RightOf>
void bisect(int32_t& lo, int32_t& hi, RightOf right_of) {
    while (int64_t(lo) < int64_t(hi) - 1) {
        const int32_t mid = wrap_add(lo, hi) / 2;
        if (right_of(mid))
            lo = mid;
        else
            hi = mid;
    }
}

// Merges src[lo..mid-1] and src[mid..hi-1] into tgt[lo..hi-1] by key; a left
// entry goes first only when its key is strictly smaller.
void merge_runs(int32_t lo, int32_t mid, int32_t hi, const Array<const int32_t>& src, const Array<int32_t>& tgt,
                const Array<const int32_t>& vals) {
    int64_t i = lo, l = lo, r = mid;
    while (l < mid && r < hi) tgt[i++] = vals[src[l]] < vals[src[r]] ? src[l++] : src[r++];
    while (l < mid) tgt[i++] = src[l++];
    while (r < hi) tgt[i++] = src[r++];
}

// The first position at or after `pos` whose entry is at least `value`.
int32_t scan_to(int64_t value, int32_t pos, const Array<const int64_t>& sp) {
    while (pos < sp.size() && sp[pos] < value) ++pos;
    return pos;
}

}  // namespace
}  // namespace pendrix::indexsets

using namespace pendrix::indexsets;

// The caller keeps outer * inner below 2^31: the number of groups is formed in int32.
PENDRIX_ENTRY(97, (I(outer), I(middle), I(inner), OUT(i64, perm), OUTR(i64, ptrb), IN(i64, val)), (),
              return group_sort(outer, middle, inner, perm, ptrb, val));

PENDRIX_ENTRY(98, (L(begin), INR(i64, idx), L(end), OUTR(i64, res), INR(i64, vals1), IN(i64, vals2)), (),
              key_range(begin, idx, end, res, vals1, vals2));

PENDRIX_ENTRY(99, (L(begin), INR(i64, idx), L(end), OUTR(i32, res), INR(i32, vals1), IN(i32, vals2)), (),
              key_range(begin, idx, end, res, vals1, vals2));

// The caller keeps lo + hi within int32: the midpoint is formed in int32.
PENDRIX_ENTRY(104, (I(lo), I(hi), L(value), IN(i64, values)), (V(lo), V(hi)),
              bisect(lo, hi, [&](int32_t mid) { return !(value < values[mid]); }));

// The caller keeps lo + hi within int32: the midpoint is formed in int32.
PENDRIX_ENTRY(105, (I(lo), I(hi), L(value), IN(i64, values)), (V(lo), V(hi)),
              bisect(lo, hi, [&](int32_t mid) { return values[mid] < value; }));

PENDRIX_ENTRY(123, (I(lo), I(mid), I(hi), IN(i32, src), OUT(i32, tgt), IN(i32, vals)), (),
              merge_runs(lo, mid, hi, src, tgt, vals));

PENDRIX_ENTRY(300, (L(value), I(pos), IN(i64, sp)), (V(pos)), pos = scan_to(value, pos, sp));

PENDRIX_ENTRY(301, (I(value), I(pos), IN(i64, sp)), (V(pos)), pos = scan_to(value, pos, sp));
