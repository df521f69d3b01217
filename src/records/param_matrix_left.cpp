// Products of a parameter matrix with records, R = P.E: a sparse P with a
// dense or a sparse E (count and fill passes; the sparse E walked in column
// order), and a dense P one term block at a time.  The fills with a sparse P
// leave R's cof to the caller, who clears the segment with the zero fill.
#include "module/entry.hpp"
#include "records/param_products.hpp"
#include "records/record.hpp"

namespace pendrix {
namespace {

using pprod::Ints;
using pprod::Keys;

// Row groups of P from entry j, and for each the ecols columns of a dense
// E: `visit(t, e)` sees each member t with element (column of t)*ecols + c,
// `done(r, c)` each finished result element.  Returns the end of the walk.
template <class Visit, class Done>
int32_t dense_walk(const pprod::RowGroups& p, int32_t j, int32_t ecols, Visit visit, Done done) {
    int64_t t0 = j;
    while (t0 < p.count) {
        const int64_t t1 = p.group_end(t0);
        const int64_t r = p.row(t0);
        for (int32_t c = 0; c < ecols; ++c) {
            for (int64_t t = t0; t < t1; ++t) visit(t, pprod::linear(p.column(t), ecols, c));
            done(r, c);
        }
        t0 = t1;
    }
    return int32_t(t0);
}

// Row groups of P from entry j against the column groups of a sparse E:
// the merge of P's columns with E's rows; `visit(t, i)` sees each match,
// `done(r, c)` each pair that matched at least once.
template <class Visit, class Done>
int32_t sparse_walk(const pprod::RowGroups& p, int32_t j, const pprod::ColumnGroups& e, Visit visit, Done done) {
    int64_t t0 = j;
    while (t0 < p.count) {
        const int64_t t1 = p.group_end(t0);
        const int64_t r = p.row(t0);
        for (int64_t s0 = 0; s0 < e.count;) {
            const int64_t s1 = e.group_end(s0);
            const bool matched = pprod::merge_matches(
                t0, t1, [&](int64_t t) { return p.column(t); }, s0, s1, [&](int64_t s) { return e.row(s); },
                [&](int64_t t, int64_t s) { visit(t, e.at(s)); });
            if (matched) done(r, e.column(s0));
            s0 = s1;
        }
        t0 = t1;
    }
    return int32_t(t0);
}

void count_dense(const pprod::Sizes& sz, const pprod::RowGroups& p, int32_t ecols, int32_t& rncodeatom, int32_t& rnelem,
                 int32_t& rnnz) {
    if (p.count <= 0) return;
    dense_walk(
        p, 0, ecols, [&](int64_t, int64_t e) { sz.add(e, rnnz, rncodeatom); },
        [&](int64_t, int32_t) { rnelem = wrap_add(rnelem, int32_t(1)); });
}

void fill_dense(const pprod::Operand& e, const pprod::RowGroups& p, Ints par, int32_t ecols, const pprod::Target& r,
                pprod::Closer out, int32_t& code_pos, int32_t& term_pos, int32_t& j) {
    pprod::Writer<false> w{r, code_pos, term_pos};
    j = dense_walk(
        p, j, ecols, [&](int64_t t, int64_t el) { w.element(e, el, par, t); },
        [&](int64_t row, int32_t c) { out.close(term_pos, pprod::linear(row, ecols, c)); });
}

void count_sparse(const pprod::Sizes& sz, const pprod::RowGroups& p, const pprod::ColumnGroups& e, int32_t& rncodeatom,
                  int32_t& rnelem, int32_t& rnnz) {
    if (p.count <= 0) return;
    sparse_walk(
        p, 0, e, [&](int64_t, int32_t i) { sz.add(i, rnnz, rncodeatom); },
        [&](int64_t, int64_t) { rnelem = wrap_add(rnelem, int32_t(1)); });
}

void fill_sparse(const pprod::Operand& e, const pprod::RowGroups& p, Ints par, const pprod::ColumnGroups& cols,
                 const pprod::Target& r, pprod::Closer out, int32_t& code_pos, int32_t& term_pos, int32_t& j) {
    pprod::Writer<false> w{r, code_pos, term_pos};
    j = sparse_walk(
        p, j, cols, [&](int64_t t, int32_t i) { w.element(e, i, par, t); },
        [&](int64_t row, int64_t c) { out.close(term_pos, pprod::linear(row, cols.cols, c)); });
}

// Column order of a sparse E in one call: a counting sort of its elements
// by sp % ecols, ecols being the second extent of E's shape.  The bucket
// slots end holding each column's end.
void column_order(Array<const int32_t> wi32, Array<const int64_t> wi64, Array<int32_t> xi32, int32_t nelem,
                  int32_t shape_base, int32_t sp_base, int32_t xperm_base, int32_t xptr_base) {
    const int32_t ecols = wi32.at(shape_base, 1);
    const Keys sp{wi64, sp_base};
    auto slot = [&](int64_t q) -> int32_t& { return xi32.at(xptr_base, q); };
    for (int64_t q = 0; q <= int64_t(ecols); ++q) slot(q) = 0;
    for (int32_t i = 0; i < nelem; ++i) {
        int32_t& s = slot(pprod::col_of(sp(i), ecols) + 1);
        s = wrap_add(s, int32_t(1));
    }
    for (int32_t q = 0; q < ecols; ++q) slot(int64_t(q) + 1) = wrap_add(slot(int64_t(q) + 1), slot(q));
    for (int32_t i = 0; i < nelem; ++i) {
        int32_t& s = slot(pprod::col_of(sp(i), ecols));
        xi32.at(xperm_base, s) = i;
        s = wrap_add(s, int32_t(1));
    }
}

// One term block of a dense P: the terms of E's element kshared*ecols + ecol
// times P(prow, kshared), with the full term product step.
void dense_block(const pprod::Operand& e, Ints par, int32_t pcols, int32_t prow, int32_t kshared, int32_t ecols,
                 int32_t ecol, const pprod::Target& r, int32_t& code_pos, int32_t& term_pos) {
    pprod::Writer<true> w{r, code_pos, term_pos};
    w.element(e, pprod::linear(kshared, ecols, ecol), par, pprod::linear(prow, pcols, kshared));
}

}  // namespace
}  // namespace pendrix

