// re-modelgen DATA_FOLDER: writes the sample LED screen meshes ("CMF/LEDSample01.CMF" .. "03") and the
// sample text model ("Models/Sample01.txt") into the data folder.
// re-modelgen --dump FILE: reads a text model scene and prints its models, curves and shapes.

#include "coreengine/Templates/String.h"
#include "powder/Effects/TextModel.h"
#include "tools/modelgen/ModelDump.h"
#include "tools/modelgen/ModelFiles.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0)
    {
        CTextModelScene scene;
        if (!scene.Load(String(argv[2])))
        {
            std::fprintf(stderr, "re-modelgen: cannot open %s\n", argv[2]);
            return 1;
        }
        std::fputs(modelgen::DumpScene(scene).c_str(), stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-')
    {
        std::fprintf(stderr, "usage: re-modelgen DATA_FOLDER\n       re-modelgen --dump FILE\n");
        return 2;
    }
    std::string error;
    if (!modelgen::WriteSampleModels(argv[1], &error))
    {
        std::fprintf(stderr, "re-modelgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("re-modelgen: LED screen meshes and the sample model in %s\n", argv[1]);
    return 0;
}
