// The leak checker's settings for every program that opens the display (windows, OpenGL devices,
// the graphics tests and benchmarks); each lists this file among its sources, since the sanitizer
// runtime only sees these hooks when they are linked into the program itself.

#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>

// The display stack keeps some allocations for the life of the process (the D-Bus connection SDL
// opens, the X and EGL client libraries, llvmpipe's compiled-code caches); they are not ours, so the
// leak checker passes over them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libLLVM\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libX11.so\n";
}

// The runtime's own record of the driver threads' dynamic TLS blocks guesses the C library's block
// layout from the block's address, and now and then takes a current block for an old one: the
// check then scans a range that is not mapped and dies at exit after every test passed, depending
// only on where the heap put things. Those blocks stay reachable through each thread's TLS without
// the record, so the leak check loses nothing by going without it.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
