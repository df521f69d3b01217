// Diagonals of parameter-matrix products, diag(P.E) and diag(E.P), without
// forming the whole product.  Result element r holds the product terms of
// every pair (P entry, E element) that meets at some k, k ascending; P is a
// sparse parameter matrix, E sparse or dense, R a sparse vector.
#include "module/entry.hpp"
#include "records/param_products.hpp"

namespace pendrix {
namespace {

using pprod::Ints;
using pprod::Keys;

// What a pass does with the walk: a count adds sizes, a fill writes terms.
// emit(t, e): entry t of P with element e of E; close(r): result element r.
struct CountSink {
    pprod::Sizes sz;
    int32_t& rncodeatom;
    int32_t& rnelem;
    int32_t& rnnz;

    void emit(int64_t, int64_t e) { sz.add(e, rnnz, rncodeatom); }
    void close(int64_t) { rnelem = wrap_add(rnelem, int32_t(1)); }
};

struct FillSink {
    pprod::Writer<true> w;
    pprod::Closer out;
    const pprod::Operand& e;
    Ints par;

    void emit(int64_t t, int64_t el) { w.element(e, el, par, t); }
    void close(int64_t r) { out.close(w.term_pos, r); }
};

// diag(P.E), sparse E: P's row groups in storage order against E's column
// groups in column order, skipping whichever side is behind.
template <class Sink>
void left_sparse(Keys key, int32_t pnnz, int32_t pcols, Keys sp, Ints perm, int32_t nelem, int32_t ecols, Sink& sink) {
    if (pnnz <= 0 || nelem <= 0) return;
    int64_t i = 0, q = 0;
    while (i < pnnz && q < nelem) {
        const int64_t r = pprod::row_of(key(i), pcols);
        const int64_t c = pprod::col_of(sp(perm(q)), ecols);
        if (r < c) {
            i = pprod::row_group_end(key, i, pnnz, pcols);
        } else if (r > c) {
            q = pprod::column_group_end(perm, sp, q, nelem, ecols);
        } else {
            const int64_t i1 = pprod::row_group_end(key, i, pnnz, pcols);
            const int64_t q1 = pprod::column_group_end(perm, sp, q, nelem, ecols);
            const bool emitted = pprod::merge_matches(
                i, i1, [&](int64_t a) { return pprod::col_of(key(a), pcols); }, q, q1,
                [&](int64_t b) { return pprod::row_of(sp(perm(b)), ecols); },
                [&](int64_t a, int64_t b) { sink.emit(a, perm(b)); });
            if (emitted) sink.close(r);
            i = i1;
            q = q1;
        }
    }
}

// diag(P.E), dense E: row group r of P pairs each entry (r, k) with E's
// element (k, r); every row group closes an element.
template <class Sink>
void left_dense(Keys key, int32_t pnnz, int32_t pcols, int32_t ecols, Sink& sink) {
    for (int64_t i = 0; i < pnnz;) {
        const int64_t i1 = pprod::row_group_end(key, i, pnnz, pcols);
        const int64_t r = pprod::row_of(key(i), pcols);
        for (int64_t t = i; t < i1; ++t) sink.emit(t, pprod::linear(pprod::col_of(key(t), pcols), ecols, r));
        sink.close(r);
        i = i1;
    }
}

// diag(E.P), sparse E: E's row groups in storage order against P's column
// groups in column order, from cursors i and j, which come back advanced.
template <class Sink>
void right_sparse(Keys sp, int32_t nelem, int32_t ecols, Keys key, Ints perm, int32_t pnnz, int32_t pcols, int32_t& i,
                  int32_t& j, Sink& sink) {
    while (i < nelem && j < pnnz) {
        const int64_t r = pprod::row_of(sp(i), ecols);
        const int64_t c = pprod::col_of(key(perm(j)), pcols);
        if (r < c) {
            i = int32_t(pprod::same_row_end(sp, i, nelem, ecols));
        } else if (r > c) {
            j = int32_t(pprod::column_group_end(perm, key, j, pnnz, pcols));
        } else {
            const int64_t i1 = pprod::same_row_end(sp, i, nelem, ecols);
            const int64_t j1 = pprod::column_group_end(perm, key, j, pnnz, pcols);
            const bool emitted = pprod::merge_matches(
                i, i1, [&](int64_t a) { return pprod::col_of(sp(a), ecols); }, j, j1,
                [&](int64_t b) { return pprod::row_of(key(perm(b)), pcols); },
                [&](int64_t a, int64_t b) { sink.emit(perm(b), a); });
            if (emitted) sink.close(r);
            i = int32_t(i1);
            j = int32_t(j1);
        }
    }
}

// diag(E.P), dense E: column group c of P pairs each entry (k, c) with E's
// element (c, k); every column group closes an element.
template <class Sink>
void right_dense(Keys key, Ints perm, int32_t pnnz, int32_t pcols, int32_t ecols, int32_t& j, Sink& sink) {
    while (j < pnnz) {
        const int64_t c = pprod::col_of(key(perm(j)), pcols);
        const int64_t j1 = pprod::column_group_end(perm, key, j, pnnz, pcols);
        for (int64_t q = j; q < j1; ++q) {
            const int32_t t = perm(q);
            sink.emit(t, pprod::linear(c, ecols, pprod::row_of(key(t), pcols)));
        }
        sink.close(c);
        j = int32_t(j1);
    }
}

// The fills of diag(P.E) start a fresh result themselves: ptr[0], codeptr[0]
// and the shape, as far as the counts they are given call for.
struct Head {
    Array<int32_t> ri32;
    int32_t rptr_base, rcodeptr_base, rshape_base, nout;

