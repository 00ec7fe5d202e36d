#pragma once

#include <string>

struct CTextModelScene;

namespace modelgen
{

// The scene as text: its head, then every model indented by its depth with its transform, curves,
// mesh shapes, shape keys and polygons.
std::string DumpScene(const CTextModelScene& scene);

} // namespace modelgen
