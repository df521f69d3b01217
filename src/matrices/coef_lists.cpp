// Coefficient lists: int64 cell keys with double coefficients over a multi-dimensional
// index space, range-checked, tested for order and merged to strictly increasing keys.
//
// The distinct counts and the merges walk the input either as it stands or through a
// sort permutation; both compare each key with the previous input key, so the input
// must be non-decreasing in the order they walk it.
#include "matrices/order_tests.hpp"
#include "module/entry.hpp"

namespace pendrix::matrices {
namespace {

using Keys = Array<const int64_t>;

bool in_space(int64_t key, int64_t size) { return key >= 0 && key < size; }

// Sets `flag` when any coordinate of any row lies outside its extent.
void check_multi_indexes(Array<const int32_t> dims, int32_t& flag, Matrix<const int32_t> sub) {
    for (int32_t i = 0; i < sub.extent0; ++i)
        for (int32_t j = 0; j < sub.extent1; ++j)
            if (sub(i, j) < 0 || sub(i, j) >= dims[j]) flag = 1;
}

// Row-major keys by Horner's rule; a table without columns gives keys 0.
void keys_of_multi_indexes(Array<const int32_t> dims, const Array<int64_t>& inst, Matrix<const int32_t> sub) {
    for (int32_t i = 0; i < sub.extent0; ++i) {
        int64_t key = 0;
        for (int32_t j = 0; j < sub.extent1; ++j) key = wrap_add(wrap_mul(key, int64_t(dims[j])), int64_t(sub(i, j)));
        inst[i] = key;
    }
}

void check_keys(int32_t& flag, Keys inst, int32_t nnz, int64_t size) {
    for (int32_t t = 0; t < nnz && flag == 0; ++t)
        if (!in_space(inst[t], size)) flag = 1;
}

// Walk position t of the input: t itself, or perm[t].
struct Direct {
    int64_t operator()(int64_t t) const { return t; }
};
struct Permuted {
    Keys perm;
    int64_t operator()(int64_t t) const { return perm[t]; }
};

template <class At>
int32_t count_distinct(Keys inst, int32_t count, At at) {
    for (int64_t t = 0; t + 1 < inst.size(); ++t)
        if (inst[at(t)] < inst[at(t + 1)]) count = wrap_add(count, int32_t(1));
    return count;
}

// The caller has written the first entry at output slot `tail` (0); the coefficients
// of a repeated key are summed left to right in walk order.
template <class At>
int32_t merge(const Array<double>& cof, Array<const double> cof_, const Array<int64_t>& inst, Keys inst_,
              int32_t tail, At at) {
    for (int64_t t = 1; t < inst_.size(); ++t) {
        const int64_t g = at(t), key = inst_[g];
        if (inst_[at(t - 1)] < key) {
            tail = wrap_add(tail, int32_t(1));
            inst[tail] = key;
            cof[tail] = cof_[g];
        } else {
            cof[tail] = cof[tail] + cof_[g];
        }
    }
    return tail;
}

// Normal form: keys strictly increasing, each inside the space.
bool normal_form(Keys inst, int64_t size) {
    const int64_t n = inst.size();
    if (n == 0) return true;
    if (!in_space(inst[0], size)) return false;
    for (int64_t t = 0; t + 1 < n; ++t)
        if (!in_space(inst[t + 1], size) || inst[t] >= inst[t + 1]) return false;
    return true;
}

}  // namespace
}  // namespace pendrix::matrices

using namespace pendrix::matrices;

PENDRIX_ENTRY(587, (IN(i64, inst), I(ok), L(size)),
              (B(ok)),
              keep_if(ok, [&] { return normal_form(inst, size); }));

PENDRIX_ENTRY(596, (IN(i32, dims_), I(flag), IN2(i32, sub)),
              (B(flag)),
              check_multi_indexes(dims_, flag, sub));

// The caller keeps every key within int64: Horner's rule over dims_ runs in int64.
PENDRIX_ENTRY(597, (IN(i32, dims_), OUT(i64, inst_), IN2(i32, sub)),
              (),
              keys_of_multi_indexes(dims_, inst_, sub));

PENDRIX_ENTRY(598, (IN(i64, inst_), I(ok)),
              (B(ok)),
              keep_if(ok, [&] { return never_decreases(inst_, inst_.size() - 1); }));

PENDRIX_ENTRY(599, (IN(i64, inst_), I(count)),
              (V(count)),
              count = count_distinct(inst_, count, Direct{}));

PENDRIX_ENTRY(600, (OUT(f64, cof), IN(f64, cof_), OUT(i64, inst), IN(i64, inst_), I(tail)),
              (V(tail)),
              tail = merge(cof, cof_, inst, inst_, tail, Direct{}));

PENDRIX_ENTRY(601, (IN(i64, inst_), I(count), IN(i64, perm)),
              (V(count)),
              count = count_distinct(inst_, count, Permuted{perm}));

PENDRIX_ENTRY(602, (OUT(f64, cof), IN(f64, cof_), OUT(i64, inst), IN(i64, inst_), I(tail), IN(i64, perm)),
              (V(tail)),
              tail = merge(cof, cof_, inst, inst_, tail, Permuted{perm}));

PENDRIX_ENTRY(604, (I(flag), IN_IF(i64, inst_, nnz, gt, 0), I(nnz), L(size)),
              (B(flag)),
              check_keys(flag, inst_, nnz, size));

PENDRIX_ENTRY(605, (IN(i64, inst_), I(ok)),
              (B(ok)),
              keep_if(ok, [&] { return never_decreases(inst_, inst_.size() - 1); }));

PENDRIX_ENTRY(606, (IN(i64, inst_), I(count)),
              (V(count)),
              count = count_distinct(inst_, count, Direct{}));

PENDRIX_ENTRY(607, (OUT(f64, cof), IN(f64, cof_), OUT(i64, inst), IN(i64, inst_), I(tail)),
              (V(tail)),
              tail = merge(cof, cof_, inst, inst_, tail, Direct{}));

PENDRIX_ENTRY(608, (IN(i64, inst_), I(count), IN(i64, perm)),
              (V(count)),
              count = count_distinct(inst_, count, Permuted{perm}));

PENDRIX_ENTRY(609, (OUT(f64, cof), IN(f64, cof_), OUT(i64, inst), IN(i64, inst_), I(tail), IN(i64, perm)),
              (V(tail)),
              tail = merge(cof, cof_, inst, inst_, tail, Permuted{perm}));
