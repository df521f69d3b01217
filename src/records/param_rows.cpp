// Parameter row storage: the programs of a finished record's terms that
// depend on parameters, kept per model row (count, allocate, fill), the
// removal of rows, the code length of one row, and the parameter values.
#include "module/entry.hpp"
#include "records/param_code.hpp"

namespace pendrix {
namespace {

// The record read by the three storage passes: ptr, codeptr and code on
// ri32 at their bases.
struct CodedRecord {
    Array<const int32_t> ri32;
    int32_t ptr_base, codeptr_base, code_base;

    int32_t first_term(int32_t e) const { return ri32.at(ptr_base, e); }
    int32_t first_atom(int32_t p) const { return ri32.at(codeptr_base, p); }
    int32_t atoms(int32_t p) const { return wrap_sub(first_atom(p + 1), first_atom(p)); }

    // A term is stored unless its program is the single atom op_const (the
    // filler) or op_fixed (a folded constant): opcode | 8 == 10 holds for
    // those two opcodes alone.  Such terms have no parametric part.
    bool stored(int32_t p, int32_t size) const {
        return !(size == 1 && (ri32.at(code_base, first_atom(p)) | 8) == 10);
    }
};

// The stored terms of element e and their atoms.
struct ElementShare {
    int32_t terms = 0;
    int32_t atoms = 0;
};

ElementShare stored_share(const CodedRecord& rec, int32_t e) {
    ElementShare s;
    const int32_t end = rec.first_term(e + 1);
    for (int32_t p = rec.first_term(e); p < end; ++p) {
        const int32_t size = rec.atoms(p);
        if (!rec.stored(p, size)) continue;
        s.terms = wrap_add(s.terms, int32_t(1));
        s.atoms = wrap_add(s.atoms, size);
    }
    return s;
}

void count_stored(const CodedRecord& rec, int32_t nelem, int32_t& nparam, int32_t& ncode) {
    for (int32_t e = 0; e < nelem; ++e) {
        const ElementShare s = stored_share(rec, e);
        nparam = wrap_add(nparam, s.terms);
        ncode = wrap_add(ncode, s.atoms);
    }
}

// Hands each element's row its slots and atoms, in element order.  A row
// whose element stores nothing keeps its pointers.
void allocate_rows(const CodedRecord& rec, int32_t nelem, Array<const int32_t> nativeidxs,
                   Array<int32_t> row_code_ptr, Array<int32_t> row_param_ptrb,
                   Array<int32_t> row_param_ptre, int32_t& code_pos, int32_t& param_pos) {
    for (int32_t e = 0; e < nelem; ++e) {
        if (rec.first_term(e) >= rec.first_term(e + 1)) continue;
        const ElementShare s = stored_share(rec, e);
        if (s.terms <= 0) continue;
        const int32_t row = nativeidxs[e];
        row_param_ptrb[row] = param_pos;
        row_param_ptre[row] = wrap_add(param_pos, s.terms);
        row_code_ptr[row] = code_pos;
        param_pos = wrap_add(param_pos, s.terms);
        code_pos = wrap_add(code_pos, s.atoms);
    }
}

// Copies the stored terms' programs and native indexes into the slots and
// atoms the allocation gave their rows.  `nonneg` is cleared when a stored
// term's native index is negative (a semidefinite element), so it stays set
// only when every stored term refers to the constant slot or a scalar
// variable.
void fill_rows(const CodedRecord& rec, Array<const double> rf64, int32_t cconst_base,
               Array<const int64_t> ri64, int32_t nidxs_base, int32_t nelem,
               Array<const int32_t> nativeidxs, Array<const int32_t> row_code_ptr,
               Array<const int32_t> row_param_ptrb, Array<int32_t> code, Array<double> cconst,
               Array<int32_t> param_code_sizes, Array<int64_t> param_varidx, int32_t& nonneg) {
    for (int32_t e = 0; e < nelem; ++e) {
        const int32_t begin = rec.first_term(e), end = rec.first_term(e + 1);
        if (begin >= end) continue;
        const int32_t row = nativeidxs[e];
        int32_t k = 0, at = 0;
        bool cursors = false;  // read the row's cursors at its first stored term
        for (int32_t p = begin; p < end; ++p) {
            const int32_t size = rec.atoms(p);
            if (!rec.stored(p, size)) continue;
            if (!cursors) {
                k = row_param_ptrb[row];
                at = row_code_ptr[row];
                cursors = true;
            }
            const int32_t u0 = rec.first_atom(p);
            for (int32_t u = 0; u < size; ++u) {
                code[at] = rec.ri32.at(rec.code_base, int64_t(u0) + u);
                cconst[at] = rf64.at(cconst_base, int64_t(u0) + u);
                at = wrap_add(at, int32_t(1));
            }
            const int64_t nidx = ri64.at(nidxs_base, p);
            param_code_sizes[k] = size;
            param_varidx[k] = nidx;
            if (nidx < 0) nonneg = 0;
            k = wrap_add(k, int32_t(1));
        }
    }
}

// Empties the rows listed in nativeidxs[0 .. n-1]; with `with_atoms` the
// atoms of their slots are taken off `ncode` too.  Slots and atoms stay
// where they are (removal leaves holes).
void remove_rows(int64_t n, Array<const int32_t> nativeidxs, Array<const int32_t> sizes,
                 Array<int32_t> ptrb, Array<int32_t> ptre, bool with_atoms, int32_t& ncode,
                 int32_t& nparam) {
    for (int64_t i = 0; i < n; ++i) {
        const int32_t row = nativeidxs[i];
        const int32_t b = ptrb[row], e = ptre[row];
        if (with_atoms)
            for (int32_t k = b; k < e; ++k) ncode = wrap_sub(ncode, sizes[k]);
        nparam = wrap_add(nparam, wrap_sub(b, e));
        ptrb[row] = 0;
        ptre[row] = 0;
    }
}

int32_t row_code_length(int32_t acc, int32_t row, Array<const int32_t> sizes, Array<const int32_t> ptrb,
                        Array<const int32_t> ptre) {
    const int32_t e = ptre[row];
    for (int32_t k = ptrb[row]; k < e; ++k) acc = wrap_add(acc, sizes[k]);
    return acc;
}

}  // namespace
}  // namespace pendrix