    void write(bool codeptr0) const {
        ri32.at(rptr_base, 0) = 0;
        if (codeptr0) ri32.at(rcodeptr_base, 0) = 0;
        ri32.at(rshape_base, 0) = nout;
    }
};

}  // namespace
}  // namespace pendrix

PENDRIX_ENTRY(329,
              (I(codeptr_base), I(ecols), I(xperm_base), I(ncodeatom), I(nelem), I(pcols), I(pnnz), I(xsp_base),
               I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32),
               IN(i64, xi64)),
              (V(rncodeatom), V(rnelem), V(rnnz)), CountSink sink{PP_SIZES, rncodeatom, rnelem, rnnz};
              left_sparse(Keys{xi64, xsp_base}, pnnz, pcols, Keys{wi64, sp_base}, Ints{xi32, xperm_base}, nelem, ecols,
                          sink));

PENDRIX_ENTRY(330,
              (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(ecols), I(xperm_base), I(ncodeatom),
               I(nelem), I(nidxs_base), I(nout), I(pcols), I(xpar_base), I(pnnz), I(xsp_base), I(ptr_base),
               I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32),
               OUT(i64, ri64), I(rnelem), I(rnidxs_base), I(rnnz), I(rptr_base), I(rshape_base), I(rsp_base),
               I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (),
              // Nothing at all for an empty result, not even the shape.
              if (rnelem <= 0) return Status::ok;
              Head{ri32, rptr_base, rcodeptr_base, rshape_base, nout}.write(rnnz > 0);
              int32_t code_pos = 0, term_pos = 0, elem_pos = 0; const pprod::Operand e = PP_OPERAND;
              FillSink sink{{PP_TARGET, code_pos, term_pos}, PP_CLOSER(elem_pos), e, Ints{xi32, xpar_base}};
              left_sparse(Keys{xi64, xsp_base}, pnnz, pcols, Keys{wi64, sp_base}, Ints{xi32, xperm_base}, nelem, ecols,
                          sink));

PENDRIX_ENTRY(331,
              (I(codeptr_base), I(ecols), I(ncodeatom), I(pcols), I(pnnz), I(xsp_base), I(ptr_base), I(rncodeatom),
               I(rnelem), I(rnnz), IN(i32, wi32), IN(i64, xi64)),
              (V(rncodeatom), V(rnelem), V(rnnz)), CountSink sink{PP_SIZES, rncodeatom, rnelem, rnnz};
              left_dense(Keys{xi64, xsp_base}, pnnz, pcols, ecols, sink));

