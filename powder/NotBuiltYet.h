#pragma once

// Marks an operation whose behaviour a later change of the game builds. Reaching one logs the name
// to "debug.txt" and reports it through the runtime's assertion routine, which stops the program
// (tests catch it with EXPECT_RUNTIME_ASSERT and the name as the expression text).
//
// Every use names the operation in one string literal, `NOT_BUILT_YET("CGameRound::Start")`, so
// scripts/list-stubs.sh and the stub-count test can find and count them.

void ReportNotBuiltYet(const char* name, const char* file, int line);

// For the tools that show the game as far as it is built (re-levelshot and its session, which tests
// and benchmarks use too): a stub reached is logged and named once on stderr, and the operation
// returns its neutral value instead of stopping the program. The game never sets it. Returns the
// previous setting.
bool PassOverNotBuiltYet(bool bPassOver);

#define NOT_BUILT_YET(name) ReportNotBuiltYet(name, __FILE__, __LINE__)
