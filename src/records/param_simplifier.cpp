// Parameter-code simplifier: each row of code becomes an expression tree on
// the x-stack (constants folded, neutral operands dropped on the way) and is
// written back as a short postfix program.  A row whose value is constant
// folds into its fixed coefficient and becomes the marker (op_fixed, 0.0);
// any other row takes its fixed coefficient into its program.  Either way
// the fixed coefficient plus the program's value is what it was.
#include "module/entry.hpp"
#include "records/param_code.hpp"

namespace pendrix {
namespace {

using namespace paramcode;

constexpr int32_t kUnset = -9999;

// The tree of one row, in the caller's x-stack areas.  Node n has its type
// and value at type[n] and value[n] and its children at children[childptr[n]
// .. childptr[n+1]-1]; `stack` holds node numbers (`depth` of them).  Every
// node made and every shortcut that hands back an existing node uses one
// node number.
struct CodeTree {
    Array<int32_t> type;
    Array<double> value;
    Array<int32_t> childptr;
    Array<int32_t> children;
    Array<int32_t> stack;
    int32_t depth;
    int32_t nnode;

    bool is_const(int32_t n) const { return type[n] == op_const; }
    // Ordered comparisons: -0.0 counts as 0.0, NaN is neither 0.0 nor 1.0.
    bool is_value(int32_t n, double v) const { return is_const(n) && value[n] == v; }

    int32_t pop() { return stack[--depth]; }
    void push(int32_t n) { stack[depth++] = n; }

    // Where the children of the next node go.
    int32_t next_child_slot() const { return childptr[nnode]; }

    // Makes node `nnode` of the given type with `nkids` children already
    // written from next_child_slot(); pushes it unless told otherwise.
    int32_t make(int32_t t, double v, int32_t nkids, bool pushed = true) {
        const int32_t n = nnode++;
        type[n] = t;
        value[n] = v;
        childptr[n + 1] = childptr[n] + nkids;
        if (pushed) push(n);
        return n;
    }
    void make_const(double v) { make(op_const, v, 0); }
    void make_binary(int32_t t, double v, int32_t a1, int32_t a2) {
        const int32_t c = next_child_slot();
        children[c] = a1;
        children[c + 1] = a2;
        make(t, v, 2);
    }
    // op_neg and op_recip nodes: their value slot carries nothing.
    void make_unary(int32_t t, int32_t a) {
        const int32_t n = nnode++;
        children[childptr[n]] = a;
        type[n] = t;
        childptr[n + 1] = childptr[n] + 1;
        push(n);
    }
    // Hands back an existing node, spending a node number (and, where the
    // rule says so, one child slot, which records the node handed back).
    void push_back(int32_t existing, int32_t slots) {
        const int32_t n = nnode++;
        if (slots > 0) children[childptr[n]] = existing;
        childptr[n + 1] = childptr[n] + slots;
        push(existing);
    }
    void spend() {
        const int32_t n = nnode++;
        childptr[n + 1] = childptr[n];
    }

    // op_sum over n >= 2 operands.  The operand list, top first, is the top
    // of the node stack read downwards: entry i is stack[depth-1-i].  It is
    // partitioned in place there (constants first), so no temporary list is
    // needed; the region is free once the result is pushed.
    void sum_rule(int32_t n) {
        const int32_t top = depth - 1;
        auto entry = [&](int32_t i) -> int32_t& { return stack[top - i]; };
        int32_t lo = 0, hi = n - 1;
        while (lo < hi) {
            while (lo < hi && is_const(entry(lo))) ++lo;
            if (lo >= hi) break;
            int32_t j = hi;
            while (j > lo && !is_const(entry(j))) --j;
            if (j == lo) break;
            const int32_t t = entry(lo);
            entry(lo) = entry(j);
            entry(j) = t;
            ++lo;
            hi = j - 1;
        }
        int32_t k = 0;
        double s = 0.0;
        while (k < n && is_const(entry(k))) {
            s = s + value[entry(k)];
            ++k;
        }
        if (k < 2) {
            const int32_t c = next_child_slot();
            for (int32_t i = 0; i < n; ++i) children[c + i] = entry(i);
            depth -= n;
            make(op_sum, double(n), n);
            return;
        }
        const int32_t folded = make(op_const, s, 0, false);
        if (k == n) {
            depth -= n;
            push(folded);
            return;
        }
        const int32_t c = next_child_slot();
        children[c] = folded;
        for (int32_t i = k; i < n; ++i) children[c + 1 + i - k] = entry(i);
        depth -= n;
        make(op_sum, double(n - k + 1), n - k + 1);
    }

