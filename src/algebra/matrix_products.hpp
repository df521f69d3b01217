// Shared pieces of the products of records and variables with constant
// matrices: the column sort on a stack, the row runs of triplets, the sizes a
// count pass adds per operand element, and the result a fill writes into.
//
// A matrix product joins sorted runs of its two operands, so both must come
// in the same order: a triplet matrix is row-major, and its columns, or the
// columns of a sparse operand, are brought together by one stable counting
// sort whose bucket slots end up as column pointers.
#pragma once

#include <cstdint>
#include <type_traits>

#include "algebra/weighted_term.hpp"
#include "records/param_products.hpp"
#include "structure/counting_pass.hpp"

namespace pendrix::algebra {

using pprod::linear;
using pprod::merge_matches;

// ---------------------------------------------------------------------------
// Column sort
// ---------------------------------------------------------------------------

// Clears the n+1 int32 slots from `base`; nothing when n < 0.
inline void clear_slots(const Array<int32_t>& xi32, int32_t base, int32_t n) {
    for (int64_t k = 0; k <= int64_t(n); ++k) xi32.at(base, k) = 0;
}

// Sorts the items 0..n-1 stably by column(i) in 0..ncols-1: their numbers go
// to xi32[perm_base], grouped by ascending column and in item order inside
// a column, and the ncols+1 slots at ptr_base become column pointers (slot c
// the first position of column c, slot ncols = n).  Slot 0 is written
// whatever the counts; the other slots are cleared only when ncols >= 0.
template <class Column>
inline void column_sort(const Array<int32_t>& xi32, int32_t ptr_base, int32_t perm_base, int32_t ncols, int32_t n,
                        Column column) {
    const auto item = [](int64_t j) { return int32_t(j); };
    structure::counting_pass(xi32, ptr_base, ncols, n, item, item, column,
                             [&](int32_t s, int32_t q) { xi32.at(perm_base, s) = q; });
    // Each slot now holds the end of its column: move them up by one.
    for (int64_t c = ncols; c >= 1; --c) xi32.at(ptr_base, c) = xi32.at(ptr_base, c - 1);
    xi32.at(ptr_base, 0) = 0;
}

// Counts n items into the slots from `base` by row(i) (slot row+1 gains one)
// and sums the first nrows+1 slots in place, so that slot r becomes the
// first position of row r and slot nrows the end of the last row.  The
// slots must be zero beforehand (slot 0 is not written).
template <class Row>
inline void row_pointers(const Array<int32_t>& xi32, int32_t base, int32_t nrows, int32_t n, Row row) {
    structure::count_and_prefix(xi32, base, nrows, n, [&](int64_t i) { return row(int32_t(i)); });
}

// The column order of n items that all lie in one column: the identity,
// with pointers 0 and n.
inline void single_column(const Array<int32_t>& xi32, int32_t ptr_base, int32_t perm_base, int32_t n) {
    structure::identity_permutation(xi32, perm_base, n);
    xi32.at(ptr_base, 0) = 0;
    xi32.at(ptr_base, 1) = n;
}

// ---------------------------------------------------------------------------
// Operands
// ---------------------------------------------------------------------------

// A sparse constant matrix as triplets: rows, columns and values of its
// stored entries, strictly increasing row-major.  View is Array or Flat.
template <template <class> class View>
struct TripletsOn {
    View<const int32_t> subi;
    View<const int32_t> subj;
    View<const double> val;

