// Shared helpers of the products of records with parameters: the term
// product step that every such product writes its terms with, the sizes a
// count pass reserves per operand element, and the row and column groups of
// parameter matrices and sparse records seen as matrices.
//
// A parameter's value is known only when code is evaluated, so a product
// cannot scale coefficients: each result term keeps the operand term's
// variable, gets cof 0.0 and the program
//   (op_const, cof) [own atoms, op_add] (op_param, p) (op_mul)
// whose value is (cof + own program) * p.
#pragma once

#include <cstdint>

#include "module/entry.hpp"
#include "records/opcodes.hpp"

namespace pendrix::pprod {

// An int64 segment (keys of a parameter operand, or a record's sp) and an
// int32 one (a permutation, or parameter indexes).
using Keys = Seg<const int64_t>;
using Ints = Seg<const int32_t>;

// What a count pass reads of an operand record: its element pointers and,
// with code, its term pointers.
struct Sizes {
    Array<const int32_t> i32;
    int32_t ptr_base;
    int32_t codeptr_base;
    bool hascode;

    int32_t first(int64_t e) const { return i32.at(ptr_base, e); }
    int32_t end(int64_t e) const { return i32.at(ptr_base, e + 1); }

    // Terms n(e) and atoms A(e) that the product terms of element e take:
    // 3 atoms per term, or 4 per term plus the element's own atoms.
    void add(int64_t e, int32_t& rnnz, int32_t& rncodeatom) const {
        const int32_t b = first(e), c = end(e);
        const int32_t n = wrap_sub(c, b);
        int32_t atoms = wrap_mul(n, int32_t(3));
        if (hascode)
            atoms = wrap_add(wrap_mul(n, int32_t(4)),
                             wrap_sub(i32.at(codeptr_base, c), i32.at(codeptr_base, b)));
        rnnz = wrap_add(rnnz, n);
        rncodeatom = wrap_add(rncodeatom, atoms);
    }
};

// An operand record on the w-stack as the fills read it.
struct Operand : Sizes {
    Array<const int64_t> i64;
    Array<const double> f64;
    int32_t nidxs_base;
    int32_t cof_base;
    int32_t code_base;
    int32_t cconst_base;
};

// Where the product terms go on the r-stack.
struct Target {
    Array<int32_t> i32;
    Array<int64_t> i64;
    Array<double> f64;
    int32_t nidxs_base;
    int32_t cof_base;      // unused by the fills that leave cof to the caller
    int32_t codeptr_base;
    int32_t code_base;
    int32_t cconst_base;
};

// Writes product terms at the running positions `code_pos` and `term_pos`
// (relative to the result bases).  StoreCof = false leaves the result's cof
// alone: the fills with a sparse parameter matrix on the left have their
// caller clear the whole segment beforehand.
template <bool StoreCof>
struct Writer {
    Target r;
    int32_t& code_pos;
    int32_t& term_pos;

    void atom(int32_t op) {
        r.i32.at(r.code_base, code_pos) = op;
        code_pos = wrap_add(code_pos, int32_t(1));
    }
    void atom(int32_t op, double operand) {
        r.i32.at(r.code_base, code_pos) = op;
        r.f64.at(r.cconst_base, code_pos) = operand;
        code_pos = wrap_add(code_pos, int32_t(1));
    }

    // The program of operand term t times parameter p, then the term's end
    // in codeptr.  The operand slots of op_add and op_mul stay as found.
    void program(const Operand& e, int32_t t, int32_t p) {
        atom(op_const, e.f64.at(e.cof_base, t));
        if (e.hascode) {
            const int32_t u0 = e.i32.at(e.codeptr_base, t);
            const int32_t u1 = e.i32.at(e.codeptr_base, int64_t(t) + 1);
            for (int32_t u = u0; u < u1; ++u) atom(e.i32.at(e.code_base, u), e.f64.at(e.cconst_base, u));
            atom(op_add);
        }
        atom(op_param, double(p));
        atom(op_mul);
        r.i32.at(r.codeptr_base, int64_t(term_pos) + 1) = code_pos;
        term_pos = wrap_add(term_pos, int32_t(1));
    }

    // The term product step: variable copied, cof 0.0, the program.
    void term(const Operand& e, int32_t t, int32_t p) {
        r.i64.at(r.nidxs_base, term_pos) = e.i64.at(e.nidxs_base, t);
        if constexpr (StoreCof) r.f64.at(r.cof_base, term_pos) = 0.0;
        program(e, t, p);
    }

    // Every term of operand element el, in order, times parameter par(k).
    // The parameter index is read only when the element has terms.
    void element(const Operand& e, int64_t el, Ints par, int64_t k) {
        const int32_t b = e.first(el), c = e.end(el);
        if (b >= c) return;
        const int32_t p = par(k);
        for (int32_t t = b; t < c; ++t) term(e, t, p);
    }
};

// Completes one sparse result element: its end in ptr and its linear index.
struct Closer {
    Array<int32_t> i32;
    Array<int64_t> i64;
    int32_t ptr_base;
    int32_t sp_base;
    int32_t& elem_pos;

