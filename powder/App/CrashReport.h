#pragma once

// A crash (segmentation fault, bus error, illegal instruction, arithmetic fault, abort) appends a
// backtrace to "debug.txt" in the working folder before the process dies as it would have. Builds with
// AddressSanitizer keep the sanitizer's own report instead.
void InstallCrashReport();
