// re-texgen RECIPE DATA_FOLDER: makes the procedural DDS textures a recipe lists (see
// TextureRecipe.h for its format) inside the data folder.

#include "tools/texgen/TextureFiles.h"
#include "tools/texgen/TextureRecipe.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

// Reads the whole recipe and parses it into rows before any texture is written, so a recipe that
// does not parse leaves the data folder as it was. The exit status is 2 for a wrong number of
// arguments and 1 when opening, parsing or writing fails, with the reason on stderr. The count is
// printed only after every row succeeded.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: re-texgen RECIPE DATA_FOLDER\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "re-texgen: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<texgen::TTextureRow> rows;
    std::string error;
    if (!texgen::ParseRecipe(text, &rows, &error))
    {
        std::fprintf(stderr, "re-texgen: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!texgen::WriteTextureFiles(rows, argv[2], &error))
    {
        std::fprintf(stderr, "re-texgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("re-texgen: %zu textures in %s\n", rows.size(), argv[2]);
    return 0;
}
