// Two's-complement arithmetic that wraps on overflow, as the kernels'
// int32 and int64 index arithmetic is defined to, without signed-overflow
// undefined behaviour; and truncating division that never traps on the
// most negative value divided by -1.
#pragma once

#include <cstdint>
#include <type_traits>

namespace pendrix {

template <class T>
using Unsigned = std::make_unsigned_t<T>;

template <class T>
constexpr T wrap_add(T a, T b) { return T(Unsigned<T>(a) + Unsigned<T>(b)); }
template <class T>
constexpr T wrap_sub(T a, T b) { return T(Unsigned<T>(a) - Unsigned<T>(b)); }
template <class T>
constexpr T wrap_mul(T a, T b) { return T(Unsigned<T>(a) * Unsigned<T>(b)); }
template <class T>
constexpr T wrap_neg(T a) { return T(Unsigned<T>(0) - Unsigned<T>(a)); }

// Truncating quotient and remainder; x / -1 wraps like negation.  A zero
// divisor is the caller's fault, as with every count it passes.
template <class T>
constexpr T trunc_div(T a, T b) { return b == T(-1) ? wrap_neg(a) : T(a / b); }
template <class T>
constexpr T trunc_rem(T a, T b) { return b == T(-1) ? T(0) : T(a % b); }

}  // namespace pendrix
