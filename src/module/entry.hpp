// One row per entry point: its arguments in order, its result and its kernel.
//
//   PENDRIX_ENTRY(50, (I(acc), I(n), IN(i32, shape)), (V(acc)),
//                 acc = prefix_product(acc, n, shape));
//
// declares _c_closure_50 with the arguments `acc` (i), `n` (i) and `shape`
// (an optional rank-1 int32 array the kernel only reads) that returns `acc`.
// The kernel body sees every argument under its own name: scalars as
// references (what it assigns is what the result returns), arrays as
// Array<T> / Matrix<T>, object lists as ObjectList.  It may `return
// Status::no_memory` when a scratch array could not be made; `NOT_BUILT`
// marks an entry point whose kernel is still to come.
//
// A row's number stands on its opening line, `PENDRIX_ENTRY(50,`, so that
// `make row N=50` (and a grep for that text) finds it.
//
// Argument forms:
//   I(x) L(x) D(x)            scalars: int32, int64, double
//   IN(t, x)   OUT(t, x)      optional rank-1 array of t in {i32, i64, f64};
//                             OUT: the kernel writes it (read-only buffers refused)
//   INR(t, x)  OUTR(t, x)     the same, required (None fails like any non-buffer)
//   IN2(t, x)  OUT2(t, x)     optional rank-2 array (INR2/OUTR2 required)
//   IN_IF(t, x, s, op, v)     required when scalar s `op` v, op in {eq, ne, lt, le, gt, ge}
//   OUT_IF(t, x, s, op, v)    (IN2_IF / OUT2_IF: the same for rank 2)
//   IN_IF_AND(t, x, s, op, v, s2, op2, v2)
//                             required when s `op` v and s2 `op2` v2 (OUT_IF_AND,
//                             IN2_IF_AND, OUT2_IF_AND likewise)
//   LIST(x)                   object list of rank-1 int32 arrays (or None items)
// Result forms: () none; (V(x)) the scalar x as int or int64 by its letter;
//   (B(x)) the int32 scalar x as a bool; several items give a tuple.
#pragma once

#include <array>
#include <cstdint>

#include "frame.hpp"
#include "wrap.hpp"

namespace pendrix {

template <Elem E> struct ElemType;
template <> struct ElemType<Elem::i32> { using type = int32_t; };
template <> struct ElemType<Elem::i64> { using type = int64_t; };
template <> struct ElemType<Elem::f64> { using type = double; };

constexpr ArgSpec scalar_arg(char letter, const char* name) {
    return ArgSpec{letter, Elem::none, 0, false, name, Cond{CondOp::always_optional}, Cond{}};
}
constexpr ArgSpec array_arg(Elem e, uint8_t rank, bool written, CondOp need, const char* name,
                            const char* cond_name = nullptr, int64_t cond_value = 0,
                            CondOp also = CondOp::always_required, const char* also_name = nullptr,
                            int64_t also_value = 0) {
    return ArgSpec{'O', e, rank, written, name, Cond{need, -1, false, cond_value, cond_name},
                   Cond{also, -1, false, also_value, also_name}};
}

// Not constexpr: reaching it while a row is evaluated at compile time stops
// the build with the message in the diagnostic.
inline void row_error(const char*) {}

constexpr bool same_name(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) { ++a; ++b; }
    return *a == *b;
}

struct ResultRef {
    const char* name = nullptr;
    bool boolean = false;
};
struct ResultList {
    ResultRef items[kMaxResults];
};

// Resolves the scalar a condition names to its position and letter.
template <size_t N>
constexpr void resolve_cond(const std::array<ArgSpec, N>& args, Cond& c) {
    if (c.name == nullptr) return;
    for (size_t k = 0; k < N; ++k)
        if (same_name(args[k].name, c.name)) c.arg = int8_t(k);
    if (c.arg < 0 || (args[c.arg].letter != 'i' && args[c.arg].letter != 'L'))
        row_error("a condition must name an integer scalar argument");
    c.int64 = args[c.arg].letter == 'L';
}

