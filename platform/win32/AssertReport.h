#pragma once

// The runtime's assertion report: the containers and strings check their preconditions with it,
// and the checks stay active in every build. By default a failed check is written to stderr and the
// process aborts; a handler installed here (tests install one that throws) takes its place.

using RuntimeAssertHandler = void (*)(const char* expression, const char* file, int line);

// Reports a failed check. Returns only when an installed handler returns.
void RuntimeAssertFailed(const char* expression, const char* file, int line);

// Installs a handler (null restores the default) and returns the previous one.
RuntimeAssertHandler SetRuntimeAssertHandler(RuntimeAssertHandler handler);

// Checks an expression and reports its text with the given source file name.
#define RUNTIME_ASSERT_AT(expr, text, file)                                                                  \
    ((expr) ? static_cast<void>(0) : RuntimeAssertFailed(text, file, __LINE__))
