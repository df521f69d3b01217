// Slices of records: the elements whose coordinates lie inside a box
// [first[k], last[k]) on every axis, in the operand's element order.
#include "module/entry.hpp"
#include "structure/element_copy.hpp"

namespace pendrix::structure {
namespace {

// Keeps the elements of a record that lie inside a box, in two passes: entry 400 totals the
// result's elements, terms and atoms, and entry 403 copies the kept elements. Both walk the
// operand's elements in stored order and ask the same Box, so they select the same elements given
// the same arguments. An element's linear index is its number in a dense operand and its sp entry
// in a sparse one. Totals and write positions come in from the caller and go back to it.
struct Box {
    Array<const int32_t> first;
    Array<const int32_t> last;
    Array<const int64_t> st;      // the operand's row-major strides
    Array<const int32_t> shape;   // the operand's shape segment
    int32_t nd;

    int32_t coordinate(int64_t lin, int32_t k) const {
        // With shape {3, 4} and strides {4, 1}, index 6 gives 6 / 4 % 3 = 1 and 6 / 1 % 4 = 2, so
        // coordinates (1, 2).
        return int32_t(trunc_rem(trunc_div(lin, st[k]), int64_t(shape[k])));
    }
    bool inside(int32_t k, int32_t c) const { return first[k] <= c && c < last[k]; }
    bool keeps(int64_t lin) const {
        for (int32_t k = 0; k < nd; ++k)
            if (!inside(k, coordinate(lin, k))) return false;
        return true;
    }
    // Number of box positions, an int32 product from 1.
    int32_t size() const {
        // Starting from 1 makes a box without axes hold one position, matching keeps, which
        // accepts everything when nd is 0.
        int32_t n = 1;
        for (int32_t k = 0; k < nd; ++k) n = wrap_mul(n, wrap_sub(last[k], first[k]));
        return n;
    }
};

// A dense operand sets rnelem to the box size; a sparse one adds its kept
// elements to it.
void count_slice(const Operand& w, const Box& box, bool sparse, Array<const int64_t> sp, int32_t nelem, bool code,
                 int32_t& rncodeatom, int32_t& rnelem, int32_t& rnnz) {
    // The dense count follows from the bounds alone, but the loop must still run to total the
    // terms and atoms of the kept elements.
    if (!sparse) rnelem = box.size();
    for (int32_t i = 0; i < nelem; ++i) {
        // The choice is made per element so that sp is not read for a dense operand.
        if (!box.keeps(sparse ? sp[i] : int64_t(i))) continue;
        count_element(w, i, code, rnnz, rncodeatom);
        if (sparse) rnelem = wrap_add(rnelem, int32_t(1));
    }
}

void fill_dense_slice(const Operand& w, Result& r, const Box& box, int32_t nelem, bool code, int32_t& elem_pos) {
    for (int32_t i = 0; i < nelem; ++i) {
        if (!box.keeps(i)) continue;
        copy_element(w, r, i, code);
        // No position is passed: ascending i already visits the box in row-major order.
        r.close(elem_pos);
        elem_pos = wrap_add(elem_pos, int32_t(1));
    }
}

// A sparse operand's kept element gets its position within the box, from
// its coordinates (held in `c`) and the box's strides `rst`.
Status fill_sparse_slice(const Operand& w, Result& r, const Box& box, Array<const int64_t> sp, int32_t nelem,
                         Array<const int64_t> rst, bool code, int32_t& elem_pos) {
    ScratchArray<int32_t> c(box.nd);
    // Failure returns before any element is copied, leaving elem_pos as it came.
    if (!c.ok()) return Status::no_memory;
    for (int32_t i = 0; i < nelem; ++i) {
        const int64_t lin = sp[i];
        bool kept = true;
        // Stops at the first axis that fails, so c is complete only for a kept element.
        for (int32_t k = 0; k < box.nd && kept; ++k) {
            c[k] = box.coordinate(lin, k);
            kept = box.inside(k, c[k]);
        }
        if (!kept) continue;
        copy_element(w, r, i, code);
        int64_t position = 0;
        // With first {1, 1} and rst {3, 1}, coordinates (2, 3) give 1 * 3 + 2 * 1 = 5.
        for (int32_t k = 0; k < box.nd; ++k)
            position = wrap_add(position, wrap_mul(int64_t(wrap_sub(c[k], box.first[k])), rst[k]));
        r.close(elem_pos, position);
        elem_pos = wrap_add(elem_pos, int32_t(1));
    }
    return Status::ok;
}

}  // namespace
}  // namespace pendrix::structure

using namespace pendrix::structure;

PENDRIX_ENTRY(400,
              (I(codeptr_base), IN(i32, first), I(hassp), IN(i32, last), I(ncodeatom), I(nd), I(nelem), I(ptr_base),
               I(rncodeatom), I(rnelem), I(rnnz), I(shape_base), I(sp_base), IN(i64, st), IN(i32, wi32), IN(i64, wi64)),
              (V(rncodeatom), V(rnelem), V(rnnz)),
              count_slice(Operand{wi32, {}, {}, ptr_base, 0, 0, codeptr_base},
                          Box{first, last, st, wi32.segment(shape_base), nd}, hassp != 0, wi64.segment(sp_base), nelem,
                          ncodeatom > 0, rncodeatom, rnelem, rnnz));

// The fill advances the term and code positions inside r, so both are copied back before
// returning, whatever the status.
PENDRIX_ENTRY(403,
              (I(cconst_base), I(code_base), I(code_pos), I(codeptr_base), I(cof_base), IN(i32, first), I(hassp),
               I(elem_pos), I(term_pos), IN(i32, last), I(ncodeatom), I(nd), I(nelem), I(nidxs_base), I(ptr_base),
               I(rcconst_base), I(rcode_base), I(rcodeptr_base), I(rcof_base), OUT(f64, rf64), OUT(i32, ri32),
               OUT(i64, ri64), I(rnidxs_base), I(rptr_base), I(rsp_base), IN(i64, rst), I(shape_base), I(sp_base),
               IN(i64, st), IN(f64, wf64), IN(i32, wi32), IN(i64, wi64)),
              (V(code_pos), V(elem_pos), V(term_pos)),
              const Operand w{wi32, wi64, wf64, ptr_base, nidxs_base, cof_base, codeptr_base, code_base, cconst_base};
              Result r{ri32, ri64, rf64, rptr_base, rnidxs_base, rcof_base, rcodeptr_base, rcode_base, rcconst_base,
                       rsp_base, term_pos, code_pos};
              const Box box{first, last, st, wi32.segment(shape_base), nd};
              Status s = Status::ok;
              if (hassp != 0)
                  s = fill_sparse_slice(w, r, box, wi64.segment(sp_base), nelem, rst, ncodeatom > 0, elem_pos);
              else
                  fill_dense_slice(w, r, box, nelem, ncodeatom > 0, elem_pos);
              term_pos = r.term_pos; code_pos = r.code_pos;
              return s);
