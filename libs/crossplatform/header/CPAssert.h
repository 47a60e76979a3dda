// Assertions that stay active in every build.
#pragma once

// Assertions that stay active in every build: a failure prints the condition's text and the
// source name, then aborts. The text is given explicitly so that formatting cannot change it.
[[noreturn]] void cpAssertFailed(const char* text, const char* source, int line);

#define CP_ASSERT(condition, text, source)                                                                   \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            cpAssertFailed(text, source, __LINE__);                                                          \
    } while (0)
