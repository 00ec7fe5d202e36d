// Linked into every libFuzzer target (cmake/Fuzzers.cmake): the address sanitizer's allocator keeps
// the memory it has freed mapped instead of handing it back to the system every few seconds. A
// target that opens and closes large buffers for each input otherwise spends most of its time in the
// system's page-table work; what the sanitizer checks is the same either way (ASAN_OPTIONS given at
// run time still take precedence).
extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options()
{
    return "allocator_release_to_os_interval_ms=-1";
}