    // End of the run of entries from k that share the row of entry k,
    // at `end` at the latest.
    int64_t row_run_end(int64_t k, int64_t end) const {
        const int32_t h = subi[k];
        int64_t q = k + 1;
        while (q < end && subi[q] == h) ++q;
        return q;
    }
};
using Triplets = TripletsOn<Array>;

inline bool contiguous(const Triplets& m) {
    return m.subi.unit_stride() && m.subj.unit_stride() && m.val.unit_stride();
}
inline TripletsOn<Flat> flat(const Triplets& m) { return {flat(m.subi), flat(m.subj), flat(m.val)}; }

// The number of runs of equal key(k) among k = 0..n-1 (0 when n <= 0).
template <class Key>
inline int32_t count_runs(int32_t n, Key key) {
    int32_t runs = 0;
    for (int32_t k = 0; k < n; ++k)
        if (k == 0 || key(k) != key(k - 1)) runs = wrap_add(runs, int32_t(1));
    return runs;
}

// How far ahead a walk asks for its operand's elements: the ptr entry of
// the element 2*kAhead entries ahead, the terms of the one kAhead ahead.
// Far enough for a read from memory to arrive in time when x is larger than
// the caches (a distance of 8 left half of that wait exposed at 10^6
// variables), and the lines asked for (about 3*kAhead) still fit in L1.
inline constexpr int64_t kAhead = 32;

// A walk's requests for the operand elements to come (see prefetch_element).
struct NoLookAhead {
    void element(int64_t) const {}
    void terms(int64_t) const {}
};
template <class W>
struct LookAhead {
    W w;  // a copy: a reference would keep the operand in memory, reloaded after every store
    [[gnu::always_inline]] void element(int64_t e) const { prefetch_element(w, e); }
    [[gnu::always_inline]] void terms(int64_t e) const { prefetch_terms(w, e); }
};

// The look-ahead of a walk that reads one array at its elements (a
// variable's native indexes): the entries 2*kAhead ahead are asked for.
template <class V>
struct EntriesAhead {
    V a;
    [[gnu::always_inline]] void element(int64_t e) const { __builtin_prefetch(&a[e]); }
    void terms(int64_t) const {}
};

// Row runs of a triplet matrix (entries [from, end)) against the columns of
// a dense operand with ecols columns whose rows are M's columns: for each
// run and each column j, visit(k, q) sees every entry k of the run with the
// operand's element q = subj[k]*ecols + j, then done(i, j) the finished
// (row, column).  Before entry k the look-ahead is told the elements of
// entries k+kAhead and k+2*kAhead (the last entry near the end), which the
// walk reaches soon.  Returns where the walk stopped.
//
// A single column (the product with a vector) is walked with ecols fixed at
// 1, which spares a multiply and a register per element.
template <class M, class Visit, class Done, class Ahead = NoLookAhead>
inline int64_t row_runs_by_column(const M& matrix, int64_t from, int64_t end, int32_t ecols, Visit visit, Done done,
                                  Ahead ahead = {}) {
    const M m = matrix;  // a local copy, so that the result's stores need not reload it
    const int64_t last = end - 1;
    const auto walk = [&](auto cols) {
        int64_t k0 = from;
        while (k0 < end) {
            const int64_t k1 = m.row_run_end(k0, end);
            for (int32_t j = 0; j < int32_t(cols); ++j) {
                for (int64_t k = k0; k < k1; ++k) {
                    ahead.element(linear(m.subj[k + 2 * kAhead < last ? k + 2 * kAhead : last], cols, j));
                    ahead.terms(linear(m.subj[k + kAhead < last ? k + kAhead : last], cols, j));
                    visit(k, linear(m.subj[k], cols, j));
                }
                done(m.subi[k0], j);
            }
            k0 = k1;
        }
        return k0;
    };
    return ecols == 1 ? walk(std::integral_constant<int32_t, 1>{}) : walk(ecols);
}

// A list of positions in column order (perm) and the columns' pointers (ptr),
// both on one int32 stack array.
struct ColumnOrder {
    Array<const int32_t> i32;
    int32_t ptr_base;
    int32_t perm_base;

    int32_t first(int64_t c) const { return i32.at(ptr_base, c); }
    int32_t end(int64_t c) const { return i32.at(ptr_base, c + 1); }
    int32_t item(int64_t q) const { return i32.at(perm_base, q); }
};

// A triplet matrix in column order: the entry numbers its column sort left
// at perm, list positions 0..nnz-1.
struct MatrixColumns {
    Array<const int32_t> subi, subj;
    Seg<const int32_t> perm;
    int32_t nnz;

