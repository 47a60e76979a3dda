/*
 * Prints the failed check to stderr, flushes it, then aborts the process.
 */
#include "CPAssert.h"

#include <cstdio>
#include <cstdlib>

void cpAssertFailed(const char* text, const char* source, int line) {
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", text, source, line);
    std::fflush(stderr);
    std::abort();
}
