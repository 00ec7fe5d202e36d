// re-soundsynth: writes the game's sample sounds and music (Ogg Vorbis) into a data folder.

#include "tools/soundsynth/SoundWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace
{

// Returns the exit code 2 for bad arguments, so main can return the call directly; a failed write
// exits with 1.
int Usage()
{
    std::fprintf(stderr, "usage: re-soundsynth --data DIR [--stamp FILE] [--jobs N]\n"
                         "  writes every effect slot, music loop and crowd sound as Ogg Vorbis below DIR\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string data;
    std::string stamp;
    // hardware_concurrency may report 0 when the count is unknown, hence the floor of one.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i < argc; ++i)
    {
        // An option given last, without its value, matches no branch and ends in the usage text.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--data") == 0 && hasValue)
            data = argv[++i];
        else if (std::strcmp(argv[i], "--stamp") == 0 && hasValue)
            stamp = argv[++i];
        else if (std::strcmp(argv[i], "--jobs") == 0 && hasValue)
            jobs = std::atoi(argv[++i]);
        else
            return Usage();
    }
    // atoi yields 0 for text that is no number, so "--jobs x" is refused here too.
    if (data.empty() || jobs < 1)
        return Usage();
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    if (!soundsynth::WriteSoundSet(data, jobs, error))
    {
        std::fprintf(stderr, "re-soundsynth: %s\n", error.c_str());
        return 1;
    }
    // Reached only after a successful write, so a failed run doesn't touch the stamp. The
    // temporary stream closes at the end of the statement.
    if (!stamp.empty())
        std::ofstream(stamp) << "sounds\n";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("re-soundsynth: wrote the sound set into %s in %.1f s\n", data.c_str(), seconds);
    return 0;
}
