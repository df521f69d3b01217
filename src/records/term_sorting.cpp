// Term sorting and duplicate merging: per-element argsorts of the terms by
// native index, the count and fill passes that merge equal indexes, the
// tests of a record's form and the whole-record copy.
#include <bit>
#include <cstdint>

#include "module/entry.hpp"
#include "records/param_products.hpp"

namespace pendrix {
namespace {

// Term keys: the native indexes.
using pprod::Keys;

// Largest term count of any element, seeded by the caller.
int32_t largest_term_count(Array<const int32_t> wi32, int32_t ptr_base, int32_t nelem, int32_t acc) {
    for (int32_t e = 0; e < nelem; ++e) {
        const int32_t d = wrap_sub(wi32.at(ptr_base, int64_t(e) + 1), wi32.at(ptr_base, e));
        if (d > acc) acc = d;
    }
    return acc;
}

// One merge pass of width w over local positions 0..n-1: runs [2wq, 2wq+w)
// and [2wq+w, min(2wq+2w, n)) merge into the same positions of `dst`; the
// right head is taken only when its key is strictly smaller, so the sort is
// stable.  `key(v)` is the key of value v.
template <class Src, class Dst, class Key>
void merge_pass(Src src, Dst dst, int64_t n, int64_t w, Key key) {
    int64_t q0 = 0;
    for (; q0 + w < n; q0 += 2 * w) {
        int64_t a = q0, b = q0 + w;
        const int64_t amid = q0 + w, bend = q0 + 2 * w < n ? q0 + 2 * w : n;
        int64_t o = q0;
        while (a < amid && b < bend) {
            if (key(src(b)) < key(src(a))) dst(o++) = src(b++);
            else dst(o++) = src(a++);
        }
        while (a < amid) dst(o++) = src(a++);
        while (b < bend) dst(o++) = src(b++);
    }
    // A lone last run (or the whole range) is copied unchanged.
    for (int64_t k = q0; k < n; ++k) dst(k) = src(k);
}

// Elements of up to this many terms are sorted in a local buffer; larger
// ones are sorted in chunks of this size that are then merged in the
// caller's areas.
constexpr int32_t kLocalTerms = 256;
// A key and its position p (below kLocalTerms) travel packed in one
// unsigned value, (key - first + kPackBias) << kPosBits | p with `first`
// the element's first key, when the element's key range is below
// kPackBias: the packed values are distinct, below 2^63, and their order is
// the stable order of the keys.
constexpr int kPosBits = 8;
static_assert(kLocalTerms == 1 << kPosBits);
constexpr uint64_t kPackBias = uint64_t(1) << (62 - kPosBits);
// The local sort starts from blocks of this many values, each ordered by
// ranking: a fixed number of comparisons and no data-dependent branch.
constexpr int32_t kRankBlock = 8;
static_assert(kLocalTerms % kRankBlock == 0);

// Elements of up to kSmallTerms terms whose key range is below kSmallRange
// (the usual rows of a model) are sorted by ranking alone: key - lo and the
// position packed in a 32-bit value, each value's rank the number of smaller
// values, compares the compiler does four at a time.
constexpr int32_t kSmallTerms = 32;
constexpr int kSmallPosBits = 5;
static_assert(kSmallTerms == 1 << kSmallPosBits);
constexpr uint64_t kSmallRange = uint64_t(1) << 25;  // packed values stay below 2^30

// Sort of up to kLocalTerms packed values in a local buffer.  The elements
// of a record hold about ten terms, so a comparison sort's time goes into
// mispredicted branches: the blocks are ranked and the merge steps select
// with conditional moves.
class LocalSort {
public:
    // Packs the keys key(at), ..., key(at + len - 1) (len <= kLocalTerms)
    // into the buffer, positions counted from 0, for an element whose key
    // range is below kPackBias.
    void pack(Keys key, int64_t at, int32_t len, int64_t first) {
        for (int32_t k = 0; k < len; ++k)
            v_[0][k] = ((uint64_t(key(at + k)) - uint64_t(first) + kPackBias) << kPosBits) | uint64_t(k);
    }