    int32_t entry(int64_t q) const { return perm[q]; }
    int32_t row(int64_t q) const { return subi[perm[q]]; }
    int32_t column(int64_t q) const { return subj[perm[q]]; }
    // End of the run of list positions from q that share the column of q.
    int32_t run_end(int32_t q) const {
        const int32_t c = column(q);
        int32_t v = q + 1;
        while (v < nnz && column(v) == c) ++v;
        return v;
    }
};

// Row and column of a sparse element's linear index (truncating 64-bit
// division by the operand's number of columns).
inline int64_t row_of(int64_t key, int32_t cols) { return pprod::row_of(key, cols); }
inline int64_t col_of(int64_t key, int32_t cols) { return pprod::col_of(key, cols); }

// ---------------------------------------------------------------------------
// Count passes
// ---------------------------------------------------------------------------

// Adds the size of the product terms of operand element e to the totals:
// its terms and, when the result carries code, its atoms plus two suffix
// atoms per term.  The term total is int32 or int64 as the pass keeps it.
template <class N>
inline void count_product(const Operand& w, int64_t e, bool code, int32_t& rncodeatom, N& rnnz) {
    const int32_t n = w.terms(e);
    rnnz = wrap_add(rnnz, N(n));
    if (code) rncodeatom = wrap_add(rncodeatom, weighted_atoms(CodeRule::product(true), n, w.atoms(e)));
}

// ---------------------------------------------------------------------------
// Fills
// ---------------------------------------------------------------------------

// A product result being written element by element: the result record with
// its term and atom positions, the element position, and whether atoms are
// copied.  Each term of an operand element is copied with one matrix value
// as its weight.  R is a Result on strided or unit-stride views, Rule a
// CodeRule or NoCode (see on_views).
template <class R, class Rule>
struct ProductFillOn {
    R r;
    int32_t elem_pos;
    Rule rule;

    template <class W>
    void element(const W& w, int64_t e, double v) {
        weighted_element(w, r, e, v, rule);
    }
    // Ends the current result element: its ptr entry (and its linear index).
    void close() {
        r.close(elem_pos);
        elem_pos = wrap_add(elem_pos, int32_t(1));
    }
    void close(int64_t position) {
        r.close(elem_pos, position);
        elem_pos = wrap_add(elem_pos, int32_t(1));
    }
    // Hands the running positions back to the caller.
    void hand_back(int32_t& code_pos, int32_t& elem, int32_t& term_pos) const {
        code_pos = r.code_pos;
        elem = elem_pos;
        term_pos = r.term_pos;
    }
    // Runs body(views, fill) once, on unit-stride views without code when
    // the product writes no code and `inputs` (every array the call reads is
    // contiguous) holds, else on this fill as it is; the positions come back.
    template <class Body>
    void on_views(bool inputs, Body body) {
        algebra::on_views(r, inputs && !rule.atoms && !rule.filler, [&](auto views, auto& u) {
            if constexpr (std::is_same_v<decltype(views), Strided>) {
                body(views, *this);
            } else {
                ProductFillOn<std::remove_reference_t<decltype(u)>, NoCode> g{u, elem_pos, {}};
                body(views, g);
                u = g.r;
                elem_pos = g.elem_pos;
            }
        });
    }
};
using ProductFill = ProductFillOn<Result, CodeRule>;

// The result of a variable times a matrix: every term is one native index
// with one matrix value, no code.  Elements and terms count from the
// positions the fill starts at (0 unless it takes them from the caller);
// start() writes ptr[0] for the fills that own it.
template <template <class> class View>
struct VariableFillOn {
    View<int32_t> i32;
    View<int64_t> i64;
    View<double> f64;
    int32_t ptr_base;
    int32_t sp_base;
    int32_t nidxs_base;
    int32_t cof_base;
    int32_t elem = 0;
    int32_t term = 0;

    void start() const { i32.at(ptr_base, 0) = 0; }
    void put(int64_t nidx, double cof) {
        i64.at(nidxs_base, term) = nidx;
        f64.at(cof_base, term) = cof;
        term = wrap_add(term, int32_t(1));
    }
    void close(int64_t position) {
        i64.at(sp_base, elem) = position;
        i32.at(ptr_base, int64_t(elem) + 1) = term;
        elem = wrap_add(elem, int32_t(1));
    }
};
using VariableFill = VariableFillOn<Array>;

// The same fill on unit-stride views, each array's pointer moved to its main
// segment as for records (structure::flat); only for contiguous arrays.
inline VariableFillOn<Flat> flat(const VariableFill& f) {
    return {{f.i32.ptr + f.ptr_base}, {f.i64.ptr + f.nidxs_base}, {f.f64.ptr + f.cof_base}, 0,
            wrap_sub(f.sp_base, f.nidxs_base), 0, 0, f.elem, f.term};
}

}  // namespace pendrix::algebra
