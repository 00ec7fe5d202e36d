// re-shapegen DATA_FOLDER: the outline files and pictures of the game's confetti shapes, drawn
// procedurally, into the data folder's "Shapes/".

#include "tools/shapegen/ShapeFiles.h"
#include "tools/shapegen/ShapeOutlines.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: re-shapegen DATA_FOLDER\n");
        return 2;
    }
    const std::vector<shapegen::TShape> shapes = shapegen::MakeConfettiShapes();
    std::string error;
    if (!shapegen::WriteShapeFiles(shapes, argv[1], &error))
    {
        std::fprintf(stderr, "re-shapegen: %s\n", error.c_str());
        return 1;
    }
    std::printf("re-shapegen: %zu shapes in %s/Shapes\n", shapes.size(), argv[1]);
    return 0;
}
