/*
 * Collects from a map file what the painter needs, using the game's scene reader and line loader.
 * ReadMapSolids first takes the front picture's name, then loads the lines, then passes those that
 * stay in place through OutlineOf; it returns at the first step that fails, with the reason in
 * error.
 */
#include "tools/mapart/MapArtMap.h"

#include "powder/Lines/LineLoadContext.h"
#include "powder/Lines/MapLines.h"
#include "powder/Physics/LineObject.h"
#include "powder/Scene/SceneXMLElements.h"

#include <memory>

namespace mapart
{

namespace
{

// A line of n segments gives n + 1 points: every start and the last end, so a closed line repeats
// its first point as TOutline requires. A line without segments gives an empty outline, which
// SolidPixels skips.
TOutline OutlineOf(const CLineObject& line)
{
    TOutline outline;
    for (std::uint32_t i = 0; i < line.m_dwNumLines; ++i)
    {
        const D3DXVECTOR2& start = line.GetSegmentStart(i);
        outline.push_back({start.x, start.y});
    }
    if (line.m_dwNumLines > 0)
    {
        const D3DXVECTOR2& end = line.GetSegmentEnd(line.m_dwNumLines - 1);
        outline.push_back({end.x, end.y});
    }
    return outline;
}

} // namespace

bool ReadMapSolids(const std::string& mapPath, TMapSolids& solids, std::string& error)
{
    CSceneXMLReader reader{TSceneXMLValues{}};
    if (!reader.ReadFile(mapPath.c_str()))
    {
        error = mapPath + ": the map file does not read";
        return false;
    }
    solids.frontName = reader.Values().frontTexture.c_str();
    if (solids.frontName.empty())
    {
        error = mapPath + ": the map names no front picture (GameScene FrontTexture)";
        return false;
    }
    TLineLoadContext context;
    context.m_MapFolder = MapFolderOf(mapPath.c_str());
    // A content problem stops the build with its reason rather than a message box.
    context.m_ReportProblem = [&error](const std::string& problem) { error = problem; };
    context.m_ShowError = [&error](const char* text) { error = text; };
    std::vector<std::unique_ptr<CLineObject>> lines;
    LoadMapLines(mapPath.c_str(), context, lines);
    // The text left by the two callbacks is the only sign of failure looked at, so callers must
    // pass error in empty.
    if (!error.empty())
        return false;
    for (const std::unique_ptr<CLineObject>& line : lines)
    {
        if (line->m_bAnimated == 0 && line->m_bTriggerOnly == 0)
            solids.outlines.push_back(OutlineOf(*line));
    }
    return true;
}

} // namespace mapart
