// re-audioseeds FOLDER: writes the audio fuzz targets' seed corpora, FOLDER/wav and FOLDER/ogg.

#include "tools/audiofiles/AudioSamples.h"
#include "tools/audiofiles/WavFileWriter.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    // Wrong usage exits with 2, a failed write with 1, so a script can tell them apart.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: re-audioseeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // Both sets are built in memory before the first folder is made.
    const struct
    {
        const char* kind;
        std::vector<audiofiles::NamedFile> files;
    } corpora[] = {{"wav", audiofiles::WavSamples()}, {"ogg", audiofiles::OggSamples()}};
    for (const auto& corpus : corpora)
    {
        std::error_code error;
        // The error isn't examined here: if the folder is missing, the first write into it fails
        // and is reported with its path. A folder that already exists is fine.
        std::filesystem::create_directories(folder / corpus.kind, error);
        for (const audiofiles::NamedFile& file : corpus.files)
        {
            const std::string path = (folder / corpus.kind / file.name).string();
            if (!audiofiles::WriteBytesToFile(path, file.bytes))
            {
                std::fprintf(stderr, "re-audioseeds: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
