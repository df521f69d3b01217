// Parameter code: opcodes, the value stack and the one atom interpreter that
// every evaluator runs, whether the program is in record form (opcode and
// double operand in parallel arrays) or in pair form (opcode and integer
// operand in alternating words, constants in a side array).  The two forms
// differ only in where an atom's operand comes from, which a small source
// type supplies.
#pragma once

#include <cstdint>

#include "module/frame.hpp"
#include "module/wrap.hpp"
#include "records/opcodes.hpp"

namespace pendrix::paramcode {

// A double operand truncated toward zero to int32 (parameter index, sum
// count).  Operands outside the int32 range are the caller's mistake; they
// saturate here (NaN gives 0) so the conversion is always defined.
inline int32_t trunc_i32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

// The value stack: doubles in xf64 from `base`, `top` of them.  Slot
// positions are formed in int32 and scaled by the element stride.
//
// No slot below `base` is ever read or written: a value an atom needs that
// is not on the stack reads as 0.0, and a result always lands at `base` or
// above.  A malformed program therefore yields some value instead of
// corrupting the caller's memory below the stack.
struct ValueStack {
    Array<double> x;
    int32_t base;
    int32_t top;

    double& slot(int32_t k) const { return x[wrap_add(base, k)]; }

    // The value k places down from the top (k = 1 is the top), or 0.0.
    double below(int32_t k) const { return top >= k ? slot(top - k) : 0.0; }

    // A caller-supplied negative height is taken as an empty stack before
    // anything is pushed, so nothing lands below `base`.
    void settle() {
        if (top < 0) top = 0;
    }

    void push(double v) {
        slot(top) = v;
        top = wrap_add(top, int32_t(1));
    }

    // Replace the top n values (n >= 1) by v.
    void replace(int32_t n, double v) {
        const int32_t low = top > n ? top - n : 0;
        slot(low) = v;
        top = low + 1;
    }

    // op_sum: 0.0 + x[t-1] + x[t-2] + ... + x[t-n], one addition at a time
    // from the top down, never reassociated.  The values missing below
    // `base` would each add +0.0, which leaves the sum as it is (a sum that
    // starts at +0.0 is never -0.0), so the loop stops at the bottom.
    void sum(int32_t n) {
        if (n < 1) {
            push(0.0);
            return;
        }
        const int32_t m = n < top ? n : top;
        double s = 0.0;
        for (int32_t k = 1; k <= m; ++k) s = s + slot(top - k);
        replace(n, s);
    }
};

// Runs one atom of `src` at position k.  Unassigned opcodes do nothing.
// op_fixed, the marker of a term whose program folded into its fixed
// coefficient, pushes that program's value 0.0, so every program the
// module composes out of such a term still leaves one value per program.
template <class Source>
inline void run_atom(const Source& src, int64_t k, ValueStack& vs, const Array<const double>& params) {
    switch (src.opcode(k)) {
        case op_param:
            vs.push(params[src.param_index(k)]);
            break;
        case op_const:
            vs.push(src.constant(k));
            break;
        case op_add: {
            const double top = vs.below(1), next = vs.below(2);
            vs.replace(2, top + next);
            break;
        }
        case op_neg:
            vs.replace(1, -vs.below(1));
            break;
        case op_mul: {
            const double top = vs.below(1), next = vs.below(2);
            vs.replace(2, top * next);
            break;
        }
        case op_recip:
            vs.replace(1, 1.0 / vs.below(1));
            break;
        case op_sum:
            vs.sum(src.sum_count(k));
            break;
        case op_fixed:
            vs.push(0.0);
            break;
        default:
            break;
    }
}

// Record form: atom k is code[k] with the double operand cconst[k].
struct RecordAtoms {
    Array<const int32_t> code;
    Array<const double> cconst;

    int32_t opcode(int64_t k) const { return code[k]; }
    double constant(int64_t k) const { return cconst[k]; }
    int32_t param_index(int64_t k) const { return trunc_i32(cconst[k]); }
    int32_t sum_count(int64_t k) const { return trunc_i32(cconst[k]); }
};

// Pair form: the instruction at word w is code[w] with the integer operand
// code[w+1]; an op_const takes its constant from the slot of its own
// instruction number, consts[w / 2], not from its operand word.
struct PairWords {
    Array<const int32_t> code;
    Array<const double> consts;

    int32_t opcode(int64_t w) const { return code[w]; }
    double constant(int64_t w) const { return consts[w / 2]; }
    int32_t param_index(int64_t w) const { return code[w + 1]; }
    int32_t sum_count(int64_t w) const { return code[w + 1]; }
};

// Runs the n atoms first .. first+n-1 of a record-form program.
inline void run_program(const RecordAtoms& src, int64_t first, int64_t n, ValueStack& vs,
                        const Array<const double>& params) {
    vs.settle();
    for (int64_t k = first; k < first + n; ++k) run_atom(src, k, vs, params);
}

}  // namespace pendrix::paramcode
