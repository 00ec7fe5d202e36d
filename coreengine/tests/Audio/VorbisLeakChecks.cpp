// The leak checker's settings for the sound tests: libvorbisfile loses a few bytes (one list of stream
// serial numbers) when a damaged stream fails while it is being opened, before any of it is handed to
// us, so nothing of ours could free them. The damaged seeds of the sound source's fuzz target reach
// that path; the leak checker passes over that library only.

#include <sanitizer/lsan_interface.h>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisfile.so\n";
}