PENDRIX_ENTRY(332,
              (I(cconst_base), I(code_base), I(codeptr_base), I(cof_base), I(ecols), I(ncodeatom), I(nidxs_base),
               I(nout), I(pcols), I(xpar_base), I(pnnz), I(xsp_base), I(ptr_base), I(rcconst_base), I(rcode_base),
               I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUTR(i32, ri32), OUT(i64, ri64), I(rncodeatom),
               I(rnidxs_base), I(rptr_base), I(rshape_base), I(rsp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64),
               IN(i32, xi32), IN(i64, xi64)),
              (),
              Head{ri32, rptr_base, rcodeptr_base, rshape_base, nout}.write(rncodeatom > 0);
              int32_t code_pos = 0, term_pos = 0, elem_pos = 0; const pprod::Operand e = PP_OPERAND;
              FillSink sink{{PP_TARGET, code_pos, term_pos}, PP_CLOSER(elem_pos), e, Ints{xi32, xpar_base}};
              left_dense(Keys{xi64, xsp_base}, pnnz, pcols, ecols, sink));

PENDRIX_ENTRY(337,
              (I(codeptr_base), I(ecols), I(i), I(j), I(ncodeatom), I(nelem), I(pcols), I(pnnz), I(xperm_base),
               I(xsp_base), I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64),
               IN(i32, xi32), IN(i64, xi64)),
              (V(i), V(j), V(rncodeatom), V(rnelem), V(rnnz)), CountSink sink{PP_SIZES, rncodeatom, rnelem, rnnz};
              right_sparse(Keys{wi64, sp_base}, nelem, ecols, Keys{xi64, xsp_base}, Ints{xi32, xperm_base}, pnnz, pcols,
                           i, j, sink));

PENDRIX_ENTRY(338,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos), I(i),
               I(j), I(ncodeatom), I(nelem), I(nidxs_base), I(term_pos), I(pcols), I(xpar_base), I(pnnz), I(xperm_base),
               I(xsp_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64),
               OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64),
               IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (V(code_pos), V(elem_pos), V(i), V(j), V(term_pos)), const pprod::Operand e = PP_OPERAND;
              FillSink sink{{PP_TARGET, code_pos, term_pos}, PP_CLOSER(elem_pos), e, Ints{xi32, xpar_base}};
              right_sparse(Keys{wi64, sp_base}, nelem, ecols, Keys{xi64, xsp_base}, Ints{xi32, xperm_base}, pnnz, pcols,
                           i, j, sink));

PENDRIX_ENTRY(339,
              (I(codeptr_base), I(ecols), I(j), I(ncodeatom), I(pcols), I(pnnz), I(xperm_base), I(xsp_base),
               I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), IN(i32, wi32), IN(i32, xi32), IN(i64, xi64)),
              (V(j), V(rncodeatom), V(rnelem), V(rnnz)), CountSink sink{PP_SIZES, rncodeatom, rnelem, rnnz};
              right_dense(Keys{xi64, xsp_base}, Ints{xi32, xperm_base}, pnnz, pcols, ecols, j, sink));

PENDRIX_ENTRY(340,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos), I(j),
               I(ncodeatom), I(nidxs_base), I(term_pos), I(pcols), I(xpar_base), I(pnnz), I(xperm_base), I(xsp_base),
               I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64),
               OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(f64, wf64), IN(i32, wi32),
               IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (V(code_pos), V(elem_pos), V(j), V(term_pos)), const pprod::Operand e = PP_OPERAND;
              FillSink sink{{PP_TARGET, code_pos, term_pos}, PP_CLOSER(elem_pos), e, Ints{xi32, xpar_base}};
              right_dense(Keys{xi64, xsp_base}, Ints{xi32, xperm_base}, pnnz, pcols, ecols, j, sink));