    void close(int32_t term_pos, int64_t key) {
        i64.at(sp_base, elem_pos) = key;
        i32.at(ptr_base, int64_t(elem_pos) + 1) = term_pos;
        elem_pos = wrap_add(elem_pos, int32_t(1));
    }
};

// Row and column of a row-major linear index in a matrix with `cols`
// columns (truncating 64-bit division).
inline int64_t row_of(int64_t key, int32_t cols) { return trunc_div(key, int64_t(cols)); }
inline int64_t col_of(int64_t key, int32_t cols) { return trunc_rem(key, int64_t(cols)); }
// The row-major linear index row*cols + col, in 64 bits.
inline int64_t linear(int64_t row, int32_t cols, int64_t col) {
    return wrap_add(wrap_mul(row, int64_t(cols)), col);
}

// End of the row group that starts at `from`: the first index below `end`
// whose key reaches (r+1)*cols, r the row of key(from).  The bound is formed
// in 64 bits, so shapes beyond 2^31 positions keep their rows whole.
inline int64_t row_group_end(Keys key, int64_t from, int64_t end, int32_t cols) {
    const int64_t bound = wrap_mul(wrap_add(row_of(key(from), cols), int64_t(1)), int64_t(cols));
    int64_t k = from + 1;
    while (k < end && key(k) < bound) ++k;
    return k;
}

// End of the run of consecutive indexes that share the row of key(from).
inline int64_t same_row_end(Keys key, int64_t from, int64_t end, int32_t cols) {
    const int64_t r = row_of(key(from), cols);
    int64_t k = from + 1;
    while (k < end && row_of(key(k), cols) == r) ++k;
    return k;
}

// End of the column group that starts at position `from` of a column order
// `perm` over keys `key`: the first position whose column differs from the
// group's first.
inline int64_t column_group_end(Ints perm, Keys key, int64_t from, int64_t end, int32_t cols) {
    const int64_t c = col_of(key(perm(from)), cols);
    int64_t s = from + 1;
    while (s < end && col_of(key(perm(s)), cols) == c) ++s;
    return s;
}

// `count` row-major keys (a sparse parameter matrix, or a sparse record seen
// as a matrix with `cols` columns) in storage order, walked row group by row
// group: index t has the row and column of key(t).
struct RowGroups {
    Keys key;
    int32_t count;
    int32_t cols;

    int64_t row(int64_t t) const { return row_of(key(t), cols); }
    int64_t column(int64_t t) const { return col_of(key(t), cols); }
    int64_t group_end(int64_t t) const { return row_group_end(key, t, count, cols); }
};

// The same keys in column order: position s of the order `perm` stands for
// index perm(s) (an element of a record, or an entry of a parameter matrix)
// and has that index's row and column; groups are columns.
struct ColumnGroups {
    Keys key;
    Ints perm;
    int32_t count;
    int32_t cols;

    int32_t at(int64_t s) const { return perm(s); }
    int64_t row(int64_t s) const { return row_of(key(perm(s)), cols); }
    int64_t column(int64_t s) const { return col_of(key(perm(s)), cols); }
    int64_t group_end(int64_t s) const { return column_group_end(perm, key, s, count, cols); }
};

// The merge of two runs, each sorted by its key: a over [a, a_end) with
// key_a(a), b over [b, b_end) with key_b(b).  match(a, b) sees every pair of
// equal keys, in order; the result tells whether any pair matched.
template <class KeyA, class KeyB, class Match>
bool merge_matches(int64_t a, int64_t a_end, KeyA key_a, int64_t b, int64_t b_end, KeyB key_b, Match match) {
    bool matched = false;
    while (a < a_end && b < b_end) {
        const int64_t ka = key_a(a), kb = key_b(b);
        if (ka < kb) {
            ++a;
        } else if (kb < ka) {
            ++b;
        } else {
            match(a, b);
            matched = true;
            ++a;
            ++b;
        }
    }
    return matched;
}

}  // namespace pendrix::pprod

// The pieces a product row hands to its kernel, built from the row's own
// argument names, which every product row spells alike: the operand on the
// w-stack (its sizes alone for a count pass), the target on the r-stack and
// the closer of sparse result elements at running position `pos`.
// PP_TARGET_COF(0) serves the fills that leave cof to their caller and so
// take no rcof_base.
#define PP_SIZES \
    ::pendrix::pprod::Sizes { wi32, ptr_base, codeptr_base, ncodeatom > 0 }
#define PP_OPERAND \
    ::pendrix::pprod::Operand { PP_SIZES, wi64, wf64, nidxs_base, cof_base, code_base, cconst_base }
#define PP_TARGET_COF(cof) \
    ::pendrix::pprod::Target { ri32, ri64, rf64, rnidxs_base, cof, rcodeptr_base, rcode_base, rcconst_base }
#define PP_TARGET PP_TARGET_COF(rcof_base)
#define PP_CLOSER(pos) \
    ::pendrix::pprod::Closer { ri32, ri64, rptr_base, rsp_base, pos }