// Resolves the names a row uses (conditions, results) to argument positions
// and checks the row: a mistake here stops the build.
template <size_t N>
constexpr std::array<ArgSpec, N> resolve_args(std::array<ArgSpec, N> args) {
    static_assert(N >= 1 && N <= kMaxArgs, "an entry point takes 1 to 40 arguments");
    for (size_t j = 0; j < N; ++j) {
        ArgSpec& a = args[j];
        if (a.letter != 'i' && a.letter != 'L' && a.letter != 'd' && a.letter != 'O') row_error("bad letter");
        for (size_t k = 0; k < j; ++k)
            if (same_name(args[k].name, a.name)) row_error("two arguments share a name");
        resolve_cond(args, a.need);
        resolve_cond(args, a.also);
    }
    return args;
}

template <size_t N>
constexpr std::array<char, N + 1> make_format(const std::array<ArgSpec, N>& args) {
    std::array<char, N + 1> f{};
    for (size_t j = 0; j < N; ++j) f[j] = args[j].letter;
    return f;
}

template <size_t N>
constexpr int8_t count_arrays(const std::array<ArgSpec, N>& args) {
    int8_t n = 0;
    for (const ArgSpec& a : args) n += a.letter == 'O';
    return n;
}

// NA: the number of array arguments (one spare slot keeps the table non-empty).
template <size_t NA, size_t N>
constexpr std::array<ArraySpec, NA + 1> make_arrays(const std::array<ArgSpec, N>& args) {
    std::array<ArraySpec, NA + 1> out{};
    size_t k = 0;
    for (size_t j = 0; j < N; ++j) {
        const ArgSpec& a = args[j];
        if (a.letter != 'O') continue;
        out[k++] = ArraySpec{a.name, int8_t(j), a.elem, a.rank, a.written, a.need, a.also};
    }
    return out;
}

template <size_t N, size_t NA>
constexpr EntryDesc make_desc(const char* name, const std::array<ArgSpec, N>& args,
                              const std::array<ArraySpec, NA>& arrays, ResultList res) {
    EntryDesc d{name, arrays.data(), int8_t(N), count_arrays(args), 0, {}};
    for (const ResultRef& r : res.items) {
        if (r.name == nullptr) break;
        int8_t at = -1;
        for (size_t k = 0; k < N; ++k)
            if (same_name(args[k].name, r.name)) at = int8_t(k);
        if (at < 0) row_error("a result names no argument");
        const char letter = args[at].letter;
        if (letter != 'i' && letter != 'L') row_error("only int32 and int64 scalars are returned");
        if (r.boolean && letter != 'i') row_error("a bool result comes from an int32 scalar");
        d.results[d.nresults++] = ResultItem{
            at, r.boolean ? ResultKind::boolean : letter == 'i' ? ResultKind::int32 : ResultKind::int64};
    }
    return d;
}

// The ordinal of array argument J among the array arguments (0 for scalars,
// which do not read it).
template <size_t N>
constexpr int array_ordinal(const std::array<ArgSpec, N>& args, size_t j) {
    if (args[j].letter != 'O') return 0;
    int k = 0;
    for (size_t i = 0; i < j; ++i) k += args[i].letter == 'O';
    return k;
}

