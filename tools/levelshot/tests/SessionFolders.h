#pragma once

// Where a test's session on OpenGL runs: in the build folder, where Data/ is, with what the level
// writes (its record, the shadow map, the shader cache) going to folders of the test.
#include "testkit/ScopedEnvironment.h"
#include "testkit/TempDir.h"

struct TSessionFolders
{
    testkit::TempDir dir;
    testkit::ScopedEnvironment data{"XDG_DATA_HOME", (dir.Path() / "data").string()};
    testkit::ScopedEnvironment cache{"XDG_CACHE_HOME", (dir.Path() / "cache").string()};
    testkit::ScopedWorkingDir inBuild{RE_BUILD_DIR};
};
