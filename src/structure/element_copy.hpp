// Whole-element copies between records, the step every structural operation
// is built from.
//
// An element is copied with its terms in stored order: native index and
// fixed coefficient, and, when code is copied, each term's atoms unchanged
// and in order, after which the result's codeptr entry of the term is
// written.  Three variants exist:
//   plain   the term as it is;
//   filler  an operand without code in a result that carries code: each term
//           gets the atom (op_const, 0.0), which leaves its value unchanged;
//   halved  the coefficient times 0.5 and, with code, the suffix
//           (op_const, 0.5)(op_mul), which halves the program's value too.
// Which flags decide that the operand has code and that the result carries
// code differs between operations, so every caller passes both.
#pragma once

#include <cstdint>

#include "module/entry.hpp"

namespace pendrix::structure {

inline constexpr int32_t kOpConst = 2;
inline constexpr int32_t kOpMul = 5;

template <class T>
inline Array<const T> read_only(const Array<T>& a) {
    return Array<const T>{a.ptr, a.stride, a.count};
}

// An operand record on a stack: the three arrays and its segment bases.
// Bases of segments the operation does not touch may hold anything.  View
// is Array (any stride) or Flat (unit stride).
template <template <class> class View>
struct OperandOn {
    View<const int32_t> i32;
    View<const int64_t> i64;
    View<const double> f64;
    int32_t ptr_base = 0;
    int32_t nidxs_base = 0;
    int32_t cof_base = 0;
    int32_t codeptr_base = 0;
    int32_t code_base = 0;
    int32_t cconst_base = 0;

    int32_t ptr(int64_t e) const { return i32.at(ptr_base, e); }
    int32_t codeptr(int64_t t) const { return i32.at(codeptr_base, t); }
    // Number of terms of element e.
    int32_t terms(int64_t e) const { return wrap_sub(ptr(e + 1), ptr(e)); }
    // Number of atoms of the terms of element e (the operand has code).
    int32_t atoms(int64_t e) const { return wrap_sub(codeptr(ptr(e + 1)), codeptr(ptr(e))); }
};
using Operand = OperandOn<Array>;

// A result record being filled, with its running term and atom positions.
template <template <class> class View>
struct ResultOn {
    View<int32_t> i32;
    View<int64_t> i64;
    View<double> f64;
    int32_t ptr_base = 0;
    int32_t nidxs_base = 0;
    int32_t cof_base = 0;
    int32_t codeptr_base = 0;
    int32_t code_base = 0;
    int32_t cconst_base = 0;
    int32_t sp_base = 0;
    int32_t term_pos = 0;
    int32_t code_pos = 0;