    // Translates one atom; false when it fails (it then makes nothing).
    bool translate(int32_t op, double v) {
        switch (op) {
            case op_nop:
                return true;
            case op_param:
            case op_const:
                make(op, v, 0);
                return true;
            case op_add: {
                if (depth < 2) return false;
                const int32_t a2 = pop(), a1 = pop();
                if (is_const(a1) && is_const(a2)) make_const(value[a1] + value[a2]);
                else if (is_value(a1, 0.0)) push_back(a2, 0);
                else if (is_value(a2, 0.0)) push_back(a1, 0);
                else make_binary(op_add, v, a1, a2);
                return true;
            }
            case op_mul: {
                if (depth < 2) return false;
                const int32_t a2 = pop(), a1 = pop();
                if (is_const(a1) && is_const(a2)) make_const(value[a1] * value[a2]);
                else if (is_value(a1, 0.0) || is_value(a2, 0.0)) make_const(0.0);
                else if (is_value(a2, 1.0)) push_back(a1, 1);
                else if (is_value(a1, 1.0)) push_back(a2, 1);
                else make_binary(op_mul, v, a1, a2);
                return true;
            }
            case op_neg: {
                if (depth < 1) return false;
                const int32_t a = pop();
                if (is_const(a)) make_const(-value[a]);
                else make_unary(op_neg, a);
                return true;
            }
            case op_recip: {
                if (depth < 1) return false;
                const int32_t a = pop();
                if (is_const(a)) make_const(1.0 / value[a]);
                else make_unary(op_recip, a);
                return true;
            }
            case op_sum: {
                const int32_t n = trunc_i32(v);
                if (n < 0 || n > depth) return false;
                if (n == 0) make_const(0.0);
                else if (n == 1) spend();
                else sum_rule(n);
                return true;
            }
            default:
                return false;
        }
    }
};

struct RowOutput {
    Array<int32_t> code;
    Array<double> consts;
};

// Writes the finished tree (one node on the stack) at out_pos and returns the
// end of the row's output.  A constant adds into the fixed coefficient; any
// other tree is written in postfix order, children in stored order, followed
// by (op_const, fixed)(op_add) when the fixed coefficient is moved in.
int32_t emit_row(CodeTree& tree, const RowOutput& out, int32_t out_pos, double& fixed) {
    const int32_t root = tree.stack[0];
    if (tree.is_const(root)) {
        fixed = fixed + tree.value[root];
        out.code[out_pos] = op_fixed;
        out.consts[out_pos] = 0.0;
        return out_pos + 1;
    }
    int32_t p = out_pos;
    if (fixed != 0.0 && fixed == fixed) {
        // Written reversed, like everything below: they end up last.
        out.code[p] = op_add;
        out.code[p + 1] = op_const;
        out.consts[p + 1] = fixed;
        fixed = 0.0;
        p += 2;
    }
    // Pre-order walk with the children pushed in stored order, which visits
    // the last child first; reversed, that is postfix order.
    while (tree.depth > 0) {
        const int32_t n = tree.pop();
        out.code[p] = tree.type[n];
        out.consts[p] = tree.value[n];
        ++p;
        const int32_t end = tree.childptr[n + 1];
        for (int32_t c = tree.childptr[n]; c < end; ++c) tree.push(tree.children[c]);
    }
    for (int32_t a = out_pos, b = p - 1; a < b; ++a, --b) {
        const int32_t oc = out.code[a];
        out.code[a] = out.code[b];
        out.code[b] = oc;
        const double ov = out.consts[a];
        out.consts[a] = out.consts[b];
        out.consts[b] = ov;
    }
    return p;
}

struct SimplifyArgs {
    Array<const int32_t> code;
    Array<const double> consts;
    Array<const int32_t> ptr;
    Array<double> fixterm;
    RowOutput out;
    Array<int32_t> target_ptr;
};

// Rows are translated until the first one that fails: `err` becomes the
// position of its last failing atom, or its node count when it does not
// leave exactly one value, and it and every later row write nothing.
void simplify_rows(const SimplifyArgs& a, CodeTree& tree, int32_t nrows, int32_t& out_pos, int32_t& err) {
    for (int32_t r = 0; r < nrows && err < 0; ++r) {
        const int32_t first = a.ptr[r], end = a.ptr[r + 1];
        tree.depth = 0;
        tree.nnode = 0;
        tree.childptr[0] = 0;
        const int32_t m = wrap_sub(end, first);
        for (int32_t n = 0; n < m; ++n) tree.type[n] = kUnset;
        for (int32_t i = first; i < end; ++i) {
            const int32_t op = a.code[i];
            // Unassigned opcodes (op_fixed among them) fail before their
            // operand is read.
            const bool known = op >= op_nop && op <= op_sum && op != 7;
            if (!known || !tree.translate(op, a.consts[i])) err = i;
        }
        if (err < 0 && tree.depth != 1) err = tree.nnode;
        if (err >= 0) break;
        out_pos = emit_row(tree, a.out, out_pos, a.fixterm[r]);
        a.target_ptr[r + 1] = out_pos;
    }
}

}  // namespace
}  // namespace pendrix

PENDRIX_ENTRY(366,
              (I(child_base), I(childptr_base), IN(i32, code), I(code_base), IN(f64, code_consts), I(const_base),
               I(out_pos), I(err), OUT(f64, fixterm), I(fixterm_base), I(nrows), IN(i32, ptr), I(ptr_base),
               I(stack_base), I(depth), OUT(i32, target_code), I(tcode_base), OUT(f64, target_const), I(tconst_base),
               OUT(i32, target_ptr), I(tptr_base), I(value_base), I(type_base), I(nnode), OUT(f64, xf64),
               OUT(i32, xi32)),
              (V(out_pos), V(err), V(depth), V(nnode)),
              CodeTree tree{xi32.segment(type_base), xf64.segment(value_base), xi32.segment(childptr_base),
                            xi32.segment(child_base), xi32.segment(stack_base), depth, nnode};
              simplify_rows(SimplifyArgs{code.segment(code_base), code_consts.segment(const_base),
                                         ptr.segment(ptr_base), fixterm.segment(fixterm_base),
                                         RowOutput{target_code.segment(tcode_base),
                                                   target_const.segment(tconst_base)},
                                         target_ptr.segment(tptr_base)},
                            tree, nrows, out_pos, err);
              depth = tree.depth;
              nnode = tree.nnode);
