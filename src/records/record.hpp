// The small layer every record kernel is written in: typed segments of the
// work-stack arrays at a caller-given base, element runs over them, and the
// conventions of the count and fill passes.
//
// A record is never stored as an object: its counts travel as scalar
// arguments and each of its segments is a run of one stack array from a base
// the caller chose.  Entry k of the segment at base b is array element b + k,
// always addressed through the array's element stride (views may be strided
// or reversed).  Pointer values inside a record (ptr, codeptr) count from the
// record's own segment bases, so segments are copied as plain runs.
//
// Nothing here forms an address before it is used: a segment keeps its array
// and its base and computes element addresses on access, so a segment of an
// absent array, or at a base the counts never reach, is harmless until the
// kernel actually touches one of its entries.
#pragma once

#include <cstdint>

#include "module/entry.hpp"

namespace pendrix::records {

// ---------------------------------------------------------------------------
// Segments
// ---------------------------------------------------------------------------

// Seg<T> (module/frame.hpp): the entries of a stack array from a base.
template <class T>
inline Seg<T> seg(const Array<T>& array, int32_t base) {
    return Seg<T>{array, base};
}

// ---------------------------------------------------------------------------
// Element runs (always element by element, in increasing position, so a run
// whose source and destination overlap behaves as a forward copy does)
// ---------------------------------------------------------------------------

// dst[k] = value for k < n; nothing when n <= 0.
template <class T, class V>
inline void fill_run(const Seg<T>& dst, int64_t n, V value) {
    for (int64_t k = 0; k < n; ++k) dst[k] = T(value);
}

// dst[k] = src[k] for k < n; nothing when n <= 0.  Values convert to the
// destination's type (int32 into int64 is sign-extended).
template <class T, class S>
inline void copy_run(const Seg<T>& dst, const Seg<S>& src, int64_t n) {
    for (int64_t k = 0; k < n; ++k) dst[k] = T(src[k]);
}

// The pointer segment of n one-term elements (or one-atom terms):
// dst[e] = e for e = 0 to n, n+1 entries; nothing when n < 0.
inline void unit_pointers(const Seg<int32_t>& dst, int32_t n) {
    for (int64_t e = 0; e <= n; ++e) dst[e] = int32_t(e);
}

// ---------------------------------------------------------------------------
// Record header and segment bases
// ---------------------------------------------------------------------------

// The counts of a record, as the caller keeps them.
struct Header {
    int32_t nd = 0;
    int32_t nelem = 0;
    int32_t nnz = 0;
    int32_t ncodeatom = 0;
    int32_t hassp = 0;

    // A record carries parameter code exactly when it has at least one atom;
    // with none its code segments do not exist and are never touched.
    bool has_code() const { return ncodeatom > 0; }
    bool sparse() const { return hassp != 0; }
};

// The segments of one record on one stack (int32 array I, int64 array L,
// double array D; const element types for an operand that is only read).
template <class I, class L, class D>
struct RecordSegs {
    Seg<I> shape;    // nd extents
    Seg<I> ptr;      // nelem + 1 relative term pointers
    Seg<L> sp;       // nelem linear indexes, sparse records only
    Seg<L> nidxs;    // nnz native indexes
    Seg<D> cof;      // nnz fixed coefficients
    Seg<I> codeptr;  // nnz + 1 relative atom pointers, records with code only
    Seg<I> code;     // ncodeatom opcodes
    Seg<D> cconst;   // ncodeatom operands
};

// Segment bases in the order the records' argument lists name them.
struct Bases {
    int32_t shape = 0, ptr = 0, sp = 0, nidxs = 0, cof = 0, codeptr = 0, code = 0, cconst = 0;
};

template <class I, class L, class D>
inline RecordSegs<I, L, D> record_segs(const Array<I>& i32, const Array<L>& i64, const Array<D>& f64,
                                          const Bases& b) {
    return RecordSegs<I, L, D>{seg(i32, b.shape), seg(i32, b.ptr),     seg(i64, b.sp),   seg(i64, b.nidxs),
                               seg(f64, b.cof),   seg(i32, b.codeptr), seg(i32, b.code), seg(f64, b.cconst)};
}

// ---------------------------------------------------------------------------
// Count and fill passes
// ---------------------------------------------------------------------------
//
// A count pass adds the sizes of its result to running totals it is given
// (rncodeatom, rnelem, rnnz) and hands them back; a fill pass writes from
// running positions (code_pos, elem_pos, term_pos) relative to the result's
// bases and hands them back too, so one result can be counted and filled in
// several pieces.  Totals and positions are int32 and wrap like the rest of
// the index arithmetic; the caller keeps them below 2^31.

// One more of a counted quantity.
inline void count_up(int32_t& total, int32_t by = 1) { total = wrap_add(total, by); }

// After a term is complete: codeptr[term_pos + 1] = code_pos (only for a
// result that carries code).
inline void close_term(const Seg<int32_t>& codeptr, int32_t term_pos, int32_t code_pos) {
    codeptr[int64_t(term_pos) + 1] = code_pos;
}

// After an element is complete: ptr[elem_pos + 1] = term_pos.
inline void close_element(const Seg<int32_t>& ptr, int32_t elem_pos, int32_t term_pos) {
    ptr[int64_t(elem_pos) + 1] = term_pos;
}

// After an element of a sparse result is complete: also its linear index.
inline void close_element(const Seg<int32_t>& ptr, const Seg<int64_t>& sp, int32_t elem_pos, int32_t term_pos,
                          int64_t linear) {
    sp[elem_pos] = linear;
    close_element(ptr, elem_pos, term_pos);
}

}  // namespace pendrix::records