PENDRIX_ENTRY(95, (IN(i32, idxs), IN(f64, param_value), OUT(f64, res)),
              (),
              for (int64_t i = 0; i < idxs.size(); ++i) res[i] = param_value[idxs[i]]);

PENDRIX_ENTRY(96, (IN(i32, idxs), OUT(f64, param_value), IN(f64, vals)),
              (),
              for (int64_t i = 0; i < idxs.size(); ++i) param_value[idxs[i]] = vals[i]);

PENDRIX_ENTRY(129, (I(code_base), I(codeptr_base), I(nelem), I(nparam), I(ncode), I(ptr_base), IN(i32, ri32)),
              (V(nparam), V(ncode)),
              count_stored(CodedRecord{ri32, ptr_base, codeptr_base, code_base}, nelem, nparam, ncode));

PENDRIX_ENTRY(130,
              (I(code_base), I(codeptr_base), I(code_pos), I(param_pos), IN(i32, nativeidxs), I(nelem), I(ptr_base),
               IN(i32, ri32), OUT(i32, row_code_ptr), OUT(i32, row_param_ptrb), OUT(i32, row_param_ptre)),
              (V(code_pos), V(param_pos)),
              allocate_rows(CodedRecord{ri32, ptr_base, codeptr_base, code_base}, nelem, nativeidxs,
                            row_code_ptr, row_param_ptrb, row_param_ptre, code_pos, param_pos));

PENDRIX_ENTRY(131,
              (OUT(f64, cconst), I(cconst_base), OUT(i32, code), I(code_base), I(codeptr_base), IN(i32, nativeidxs),
               I(nelem), I(nidxs_base), I(nonneg), OUT(i32, param_code_sizes), OUT(i64, param_varidx), I(ptr_base),
               IN(f64, rf64), IN(i32, ri32), IN(i64, ri64), IN(i32, row_code_ptr), IN(i32, row_param_ptrb)),
              (B(nonneg)),
              fill_rows(CodedRecord{ri32, ptr_base, codeptr_base, code_base}, rf64, cconst_base, ri64,
                        nidxs_base, nelem, nativeidxs, row_code_ptr, row_param_ptrb, code, cconst,
                        param_code_sizes, param_varidx, nonneg));

PENDRIX_ENTRY(132,
              (I(ncode), IN(i32, nativeidxs), IN(i32, param_code_sizes), OUT(i32, row_param_ptrb),
               OUT(i32, row_param_ptre), I(nparam)),
              (V(ncode), V(nparam)),
              if (!row_param_ptrb.absent())
                  remove_rows(nativeidxs.size(), nativeidxs, param_code_sizes, row_param_ptrb,
                              row_param_ptre, true, ncode, nparam));

PENDRIX_ENTRY(133,
              (I(acc), I(nativeidx), IN(i32, param_code_sizes), INR(i32, row_param_ptrb), INR(i32, row_param_ptre)),
              (V(acc)),
              acc = row_code_length(acc, nativeidx, param_code_sizes, row_param_ptrb, row_param_ptre));

PENDRIX_ENTRY(138,
              (I(nparam), IN(i32, nativeidxs), I(nrows), IN(i32, row_code_ptr), OUT(i32, row_param_ptrb),
               OUT(i32, row_param_ptre)),
              (V(nparam)),
              int32_t unused_ncode = 0;
              if (!row_code_ptr.absent())
                  remove_rows(nrows, nativeidxs, Array<const int32_t>{}, row_param_ptrb, row_param_ptre,
                              false, unused_ncode, nparam));