    // Sorts the n packed values (n <= kLocalTerms) ascending; returns the
    // positions in sorted order as the low bits of the returned values.
    const uint64_t* sort(int32_t n) {
        // Padding sorts above every packed value; the ranking of the last
        // block reads up to kRankBlock - 1 of them.
        for (int32_t k = 0; k < kRankBlock; ++k) v_[0][n + k] = UINT64_MAX;
        for (int32_t s = 0; s < n; s += kRankBlock) rank_block(v_[0] + s, v_[1] + s);
        int from = 1;
        for (int32_t w = kRankBlock; w < n; w *= 2) {
            for (int32_t lo = 0; lo < n; lo += 2 * w) {
                const int32_t mid = lo + w < n ? lo + w : n, hi = lo + 2 * w < n ? lo + 2 * w : n;
                merge(v_[from], v_[1 - from], lo, mid, hi);
            }
            from = 1 - from;
        }
        return v_[from];
    }

    static int32_t position(uint64_t packed) { return int32_t(packed & (kLocalTerms - 1)); }

    // Stable sort of the n <= kSmallTerms keys key(at), ..., key(at + n - 1),
    // all within [lo, lo + kSmallRange): out(r, v) for the key at local
    // position v, r its place in order.
    template <class Out>
    void rank_small(Keys key, int64_t at, int32_t n, int64_t lo, Out out) {
        for (int32_t k = 0; k < n; ++k)
            small_[k] = int32_t(uint32_t(key(at + k) - lo) << kSmallPosBits | uint32_t(k));
        if (n <= kSmallTerms / 2) rank_packed<kSmallTerms / 8>(n, out);
        else rank_packed<kSmallTerms / 4>(n, out);
    }

private:
    using Quad = int32_t __attribute__((vector_size(16)));

    // The ranks of the n packed values small_[0..n-1] (n <= 4 * Quads):
    // padding above every value fills the last quad, the values are
    // distinct, so the ranks are, and the ranks of all positions grow
    // together, one compare per quad and value.
    template <int Quads, class Out>
    void rank_packed(int32_t n, Out out) {
        for (int32_t k = n; k < 4 * Quads; ++k) small_[k] = INT32_MAX;
        Quad v[Quads], rank[Quads] = {};
        __builtin_memcpy(v, small_, sizeof(v));
        for (int32_t j = 0; j < n; ++j) {
            const int32_t x = small_[j];
            for (int q = 0; q < Quads; ++q) rank[q] -= Quad(x < v[q]);  // a true lane is -1
        }
        int32_t r[4 * Quads];
        __builtin_memcpy(r, rank, sizeof(r));
        for (int32_t k = 0; k < n; ++k) out(r[k], k);
    }

    // Each value goes to the number of smaller values of its block (the
    // padding values, all equal, share one slot past the real ones).
    static void rank_block(const uint64_t* src, uint64_t* dst) {
#pragma GCC unroll 8
        for (int32_t i = 0; i < kRankBlock; ++i) {
            int32_t r = 0;
#pragma GCC unroll 8
            for (int32_t j = 0; j < kRankBlock; ++j) r += int32_t(src[j] < src[i]);
            dst[r] = src[i];
        }
    }

    // Merges [lo, mid) and [mid, hi): the smallest values from the front
    // and the largest from the back at the same time, two independent
    // chains of selects.  The values are distinct, so the two ends never
    // take the same one.  An exhausted run reads as UINT64_MAX at the front
    // and as 0 at the back, beyond every packed value.
    static void merge(const uint64_t* src, uint64_t* dst, int32_t lo, int32_t mid, int32_t hi) {
        int32_t a = lo, b = mid, c = mid - 1, d = hi - 1;
        auto front = [&](int32_t o) {
            const uint64_t x = a < mid ? src[a] : UINT64_MAX, y = b < hi ? src[b] : UINT64_MAX;
            const bool right = y < x;
            dst[o] = right ? y : x;
            a += !right;
            b += right;
        };
        const int32_t half = (hi - lo) / 2;
        for (int32_t k = 0; k < half; ++k) {
            front(lo + k);
            const uint64_t x = c >= lo ? src[c] : 0, y = d >= mid ? src[d] : 0;
            const bool left = x > y;
            dst[hi - 1 - k] = left ? x : y;
            c -= left;
            d -= !left;
        }
        if ((hi - lo) % 2 != 0) front(lo + half);
    }