// The kernel parameter of one argument, built from the frame's storage.
template <char Letter, Elem E, uint8_t Rank, bool Written>
struct Param;
template <Elem E, uint8_t R, bool W> struct Param<'i', E, R, W> {
    static int32_t& get(Slot& s, const RawArray&, const Held&) { return s.i; }
};
template <Elem E, uint8_t R, bool W> struct Param<'L', E, R, W> {
    static int64_t& get(Slot& s, const RawArray&, const Held&) { return s.L; }
};
template <Elem E, uint8_t R, bool W> struct Param<'d', E, R, W> {
    static double& get(Slot& s, const RawArray&, const Held&) { return s.d; }
};
template <Elem E, bool W> struct Param<'O', E, 1, W> {
    using T = std::conditional_t<W, typename ElemType<E>::type, const typename ElemType<E>::type>;
    static Array<T> get(Slot&, const RawArray& r, const Held&) {
        return Array<T>{static_cast<T*>(r.ptr), r.stride0, r.count};
    }
};
template <Elem E, bool W> struct Param<'O', E, 2, W> {
    using T = std::conditional_t<W, typename ElemType<E>::type, const typename ElemType<E>::type>;
    static Matrix<T> get(Slot&, const RawArray& r, const Held&) {
        return Matrix<T>{static_cast<T*>(r.ptr), r.stride0, r.stride1, r.count, r.extent0, r.extent1};
    }
};
template <bool W> struct Param<'O', Elem::list, 1, W> {
    static ObjectList get(Slot&, const RawArray&, const Held& h) { return ObjectList{h.items, h.nitems}; }
};

template <class E, size_t... I>
inline Status call_kernel(Slot* slots, RawArray* raw, Held* held, std::index_sequence<I...>) {
    constexpr auto& a = E::args;
    return E::kernel(Param<a[I].letter, a[I].elem, a[I].rank, a[I].written>::get(
        slots[I], raw[array_ordinal(a, I)], held[array_ordinal(a, I)])...);
}

// The five steps of one entry point.
template <class E>
PyObject* run_entry(PyObject* args) {
    constexpr size_t n = E::args.size();
    constexpr int na = count_arrays(E::args);
    constexpr int held_size = na > 0 ? na : 1;
    Slot slots[n] = {};
    Held held[held_size];
    RawArray raw[held_size];
    if (!parse_exact(args, E::format.data(), int(n), slots) &&
        !parse_args(args, E::format.data(), slots, std::make_index_sequence<n>{}))
        return nullptr;
    if constexpr (na > 0) {
        if (!acquire(E::desc, slots, held, raw)) return nullptr;
    }
    // The kernel works on a copy of the scalars whose address never leaves
    // this function: the slots themselves have been handed to the frame's
    // steps, so every store a kernel made through an array could, as far as
    // the compiler knows, change them, and scalars it assigns would be
    // reloaded and stored at each such store.
    Slot scalars[n];
    for (size_t k = 0; k < n; ++k) scalars[k] = slots[k];
    const Status status = call_kernel<E>(scalars, raw, held, std::make_index_sequence<n>{});
    for (size_t k = 0; k < n; ++k) slots[k] = scalars[k];
    if constexpr (na > 0) release(E::desc, held);
    return finish(E::desc, status, slots);
}

}  // namespace pendrix

// ---------------------------------------------------------------------------
// Row syntax
// ---------------------------------------------------------------------------

// PX_MAP(M, a, b, c) -> M(a), M(b), M(c)  (up to 256 items)
#define PX_PARENS ()
#define PX_EXPAND(...) PX_EXPAND4(PX_EXPAND4(PX_EXPAND4(PX_EXPAND4(__VA_ARGS__))))
#define PX_EXPAND4(...) PX_EXPAND3(PX_EXPAND3(PX_EXPAND3(PX_EXPAND3(__VA_ARGS__))))
#define PX_EXPAND3(...) PX_EXPAND2(PX_EXPAND2(PX_EXPAND2(PX_EXPAND2(__VA_ARGS__))))
#define PX_EXPAND2(...) PX_EXPAND1(PX_EXPAND1(PX_EXPAND1(PX_EXPAND1(__VA_ARGS__))))
#define PX_EXPAND1(...) __VA_ARGS__
#define PX_MAP(m, ...) __VA_OPT__(PX_EXPAND(PX_MAP_HELPER(m, __VA_ARGS__)))
#define PX_MAP_HELPER(m, a1, ...) m(a1) __VA_OPT__(, PX_MAP_AGAIN PX_PARENS(m, __VA_ARGS__))
#define PX_MAP_AGAIN() PX_MAP_HELPER
#define PX_UNPAREN(...) __VA_ARGS__