    // ptr entry b+1 = the terms written so far: closes result element b.
    void close(int64_t b) const { i32.at(ptr_base, b + 1) = term_pos; }
    void close(int64_t b, int64_t position) const {
        i64.at(sp_base, b) = position;
        close(b);
    }
    void put_atom(int32_t op, double operand) {
        i32.at(code_base, code_pos) = op;
        f64.at(cconst_base, code_pos) = operand;
        code_pos = wrap_add(code_pos, int32_t(1));
    }
    // (op_const, c)(op_mul); the operand slot of op_mul is left as found.
    void put_scale_suffix(double c) {
        put_atom(kOpConst, c);
        i32.at(code_base, code_pos) = kOpMul;
        code_pos = wrap_add(code_pos, int32_t(1));
    }
    // codeptr entry of the term at term_pos, once its atoms are written.
    void end_term_code() const { i32.at(codeptr_base, int64_t(term_pos) + 1) = code_pos; }
    void preset_pointers(bool code) const {
        i32.at(ptr_base, 0) = 0;
        if (code) i32.at(codeptr_base, 0) = 0;
    }
};
using Result = ResultOn<Array>;

// Whether the three stack arrays of a record all have unit stride (an absent
// array has stride 0 and so never passes).
template <class R>
inline bool contiguous(const R& x) {
    return x.i32.unit_stride() && x.i64.unit_stride() && x.f64.unit_stride();
}

// The same records read through unit-stride views.  Each array's pointer is
// moved to its main segment (ptr, nidxs, cof), whose base becomes 0, and the
// other segments' bases are taken relative to it (exact, as bases are not
// negative): the main segments are then read and written without any
// offset, which leaves registers free in the kernels' loops.  Only for
// contiguous records whose main segments the call reaches.
template <class FlatRecord, class Record>
inline FlatRecord rebased(const Record& x) {
    FlatRecord f{};
    f.i32.ptr = x.i32.ptr + x.ptr_base;
    f.i64.ptr = x.i64.ptr + x.nidxs_base;
    f.f64.ptr = x.f64.ptr + x.cof_base;
    f.codeptr_base = wrap_sub(x.codeptr_base, x.ptr_base);
    f.code_base = wrap_sub(x.code_base, x.ptr_base);
    f.cconst_base = wrap_sub(x.cconst_base, x.cof_base);
    return f;
}
inline OperandOn<Flat> flat(const Operand& w) { return rebased<OperandOn<Flat>>(w); }
inline ResultOn<Flat> flat(const Result& r) {
    ResultOn<Flat> f = rebased<ResultOn<Flat>>(r);
    f.sp_base = wrap_sub(r.sp_base, r.nidxs_base);
    f.term_pos = r.term_pos;
    f.code_pos = r.code_pos;
    return f;
}

// Copies the atoms of operand term t to the result, in order.
template <class W, class R>
inline void copy_atoms(const W& w, R& r, int32_t t) {
    const int32_t u1 = w.codeptr(int64_t(t) + 1);
    for (int32_t u = w.codeptr(t); u < u1; ++u) r.put_atom(w.i32.at(w.code_base, u), w.f64.at(w.cconst_base, u));
}

enum class Copy : uint8_t { plain, halved };

template <Copy Mode>
inline void copy_term(const Operand& w, Result& r, int32_t t, bool operand_code, bool result_code) {
    r.i64.at(r.nidxs_base, r.term_pos) = w.i64.at(w.nidxs_base, t);
    const double c = w.f64.at(w.cof_base, t);
    r.f64.at(r.cof_base, r.term_pos) = Mode == Copy::halved ? c * 0.5 : c;
    if (operand_code || result_code) {
        if (operand_code)
            copy_atoms(w, r, t);
        else
            r.put_atom(kOpConst, 0.0);
        if constexpr (Mode == Copy::halved) r.put_scale_suffix(0.5);
        r.end_term_code();
    }
    r.term_pos = wrap_add(r.term_pos, int32_t(1));
}

// Appends the terms of operand element e to the result (the element is not
// closed: each operation numbers and closes its result elements itself).
template <Copy Mode = Copy::plain>
inline void copy_element(const Operand& w, Result& r, int64_t e, bool operand_code, bool result_code) {
    const int32_t p1 = w.ptr(e + 1);
    for (int32_t t = w.ptr(e); t < p1; ++t) copy_term<Mode>(w, r, t, operand_code, result_code);
}

// The same copy where one flag says both: the operand has code and so has
// the result.
template <Copy Mode = Copy::plain>
inline void copy_element(const Operand& w, Result& r, int64_t e, bool code) {
    copy_element<Mode>(w, r, e, code, code);
}

// Adds the terms of element e, and its atoms when `code`, to running totals.
inline void count_element(const Operand& w, int64_t e, bool code, int32_t& nterms, int32_t& natoms) {
    nterms = wrap_add(nterms, w.terms(e));
    if (code) natoms = wrap_add(natoms, w.atoms(e));
}

// Operand k of an operand table: the bases of its segments on the w-stack.
// The code bases are read only for an operand with code.  A table the counts
// leave unread may be None (no element of the operand is copied, or none of
// its elements has a term), so an entry the table does not hold reads as 0
// and is never used.
struct OperandTable {
    Array<const int32_t> ptr_base;
    Array<const int32_t> nidxs_base;
    Array<const int32_t> cof_base;
    Array<const int32_t> codeptr;
    Array<const int32_t> code;
    Array<const int32_t> cconst;
    Array<const int32_t> ncodeatom;

    static int32_t entry(const Array<const int32_t>& table, int64_t k) { return k < table.size() ? table[k] : 0; }
    bool has_code(int64_t k) const { return entry(ncodeatom, k) >= 1; }
    Operand operand(int64_t k, Array<const int32_t> wi32, Array<const int64_t> wi64,
                    Array<const double> wf64) const {
        Operand w{wi32, wi64, wf64, entry(ptr_base, k), entry(nidxs_base, k), entry(cof_base, k)};
        if (has_code(k)) {
            w.codeptr_base = entry(codeptr, k);
            w.code_base = entry(code, k);
            w.cconst_base = entry(cconst, k);
        }
        return w;
    }
};

}  // namespace pendrix::structure