    uint64_t v_[2][kLocalTerms + kRankBlock];
    int32_t small_[kSmallTerms];
};

// The smallest and the largest of the keys key(b), ..., key(b + n - 1).
inline void key_bounds(Keys key, int32_t b, int32_t n, int64_t& lo, int64_t& hi) {
    lo = hi = key(b);
    for (int32_t k = 1; k < n; ++k) {
        const int64_t v = key(int64_t(b) + k);
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
}

// Stable sort of the n >= 2 keys key(b), ..., key(b + n - 1) of one element
// of smallest key lo and key range `range`: out(k, v) receives local
// position v as the k-th in order.  A small element of a small range is
// ranked; otherwise a packable range sorts up to kLocalTerms keys in the
// local buffer and larger elements in chunks, each sorted locally into
// area A (local positions, n slots), then merged alternately between A and
// B; a range too wide to pack merges from single terms.
template <class AreaA, class AreaB, class Out>
void merge_sort_element(LocalSort& local, Keys key, int32_t b, int32_t n, int64_t lo, uint64_t range,
                        AreaA area_a, AreaB area_b, Out out) {
    const int64_t first = key(b);
    int64_t w0 = 1;
    if (range < kPackBias) {
        if (n <= kSmallTerms && range < kSmallRange) {
            local.rank_small(key, b, n, lo, out);
            return;
        }
        if (n <= kLocalTerms) {
            local.pack(key, b, n, first);
            const uint64_t* sorted = local.sort(n);
            for (int32_t k = 0; k < n; ++k) out(k, LocalSort::position(sorted[k]));
            return;
        }
        for (int64_t s = 0; s < n; s += kLocalTerms) {
            const int32_t len = int32_t(n - s < kLocalTerms ? n - s : kLocalTerms);
            local.pack(key, b + s, len, first);
            const uint64_t* sorted = local.sort(len);
            for (int32_t k = 0; k < len; ++k) area_a(s + k) = int32_t(s) + LocalSort::position(sorted[k]);
        }
        w0 = kLocalTerms;
    } else {
        for (int32_t k = 0; k < n; ++k) area_a(k) = k;
    }
    auto local_key = [&](int32_t v) { return key(int64_t(b) + v); };
    bool in_a = true;
    for (int64_t w = w0; w < n; w *= 2) {
        if (in_a) merge_pass(area_a, area_b, n, w, local_key);
        else merge_pass(area_b, area_a, n, w, local_key);
        in_a = !in_a;
    }
    for (int32_t k = 0; k < n; ++k) out(k, in_a ? area_a(k) : area_b(k));
}

// Per-element argsort on the x-stack: perm[b..c-1] become b..c-1 ordered by
// ascending key, ties by term number.  Narrow key ranges sort by counting,
// wide ones by merging (the scratch area serves elements too large to sort
// locally).
void sort_terms_x(Array<const int32_t> wi32, Array<const int64_t> wi64, Array<int32_t> xi32, int32_t nelem,
                  int32_t ptr_base, int32_t nidxs_base, int32_t xperm_base, int32_t xscr_base) {
    const Keys key{wi64, nidxs_base};
    const Seg<int32_t> perm{xi32, xperm_base}, scr{xi32, xscr_base};
    LocalSort local;
    for (int32_t e = 0; e < nelem; ++e) {
        const int32_t b = wi32.at(ptr_base, e), c = wi32.at(ptr_base, int64_t(e) + 1);
        const int32_t n = wrap_sub(c, b);
        if (n <= 0) continue;
        if (n == 1) {
            perm[b] = b;
            continue;
        }
        if (n == 2) {
            const bool swap = key(int64_t(b) + 1) < key(b);
            perm[b] = swap ? wrap_add(b, int32_t(1)) : b;
            perm[int64_t(b) + 1] = swap ? b : wrap_add(b, int32_t(1));
            continue;
        }
        int64_t lo, hi;
        key_bounds(key, b, n, lo, hi);
        // hi - lo taken as unsigned is the exact distance even where it
        // would not fit a signed value.
        const uint64_t range = uint64_t(hi) - uint64_t(lo);
        if (range < uint64_t(n)) {
            // Counting sort: scr[j] ends up counting the keys below lo + j.
            for (int64_t j = 0; j <= int64_t(range) + 1; ++j) scr[j] = 0;
            for (int32_t t = b; t < c; ++t) {
                int32_t& s = scr[key(t) - lo + 1];
                s = wrap_add(s, int32_t(1));
            }
            for (int64_t j = 0; j <= int64_t(range); ++j) scr[j + 1] = wrap_add(scr[j + 1], scr[j]);
            for (int32_t t = b; t < c; ++t) {
                int32_t& s = scr[key(t) - lo];
                perm[int64_t(b) + s] = t;
                s = wrap_add(s, int32_t(1));
            }
            continue;
        }
        merge_sort_element(
            local, key, b, n, lo, range, [&](int64_t k) -> int32_t& { return scr[k]; },
            [&](int64_t k) -> int32_t& { return scr[int64_t(n) + k]; },
            [&](int32_t k, int32_t v) { perm[int64_t(b) + k] = b + v; });
    }
}

// Argsort on the w-stack: the identity over all terms, then each element's
// term numbers sorted by merging, the element's slots of perm and of the
// second area serving a large element as its two areas.
void sort_terms_w(Array<int32_t> wi32, Array<const int64_t> wi64, int32_t nelem, int32_t nnz,
                  int32_t ptr_base, int32_t nidxs_base, int32_t perm_base, int32_t perm2_base) {
    const Keys key{wi64, nidxs_base};
    const Seg<int32_t> perm{wi32, perm_base}, tmp{wi32, perm2_base};
    LocalSort local;
    for (int32_t k = 0; k < nnz; ++k) perm[k] = k;
    for (int32_t e = 0; e < nelem; ++e) {
        const int32_t b = wi32.at(ptr_base, e), c = wi32.at(ptr_base, int64_t(e) + 1);
        const int32_t n = wrap_sub(c, b);
        if (n < 2) continue;
        int64_t lo, hi;
        key_bounds(key, b, n, lo, hi);
        merge_sort_element(
            local, key, b, n, lo, uint64_t(hi) - uint64_t(lo),
            [&](int64_t k) -> int32_t& { return perm[int64_t(b) + k]; },
            [&](int64_t k) -> int32_t& { return tmp[int64_t(b) + k]; },
            [&](int32_t k, int32_t v) { perm[int64_t(b) + k] = b + v; });
    }
}

// Pairs of terms the sortedness test takes at a time.
constexpr int64_t kSortedBlock = 64;

// Strictly increasing native indexes within every element.  The elements
// tile the term range from ptr[0] to ptr[nelem], so the pairs out of order
// are counted over the range a block at a time and those that straddle two
// elements are taken off again: no loop ends at every element, and an
// unsorted record is given up after the block where that shows.
int32_t sorted_test(Array<const int32_t> wi32, Array<const int64_t> wi64, int32_t nelem, int32_t ptr_base,
                    int32_t nidxs_base, int32_t flag) {
    if (flag == 0 || nelem <= 0) return flag;
    const Keys key{wi64, nidxs_base};
    const Seg<const int32_t> ptr{wi32, ptr_base};
    const int64_t first = ptr[0], last = ptr[nelem];
    int64_t e = 1;  // the next element whose start may lie inside a block
    for (int64_t s = first; s + 1 < last; s += kSortedBlock) {
        // The pairs (k, k + 1) for k from s to end - 1.
        const int64_t end = s + kSortedBlock < last - 1 ? s + kSortedBlock : last - 1;
        int64_t out_of_order = 0;
        for (int64_t k = s; k < end; ++k) out_of_order += !(key(k) < key(k + 1));
        // Element starts p with s < p <= end, each once however many empty
        // elements share it.
        for (; e < nelem && ptr[e] <= end; ++e) {
            const int64_t p = ptr[e];
            if (p > ptr[e - 1] && p > first) out_of_order -= !(key(p - 1) < key(p));
        }
        if (out_of_order != 0) return 0;
    }
    return flag;
}

// Coefficient test.  Without code every cof must be non-zero.  With code
// the flag falls exactly at a term with cof 0.0 whose program is the single
// atom (op_const, c) with c non-zero; any other term leaves it standing.
int32_t coefficient_test(Array<const int32_t> wi32, Array<const double> wf64, int32_t nnz, int32_t ncodeatom,
                         int32_t cof_base, int32_t codeptr_base, int32_t code_base, int32_t cconst_base,
                         int32_t flag) {
    if (flag == 0) return 0;
    for (int32_t t = 0; t < nnz; ++t) {
        const double cof = wf64.at(cof_base, t);
        if (ncodeatom < 1) {
            if (cof == 0.0) return 0;
            continue;
        }
        if (!(cof == 0.0)) continue;
        const int32_t u0 = wi32.at(codeptr_base, t), u1 = wi32.at(codeptr_base, int64_t(t) + 1);
        if (int64_t(u1) - u0 == 1 && wi32.at(code_base, u0) == op_const &&
            wf64.at(cconst_base, u0) != 0.0)
            return 0;
    }
    return flag;
}

struct RecordCounts {
    int32_t nd, nelem, nnz, ncodeatom, hassp;
};

// Whole-record copy, segment by segment in a fixed order and each segment
// in ascending order, values unchanged.
void copy_record(Array<const int32_t> wi32, Array<const int64_t> wi64, Array<const double> wf64,
                 Array<int32_t> ri32, Array<int64_t> ri64, Array<double> rf64, const RecordCounts& n,
                 const int32_t (&src)[8], const int32_t (&dst)[8]) {
    enum { shape, ptr, sp, nidxs, cof, codeptr, code, cconst };
    for (int32_t k = 0; k < n.nd; ++k) ri32.at(dst[shape], k) = wi32.at(src[shape], k);
    for (int64_t k = 0; k <= int64_t(n.nelem); ++k) ri32.at(dst[ptr], k) = wi32.at(src[ptr], k);
    for (int32_t k = 0; k < n.nnz; ++k) ri64.at(dst[nidxs], k) = wi64.at(src[nidxs], k);
    for (int32_t k = 0; k < n.nnz; ++k) rf64.at(dst[cof], k) = wf64.at(src[cof], k);
    if (n.hassp != 0)
        for (int32_t k = 0; k < n.nelem; ++k) ri64.at(dst[sp], k) = wi64.at(src[sp], k);
    if (n.ncodeatom >= 1) {
        for (int32_t k = 0; k < n.ncodeatom; ++k) ri32.at(dst[code], k) = wi32.at(src[code], k);
        for (int32_t k = 0; k < n.ncodeatom; ++k) rf64.at(dst[cconst], k) = wf64.at(src[cconst], k);
        for (int64_t k = 0; k <= int64_t(n.nnz); ++k) ri32.at(dst[codeptr], k) = wi32.at(src[codeptr], k);
    }
}

// The merge passes are templates over the segment view, `Unit` choosing the
// unit-stride Flat (a plain pointer to the segment's entry 0: one register
// per segment, no stride and no base in the index arithmetic) or the general
// Seg; each entry point makes that choice once per call, and only for
// arrays that are present.
template <bool Unit, class T>
auto view(Array<T> array, int32_t base) {
    if constexpr (Unit) return flat(Seg<T>{array, base});
    else return Seg<T>{array, base};
}

// True when every array has element stride 1 (an absent array has stride 0
// and takes the general path).
template <class... T>
bool unit_strides(const Array<T>&... arrays) {
    return (arrays.unit_stride() && ...);
}

// The terms of the sorted elements in permutation order.  A run is a
// stretch of consecutive permutation slots of one element whose terms share
// the key of its first term.  The passes below walk the slots one by one
// and find run starts by comparing each key with the one before, keeping the
// unpredictable outcome out of branches where they can.
template <bool Unit>
struct Runs {
    decltype(view<Unit>(Array<const int64_t>{}, 0)) key;
    decltype(view<Unit>(Array<const int32_t>{}, 0)) perm;

    Runs(Array<const int64_t> wi64, int32_t nidxs_base, Array<const int32_t> xi32, int32_t xperm_base)
        : key(view<Unit>(wi64, nidxs_base)), perm(view<Unit>(xi32, xperm_base)) {}

    int32_t term(int64_t p) const { return perm[p]; }
};

// 1 when x != 0.0 (NaN included), else 0: only +0.0 and -0.0 have no bit
// set but the sign, and an integer test keeps the flags out of the
// floating-point unit.
inline uint32_t not_zero(double x) {
    return (std::bit_cast<uint64_t>(x) << 1) != 0;
}

// Merge count with code: every run is kept, and a run has two or more
// members exactly when the slot after its start continues it.
void count_with_code(Array<const int32_t> wi32, const Runs<false>& runs, int32_t nelem, int32_t ptr_base,
                     uint32_t& terms, uint32_t& sums) {
    const Seg<const int32_t> ptr{wi32, ptr_base};
    for (int32_t e = 0; e < nelem; ++e) {
        const int64_t b = ptr[e], c = ptr[int64_t(e) + 1];
        if (b >= c) continue;
        int64_t run_key = runs.key[runs.term(b)];
        bool after_start = true;
        terms += 1;
        for (int64_t p = b + 1; p < c; ++p) {
            const int64_t k = runs.key[runs.term(p)];
            const bool start = k != run_key;
            terms += start;
            sums += !start & after_start;
            after_start = start;
            run_key = k;
        }
    }
}

// Merge count without code: a run is kept when a member's cof is not 0.0.
template <bool Unit>
void count_without_code(Array<const int32_t> wi32, Array<const double> wf64, const Runs<Unit>& runs,
                        int32_t nelem, int32_t ptr_base, int32_t cof_base, uint32_t& terms) {
    const auto ptr = view<Unit>(wi32, ptr_base);
    const auto cof = view<Unit>(wf64, cof_base);
    for (int32_t e = 0; e < nelem; ++e) {
        const int64_t b = ptr[e], c = ptr[int64_t(e) + 1];
        if (b >= c) continue;
        const int32_t t0 = runs.term(b);
        int64_t run_key = runs.key[t0];
        // nonzero 1: the current run has a member whose cof is not 0.0.
        uint32_t nonzero = not_zero(cof[t0]);
        for (int64_t p = b + 1; p < c; ++p) {
            const int32_t t = runs.term(p);
            const int64_t k = runs.key[t];
            const uint32_t start = k != run_key;
            terms += start & nonzero;
            nonzero = (nonzero & (start ^ 1)) | not_zero(cof[t]);
            run_key = k;
        }
        terms += nonzero;
    }
}

// Duplicate merge, count pass: one term per kept run and, with code, one
// op_sum atom per run of two or more members.  Without code a run whose
// every cof is zero is dropped.
void merge_count(Array<const int32_t> wi32, Array<const double> wf64, Array<const int64_t> wi64,
                 Array<const int32_t> xi32, int32_t nelem, int32_t ptr_base, int32_t nidxs_base, int32_t xperm_base,
                 int32_t cof_base, int32_t ncodeatom, int32_t& rncodeatom, int32_t& rnnz) {
    uint32_t terms = 0, sums = 0;  // wrap like the totals they are added to
    if (ncodeatom > 0)
        count_with_code(wi32, Runs<false>(wi64, nidxs_base, xi32, xperm_base), nelem, ptr_base, terms, sums);
    else if (unit_strides(wi32, wf64, wi64, xi32))
        count_without_code(wi32, wf64, Runs<true>(wi64, nidxs_base, xi32, xperm_base), nelem, ptr_base, cof_base,
                           terms);
    else
        count_without_code(wi32, wf64, Runs<false>(wi64, nidxs_base, xi32, xperm_base), nelem, ptr_base, cof_base,
                           terms);
    rnnz = wrap_add(rnnz, int32_t(terms));
    rncodeatom = wrap_add(rncodeatom, int32_t(sums));
}

struct MergeBases {
    int32_t ptr_base, nidxs_base, cof_base, codeptr_base, code_base, cconst_base, xperm_base;
    int32_t rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base;
};

// The sum of a run's cofs, restarted from +0.0 at each run start without a
// branch: the bits are masked off.  Held in a vector register and masked
// there, the loop-carried chain is one and and one add; through an integer
// register it would be three times as long.
class RunSum {
public:
    void restart_unless(uint32_t start) {
        const Bits keep = {uint64_t(start) - 1, 0};
        v_ = Pair(Bits(v_) & keep);
    }
    void add(double x) { v_ += Pair{x, 0.0}; }
    double value() const { return v_[0]; }

private:
    using Pair = double __attribute__((vector_size(16)));
    using Bits = uint64_t __attribute__((vector_size(16)));
    Pair v_ = {0.0, 0.0};
};

// Fill without code: a run is written only when a member's cof is not 0.0,
// its cof the members' cofs summed from 0.0 in run order.  The term in the
// making is stored at every member once it is known to be kept (the last
// store holds the whole sum), so no branch depends on where runs start and
// nothing is stored for a run that is dropped.
template <bool Unit>
int32_t fill_without_code(Array<const int32_t> wi32, Array<const double> wf64, const Runs<Unit>& runs,
                          Array<int32_t> ri32, Array<int64_t> ri64, Array<double> rf64, const MergeBases& m,
                          int32_t nelem, int32_t term_pos) {
    const auto ptr = view<Unit>(wi32, m.ptr_base);
    const auto cof = view<Unit>(wf64, m.cof_base);
    const auto rptr = view<Unit>(ri32, m.rptr_base);
    const auto rnidxs = view<Unit>(ri64, m.rnidxs_base);
    const auto rcof = view<Unit>(rf64, m.rcof_base);
    for (int32_t e = 0; e < nelem; ++e) {
        const int64_t b = ptr[e], c = ptr[int64_t(e) + 1];
        // The state of an empty dropped run of key 0: the element's first
        // term then leaves the same state whether it counts as a run start
        // or not.
        int64_t run_key = 0;
        RunSum sum;
        uint32_t nonzero = 0;  // 1: the current run has a member whose cof is not 0.0
        for (int64_t p = b; p < c; ++p) {
            const int32_t t = runs.term(p);
            const int64_t k = runs.key[t];
            const double x = cof[t];
            const uint32_t start = k != run_key;
            term_pos = wrap_add(term_pos, int32_t(start & nonzero));
            sum.restart_unless(start);
            sum.add(x);
            nonzero = (nonzero & (start ^ 1)) | not_zero(x);
            run_key = k;
            if (nonzero) {
                rnidxs[term_pos] = k;
                rcof[term_pos] = sum.value();
            }
        }
        term_pos = wrap_add(term_pos, int32_t(nonzero));
        // Indexed by the element number: the fill writes one whole record.
        rptr[int64_t(e) + 1] = term_pos;
    }
    return term_pos;
}

// Fill with code: every run is written; its program is the members'
// programs followed by (op_sum, n) for n >= 2 members.
void fill_with_code(Array<const int32_t> wi32, Array<const double> wf64, const Runs<false>& runs,
                    Array<int32_t> ri32, Array<int64_t> ri64, Array<double> rf64, const MergeBases& m, int32_t nelem,
                    int32_t& code_pos, int32_t& term_pos) {
    const Seg<const double> cof{wf64, m.cof_base}, cconst{wf64, m.cconst_base};
    const Seg<const int32_t> codeptr{wi32, m.codeptr_base}, code{wi32, m.code_base};
    const Seg<int32_t> rcode{ri32, m.rcode_base}, rcodeptr{ri32, m.rcodeptr_base};
    const Seg<double> rcconst{rf64, m.rcconst_base}, rcof{rf64, m.rcof_base};
    const Seg<int64_t> rnidxs{ri64, m.rnidxs_base};
    int32_t cp = code_pos, tp = term_pos;
    for (int32_t e = 0; e < nelem; ++e) {
        const int64_t b = wi32.at(m.ptr_base, e), c = wi32.at(m.ptr_base, int64_t(e) + 1);
        for (int64_t p = b; p < c;) {
            const int64_t key = runs.key[runs.term(p)];
            double sum = 0.0;
            int64_t q = p;
            for (; q < c; ++q) {
                const int32_t t = runs.term(q);
                if (q > p && runs.key[t] != key) break;
                sum += cof[t];
                const int32_t u1 = codeptr[int64_t(t) + 1];
                for (int32_t u = codeptr[t]; u < u1; ++u) {
                    rcode[cp] = code[u];
                    rcconst[cp] = cconst[u];
                    cp = wrap_add(cp, int32_t(1));
                }
            }
            if (q - p >= 2) {
                rcode[cp] = op_sum;
                rcconst[cp] = double(q - p);
                cp = wrap_add(cp, int32_t(1));
            }
            rcodeptr[int64_t(tp) + 1] = cp;
            rnidxs[tp] = key;
            rcof[tp] = sum;
            tp = wrap_add(tp, int32_t(1));
            p = q;
        }
        ri32.at(m.rptr_base, int64_t(e) + 1) = tp;
    }
    code_pos = cp;
    term_pos = tp;
}

// Duplicate merge, fill pass: the same runs and keep rule as the count.
void merge_fill(Array<const int32_t> wi32, Array<const double> wf64, Array<const int64_t> wi64,
                Array<const int32_t> xi32, Array<int32_t> ri32, Array<int64_t> ri64, Array<double> rf64,
                const MergeBases& m, int32_t nelem, int32_t ncodeatom, int32_t rncodeatom, int32_t& code_pos,
                int32_t& term_pos) {
    ri32.at(m.rptr_base, 0) = 0;
    if (rncodeatom > 0) ri32.at(m.rcodeptr_base, 0) = 0;
    if (ncodeatom > 0)
        fill_with_code(wi32, wf64, Runs<false>(wi64, m.nidxs_base, xi32, m.xperm_base), ri32, ri64, rf64, m, nelem,
                       code_pos, term_pos);
    else if (unit_strides(wi32, wf64, wi64, xi32, ri32, ri64, rf64))
        term_pos = fill_without_code(wi32, wf64, Runs<true>(wi64, m.nidxs_base, xi32, m.xperm_base), ri32, ri64,
                                     rf64, m, nelem, term_pos);
    else
        term_pos = fill_without_code(wi32, wf64, Runs<false>(wi64, m.nidxs_base, xi32, m.xperm_base), ri32, ri64,
                                     rf64, m, nelem, term_pos);
}

}  // namespace
}  // namespace pendrix

PENDRIX_ENTRY(377, (I(acc), I(nelem), I(ptr_base), IN(i32, wi32)),
              (V(acc)),
              acc = largest_term_count(wi32, ptr_base, nelem, acc));

PENDRIX_ENTRY(378, (I(nelem), I(nidxs_base), I(xperm_base), I(ptr_base), IN(i32, wi32), IN(i64, wi64), I(xscr_base),
               OUT(i32, xi32)),
              (),
              sort_terms_x(wi32, wi64, xi32, nelem, ptr_base, nidxs_base, xperm_base, xscr_base));

PENDRIX_ENTRY(379, (I(nelem), I(nidxs_base), I(nnz), I(perm_base), I(perm2_base), I(ptr_base), OUT(i32, wi32),
               IN(i64, wi64)),
              (),
              sort_terms_w(wi32, wi64, nelem, nnz, ptr_base, nidxs_base, perm_base, perm2_base));

PENDRIX_ENTRY(380, (I(flag), I(nelem), I(nidxs_base), I(ptr_base), IN(i32, wi32), IN(i64, wi64)),
              (B(flag)),
              flag = sorted_test(wi32, wi64, nelem, ptr_base, nidxs_base, flag));

PENDRIX_ENTRY(381, (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(flag), I(ncodeatom), I(nnz),
               IN(f64, wf64), IN(i32, wi32)),
              (B(flag)),
              flag = coefficient_test(wi32, wf64, nnz, ncodeatom, cof_base, codeptr_base, code_base, cconst_base,
                                      flag));

PENDRIX_ENTRY(382, (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(hassp), I(ncodeatom), I(nd), I(nelem),
               I(nidxs_base), I(nnz), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base),
               OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rshape_base),
               I(rsp_base), I(shape_base), I(sp_base), IN(f64, wf64), INR(i32, wi32), IN(i64, wi64)),
              (),
              copy_record(wi32, wi64, wf64, ri32, ri64, rf64, RecordCounts{nd, nelem, nnz, ncodeatom, hassp},
                          {shape_base, ptr_base, sp_base, nidxs_base, cof_base, codeptr_base, code_base, cconst_base},
                          {rshape_base, rptr_base, rsp_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base,
                           rcconst_base}));

PENDRIX_ENTRY(383, (I(cof_base), I(ncodeatom), I(nelem), I(nidxs_base), I(xperm_base), I(ptr_base), I(rncodeatom),
               I(rnnz), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(rncodeatom), V(rnnz)),
              merge_count(wi32, wf64, wi64, xi32, nelem, ptr_base, nidxs_base, xperm_base, cof_base, ncodeatom,
                          rncodeatom, rnnz));

PENDRIX_ENTRY(386, (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ncodeatom), I(nelem),
               I(nidxs_base), I(term_pos), I(xperm_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base),
               I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rncodeatom), I(rnidxs_base),
               I(rptr_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(code_pos), V(term_pos)),
              merge_fill(wi32, wf64, wi64, xi32, ri32, ri64, rf64,
                         MergeBases{ptr_base, nidxs_base, cof_base, codeptr_base, code_base, cconst_base, xperm_base,
                                    rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base},
                         nelem, ncodeatom, rncodeatom, code_pos, term_pos));
