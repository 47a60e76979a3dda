// Vectors of lanes for code that runs the same operations on several channels at once (GCC and
// clang vector extensions). Operations act lane by lane with the scalar rounding of each lane, so
// a lane gives bit for bit what the scalar code gives, as long as the order of operations is kept.
#pragma once

typedef float Float4 __attribute__((vector_size(16)));
typedef int Int4 __attribute__((vector_size(16)));
typedef double Double2 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));