PENDRIX_ENTRY(357,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(pcols), I(ptr_base),
               I(kshared), I(ncodeatom), I(nidxs_base), I(term_pos), I(prow), I(xpar_base), I(ecol), I(rcconst_base),
               I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64),
               I(rnidxs_base), IN(f64, wf64), INR(i32, wi32), IN(i64, wi64), IN(i32, xi32)),
              (V(code_pos), V(term_pos)),
              dense_block(PP_OPERAND, Ints{xi32, xpar_base}, pcols, prow, kshared, ecols, ecol, PP_TARGET, code_pos,
                          term_pos));

PENDRIX_ENTRY(358,
              (I(codeptr_base), I(ecols), I(ncodeatom), I(pcols), I(pnnz), I(ptr_base), I(rncodeatom), I(rnelem),
               I(rnnz), IN(i32, wi32), IN(i64, xi64), I(xsp_base)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              count_dense(PP_SIZES, pprod::RowGroups{Keys{xi64, xsp_base}, pnnz, pcols}, ecols, rncodeatom, rnelem,
                          rnnz));

PENDRIX_ENTRY(359, (I(rcof_base), OUT(f64, rf64), I(rnnz)), (),
              records::fill_run(records::seg(rf64, rcof_base), rnnz, 0.0));

PENDRIX_ENTRY(360,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos), I(j),
               I(ncodeatom), I(nidxs_base), I(term_pos), I(pcols), I(xpar_base), I(pnnz), I(ptr_base), I(rcconst_base),
               I(rcode_base), I(rcodeptr_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base),
               I(rptr_base), I(rsp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64),
               I(xsp_base)),
              (V(code_pos), V(elem_pos), V(j), V(term_pos)),
              fill_dense(PP_OPERAND, pprod::RowGroups{Keys{xi64, xsp_base}, pnnz, pcols}, Ints{xi32, xpar_base}, ecols,
                         PP_TARGET_COF(0), PP_CLOSER(elem_pos), code_pos, term_pos, j));

PENDRIX_ENTRY(361,
              (I(nelem), I(shape_base), I(sp_base), INR(i32, wi32), IN(i64, wi64), OUTR(i32, xi32), I(xperm_base),
               I(xptr_base)),
              (), column_order(wi32, wi64, xi32, nelem, shape_base, sp_base, xperm_base, xptr_base));

PENDRIX_ENTRY(362,
              (I(codeptr_base), I(ecols), I(ncodeatom), I(nelem), I(pcols), I(pnnz), I(ptr_base), I(rncodeatom),
               I(rnelem), I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64),
               I(xperm_base), I(xsp_base)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              count_sparse(PP_SIZES, pprod::RowGroups{Keys{xi64, xsp_base}, pnnz, pcols},
                           pprod::ColumnGroups{Keys{wi64, sp_base}, Ints{xi32, xperm_base}, nelem, ecols}, rncodeatom,
                           rnelem, rnnz));

PENDRIX_ENTRY(364, (I(rcof_base), OUT(f64, rf64), I(rnnz)), (),
              records::fill_run(records::seg(rf64, rcof_base), rnnz, 0.0));

PENDRIX_ENTRY(365,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ecols), I(elem_pos),
               I(ncodeatom), I(nelem), I(nidxs_base), I(term_pos), I(pcols), I(xpar_base), I(pnnz), I(j), I(ptr_base),
               I(rcconst_base), I(rcode_base), I(rcodeptr_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64),
               I(rnidxs_base), I(rptr_base), I(rsp_base), I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64),
               IN(i32, xi32), IN(i64, xi64), I(xperm_base), I(xsp_base)),
              (V(code_pos), V(elem_pos), V(term_pos), V(j)),
              fill_sparse(PP_OPERAND, pprod::RowGroups{Keys{xi64, xsp_base}, pnnz, pcols}, Ints{xi32, xpar_base},
                          pprod::ColumnGroups{Keys{wi64, sp_base}, Ints{xi32, xperm_base}, nelem, ecols},
                          PP_TARGET_COF(0), PP_CLOSER(elem_pos), code_pos, term_pos, j));
