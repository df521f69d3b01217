// Products of records with a sparse parameter matrix on the right, R = E.P.
// P's entries are walked in column order (a permutation the caller sorts
// beforehand); E is dense (ebatch rows of ecols) or sparse (row groups).
#include "module/entry.hpp"
#include "records/param_products.hpp"

namespace pendrix {
namespace {

using pprod::Ints;
using pprod::Keys;

// For each row group of E and each column group of P, the merge of E's
// columns with P's rows; `match(i, t)` sees each matched (element, entry)
// and `done(r, c)` each pair that matched at least once.
template <class Match, class Done>
void sparse_walk(const pprod::RowGroups& e, const pprod::ColumnGroups& p, Match match, Done done) {
    if (e.count <= 0 || p.count <= 0) return;
    for (int64_t i0 = 0; i0 < e.count;) {
        const int64_t i1 = e.group_end(i0);
        const int64_t r = e.row(i0);
        for (int64_t s0 = 0; s0 < p.count;) {
            const int64_t s1 = p.group_end(s0);
            const bool matched = pprod::merge_matches(
                i0, i1, [&](int64_t i) { return e.column(i); }, s0, s1, [&](int64_t s) { return p.row(s); }, match);
            if (matched) done(r, p.column(s0));
            s0 = s1;
        }
        i0 = i1;
    }
}

// Count, dense E: every non-empty column of P gives ebatch elements, each
// with the product terms of the column's entries in that batch row.
void count_dense(const pprod::Sizes& sz, const pprod::ColumnGroups& p, int32_t ebatch, int32_t ecols,
                 int32_t& rncodeatom, int32_t& rnelem, int32_t& rnnz) {
    if (p.count <= 0) return;
    for (int64_t s0 = 0; s0 < p.count;) {
        const int64_t s1 = p.group_end(s0);
        rnelem = wrap_add(rnelem, ebatch);
        for (int64_t s = s0; s < s1; ++s) {
            const int64_t k = p.row(s);
            for (int32_t b = 0; b < ebatch; ++b) sz.add(pprod::linear(b, ecols, k), rnnz, rncodeatom);
        }
        s0 = s1;
    }
}

void count_sparse(const pprod::Sizes& sz, const pprod::RowGroups& e, const pprod::ColumnGroups& p, int32_t& rncodeatom,
                  int32_t& rnelem, int32_t& rnnz) {
    sparse_walk(
        e, p, [&](int64_t i, int64_t) { sz.add(i, rnnz, rncodeatom); },
        [&](int64_t, int64_t) { rnelem = wrap_add(rnelem, int32_t(1)); });
}

// Fill of both layouts.  Result keys are r*pcols + c (sparse E) and
// c + pcols*b (dense E), both in 64 bits.
void fill(const pprod::Operand& e, int32_t hassp, const pprod::RowGroups& rows, int32_t ebatch,
          const pprod::ColumnGroups& p, Ints par, const pprod::Target& r, pprod::Closer out, int32_t& code_pos,
          int32_t& term_pos) {
    pprod::Writer<true> w{r, code_pos, term_pos};
    if (hassp != 0) {
        sparse_walk(
            rows, p, [&](int64_t i, int64_t s) { w.element(e, i, par, p.at(s)); },
            [&](int64_t row, int64_t c) { out.close(term_pos, pprod::linear(row, p.cols, c)); });
        return;
    }
    if (p.count <= 0) return;
    for (int32_t b = 0; b < ebatch; ++b) {
        for (int64_t s0 = 0; s0 < p.count;) {
            const int64_t s1 = p.group_end(s0);
            for (int64_t s = s0; s < s1; ++s) w.element(e, pprod::linear(b, rows.cols, p.row(s)), par, p.at(s));
            out.close(term_pos, pprod::linear(b, p.cols, p.column(s0)));
            s0 = s1;
        }
    }
}

}  // namespace
}  // namespace pendrix

PENDRIX_ENTRY(354,
              (I(codeptr_base), I(ebatch), I(ecols), I(ncodeatom), I(pcols), I(pnnz), I(xperm_base), I(xsp_base),
               I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), IN(i32, wi32), IN(i32, xi32), IN(i64, xi64)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              count_dense(PP_SIZES, pprod::ColumnGroups{Keys{xi64, xsp_base}, Ints{xi32, xperm_base}, pnnz, pcols},
                          ebatch, ecols, rncodeatom, rnelem, rnnz));

PENDRIX_ENTRY(355,
              (I(codeptr_base), I(ecols), I(ncodeatom), I(nelem), I(pcols), I(pnnz), I(xperm_base), I(xsp_base),
               I(ptr_base), I(rncodeatom), I(rnelem), I(rnnz), I(sp_base), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32),
               IN(i64, xi64)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              count_sparse(PP_SIZES, pprod::RowGroups{Keys{wi64, sp_base}, nelem, ecols},
                           pprod::ColumnGroups{Keys{xi64, xsp_base}, Ints{xi32, xperm_base}, pnnz, pcols}, rncodeatom,
                           rnelem, rnnz));

PENDRIX_ENTRY(356,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), I(ebatch), I(ecols),
               I(elem_pos), I(hassp), I(ncodeatom), I(nelem), I(nidxs_base), I(term_pos), I(pcols), I(xpar_base),
               I(pnnz), I(xperm_base), I(xsp_base), I(ptr_base), I(rcconst_base), I(rcode_base), I(rcodeptr_base),
               I(rcof_base), OUT(f64, rf64), OUT(i32, ri32), OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base),
               I(sp_base), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64), IN(i32, xi32), IN(i64, xi64)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              fill(PP_OPERAND, hassp, pprod::RowGroups{Keys{wi64, sp_base}, nelem, ecols}, ebatch,
                   pprod::ColumnGroups{Keys{xi64, xsp_base}, Ints{xi32, xperm_base}, pnnz, pcols},
                   Ints{xi32, xpar_base}, PP_TARGET, PP_CLOSER(elem_pos), code_pos, term_pos));