// Argument forms: PX_SPEC_* makes the description, PX_PARAM_* the kernel parameter.
#define PX_SPEC(x) PX_SPEC_##x
#define PX_PARAM(x) PX_PARAM_##x

#define PX_SPEC_I(x) ::pendrix::scalar_arg('i', #x)
#define PX_SPEC_L(x) ::pendrix::scalar_arg('L', #x)
#define PX_SPEC_D(x) ::pendrix::scalar_arg('d', #x)
#define PX_PARAM_I(x) [[maybe_unused]] int32_t& x
#define PX_PARAM_L(x) [[maybe_unused]] int64_t& x
#define PX_PARAM_D(x) [[maybe_unused]] double& x

#define PX_ARRAY_SPEC(t, rank, written, need, x) \
    ::pendrix::array_arg(::pendrix::Elem::t, rank, written, ::pendrix::CondOp::need, #x)
#define PX_ARRAY_PARAM(t, rank, written, x) \
    [[maybe_unused]] decltype(::pendrix::Param<'O', ::pendrix::Elem::t, rank, written>::get( \
        std::declval<::pendrix::Slot&>(), std::declval<const ::pendrix::RawArray&>(),          \
        std::declval<const ::pendrix::Held&>())) x

#define PX_SPEC_IN(t, x) PX_ARRAY_SPEC(t, 1, false, always_optional, x)
#define PX_SPEC_OUT(t, x) PX_ARRAY_SPEC(t, 1, true, always_optional, x)
#define PX_SPEC_INR(t, x) PX_ARRAY_SPEC(t, 1, false, always_required, x)
#define PX_SPEC_OUTR(t, x) PX_ARRAY_SPEC(t, 1, true, always_required, x)
#define PX_SPEC_IN2(t, x) PX_ARRAY_SPEC(t, 2, false, always_optional, x)
#define PX_SPEC_OUT2(t, x) PX_ARRAY_SPEC(t, 2, true, always_optional, x)
#define PX_SPEC_INR2(t, x) PX_ARRAY_SPEC(t, 2, false, always_required, x)
#define PX_SPEC_OUTR2(t, x) PX_ARRAY_SPEC(t, 2, true, always_required, x)
#define PX_SPEC_IN_IF(t, x, s, op, v) \
    ::pendrix::array_arg(::pendrix::Elem::t, 1, false, ::pendrix::CondOp::op, #x, #s, v)
#define PX_SPEC_OUT_IF(t, x, s, op, v) \
    ::pendrix::array_arg(::pendrix::Elem::t, 1, true, ::pendrix::CondOp::op, #x, #s, v)
#define PX_SPEC_IN2_IF(t, x, s, op, v) \
    ::pendrix::array_arg(::pendrix::Elem::t, 2, false, ::pendrix::CondOp::op, #x, #s, v)
#define PX_SPEC_OUT2_IF(t, x, s, op, v) \
    ::pendrix::array_arg(::pendrix::Elem::t, 2, true, ::pendrix::CondOp::op, #x, #s, v)
#define PX_SPEC_IF_AND(t, rank, written, x, s, op, v, s2, op2, v2)                                      \
    ::pendrix::array_arg(::pendrix::Elem::t, rank, written, ::pendrix::CondOp::op, #x, #s, v, \
                         ::pendrix::CondOp::op2, #s2, v2)
#define PX_SPEC_IN_IF_AND(t, x, ...) PX_SPEC_IF_AND(t, 1, false, x, __VA_ARGS__)
#define PX_SPEC_OUT_IF_AND(t, x, ...) PX_SPEC_IF_AND(t, 1, true, x, __VA_ARGS__)
#define PX_SPEC_IN2_IF_AND(t, x, ...) PX_SPEC_IF_AND(t, 2, false, x, __VA_ARGS__)
#define PX_SPEC_OUT2_IF_AND(t, x, ...) PX_SPEC_IF_AND(t, 2, true, x, __VA_ARGS__)
#define PX_SPEC_LIST(x) PX_ARRAY_SPEC(list, 1, false, always_optional, x)

#define PX_PARAM_IN(t, x) PX_ARRAY_PARAM(t, 1, false, x)
#define PX_PARAM_OUT(t, x) PX_ARRAY_PARAM(t, 1, true, x)
#define PX_PARAM_INR(t, x) PX_ARRAY_PARAM(t, 1, false, x)
#define PX_PARAM_OUTR(t, x) PX_ARRAY_PARAM(t, 1, true, x)
#define PX_PARAM_IN2(t, x) PX_ARRAY_PARAM(t, 2, false, x)
#define PX_PARAM_OUT2(t, x) PX_ARRAY_PARAM(t, 2, true, x)
#define PX_PARAM_INR2(t, x) PX_ARRAY_PARAM(t, 2, false, x)
#define PX_PARAM_OUTR2(t, x) PX_ARRAY_PARAM(t, 2, true, x)
#define PX_PARAM_IN_IF(t, x, s, op, v) PX_ARRAY_PARAM(t, 1, false, x)
#define PX_PARAM_OUT_IF(t, x, s, op, v) PX_ARRAY_PARAM(t, 1, true, x)
#define PX_PARAM_IN2_IF(t, x, s, op, v) PX_ARRAY_PARAM(t, 2, false, x)
#define PX_PARAM_OUT2_IF(t, x, s, op, v) PX_ARRAY_PARAM(t, 2, true, x)
#define PX_PARAM_IN_IF_AND(t, x, ...) PX_ARRAY_PARAM(t, 1, false, x)
#define PX_PARAM_OUT_IF_AND(t, x, ...) PX_ARRAY_PARAM(t, 1, true, x)
#define PX_PARAM_IN2_IF_AND(t, x, ...) PX_ARRAY_PARAM(t, 2, false, x)
#define PX_PARAM_OUT2_IF_AND(t, x, ...) PX_ARRAY_PARAM(t, 2, true, x)
#define PX_PARAM_LIST(x) [[maybe_unused]] ::pendrix::ObjectList x

#define PX_RES(x) PX_RES_##x
#define PX_RES_V(x) ::pendrix::ResultRef{#x, false}
#define PX_RES_B(x) ::pendrix::ResultRef{#x, true}

// The kernel of an entry point that is not built yet: it still parses,
// views and checks its arguments and releases them, then raises
// NotImplementedError.
#define NOT_BUILT return ::pendrix::Status::not_built

#define PENDRIX_ENTRY(N, ARGS, RESULT, ...)                                                          \
    namespace pendrix {                                                                              \
    namespace {                                                                                      \
    struct Entry_##N {                                                                               \
        static constexpr auto args = resolve_args(std::array{PX_MAP(PX_SPEC, PX_UNPAREN ARGS)});    \
        static constexpr auto format = make_format(args);                                            \
        static constexpr auto arrays = make_arrays<count_arrays(args)>(args);                        \
        static constexpr EntryDesc desc =                                                            \
            make_desc("_c_closure_" #N, args, arrays, ResultList{{PX_MAP(PX_RES, PX_UNPAREN RESULT)}}); \
        static Status kernel(PX_MAP(PX_PARAM, PX_UNPAREN ARGS)) {                                    \
            __VA_ARGS__;                                                                             \
            return Status::ok;                                                                       \
        }                                                                                            \
    };                                                                                               \
    }                                                                                                \
    PyObject* _c_closure_##N(PyObject*, PyObject* args) { return run_entry<Entry_##N>(args); }      \
    }                                                                                                \
    static_assert(true, "")
