// Pair-form parameter code: rebasing the constant slots of an appended
// block, and evaluating rows into a target vector.
#include "module/entry.hpp"
#include "records/param_code.hpp"

namespace pendrix {
namespace {

using paramcode::PairWords;
using paramcode::ValueStack;

// A block appended behind `shift` instructions of other code has its
// constants from slot `shift` on: move every op_const operand along.
void rebase_block(Array<int32_t> code, int32_t shift, int32_t nwords) {
    for (int64_t k = 0; k < nwords; k += 2)
        if (code[k] == op_const) code[k + 1] = wrap_add(code[k + 1], shift);
}

// Row o owns words ptr[o] .. ptr[o+1]-1.  Its program runs above the values
// the earlier rows left, and the value on top of the stack is added to
// target[first + o]; the value stays on the stack.
void evaluate_pair_rows(const PairWords& words, Array<const double> P, Array<const int32_t> ptr, int32_t first,
                        int32_t base, int32_t& top, Array<double> target, Array<double> xf64) {
    const int64_t nrows = ptr.size() - 1;
    ValueStack vs{xf64, base, top};
    for (int64_t o = 0; o < nrows; ++o) {
        const int64_t end = ptr[o + 1];
        vs.settle();
        for (int64_t w = ptr[o]; w < end; w += 2) paramcode::run_atom(words, w, vs, P);
        double& t = target[wrap_add(first, int32_t(o))];
        t = t + vs.below(1);
    }
    top = vs.top;
}

}  // namespace
}  // namespace pendrix

PENDRIX_ENTRY(282, (OUT(i32, code), I(shift), I(nwords)),
              (),
              rebase_block(code, shift, nwords));

PENDRIX_ENTRY(283,
              (IN(f64, P), IN(i32, code), IN(f64, consts), I(first_target), IN(i32, ptr), I(base), I(top),
               OUT(f64, target), OUT(f64, xf64)),
              (V(top)),
              evaluate_pair_rows(paramcode::PairWords{code, consts}, P, ptr, first_target, base, top, target, xf64));
