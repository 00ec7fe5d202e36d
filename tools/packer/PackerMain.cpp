// re-packer: writes a folder tree into a ZIP package with explicit folder entries.
//
//   re-packer [-0 .. -9] OUTPUT FOLDER [PREFIX]
//
// Entries are named PREFIX/relative/path; PREFIX defaults to the folder's own name, so
// "re-packer Data.pak build/Data" gives entries "Data/XML/...". Give "." as PREFIX for none.
#include "tools/packer/FolderTree.h"
#include "tools/packer/PackageWriter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

struct Options
{
    int level = 9;
    std::string output;
    std::string folder;
    std::string prefix;
    bool prefixGiven = false;
};

bool ParseArguments(int argc, char** argv, Options& options)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        if (arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9' && arg[2] == '\0')
            options.level = arg[1] - '0';
        else
            positional.emplace_back(arg);
    }
    if (positional.size() < 2 || positional.size() > 3)
        return false;
    options.output = positional[0];
    options.folder = positional[1];
    if (positional.size() == 3)
    {
        options.prefixGiven = true;
        options.prefix = positional[2] == "." ? "" : positional[2];
    }
    return true;
}

std::string DefaultPrefix(const std::string& folder)
{
    std::filesystem::path path(folder);
    if (!path.has_filename())
        path = path.parent_path();
    return path.filename().string();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options))
    {
        std::fprintf(stderr, "usage: re-packer [-0 .. -9] OUTPUT FOLDER [PREFIX]\n");
        return 2;
    }
    const std::string prefix = options.prefixGiven ? options.prefix : DefaultPrefix(options.folder);
    packer::PackageWriter writer(options.level);
    std::string error;
    if (!packer::AddFolderTree(writer, options.folder, prefix, error) ||
        !writer.WriteTo(options.output, error))
    {
        std::fprintf(stderr, "re-packer: %s\n", error.c_str());
        return 1;
    }
    std::printf("re-packer: %zu entries written to %s\n", writer.EntryCount(), options.output.c_str());
    return 0;
}
