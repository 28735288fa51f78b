#pragma once
// Four values side by side, for the loops over pictures that work on four
// pixels (or three colour sums) at once. Each lane does exactly the
// arithmetic one value alone would.
#include <cstdint>

// The helpers that take and return these vectors are always inlined, so no
// call ever passes a 256-bit vector between code built for different
// processors, which is what this warning is about; it is silenced for every
// file that works with lanes.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace images {

using Doubles4 = double __attribute__((vector_size(32)));
using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = std::int32_t __attribute__((vector_size(16)));
using Longs4 = std::int64_t __attribute__((vector_size(32)));

// Widening conversions written lane by lane: the compiler makes each one
// instruction, where __builtin_convertvector would split it in two halves.
[[gnu::always_inline]] inline Doubles4 Widen(Floats4 f)
{
    return Doubles4 { double(f[0]), double(f[1]), double(f[2]), double(f[3]) };
}
[[gnu::always_inline]] inline Doubles4 Widen(Ints4 i)
{
    return Doubles4 { double(i[0]), double(i[1]), double(i[2]), double(i[3]) };
}
[[gnu::always_inline]] inline Longs4 WidenMask(Ints4 m)
{
    return Longs4 { m[0], m[1], m[2], m[3] };
}

} // namespace images

// Where the processor has them, loops over pictures use its 256-bit
// registers; the arithmetic, and so every result, is the same either way (no
// fused multiply-add is allowed in).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QUORVEL_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUORVEL_WIDE_CLONES
#endif
