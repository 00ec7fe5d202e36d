/*
 * Gathers a map's collision lines from two sources, the numbered files of its folder and the
 * LineObject elements of the map file, and can hand them to a scene. AddMapLinesToScene calls
 * LoadMapLines, which runs LoadMapLineObjects first, so the numbered lines stand before the others
 * in the list. A problem in either source is reported and does not discard the lines gathered so
 * far.
 */
#include "powder/Lines/MapLines.h"

#include "coreengine/FileIO/FileExists.h"
#include "powder/Lines/LineLoader.h"
#include "powder/Physics/LineObject.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>

namespace
{

struct TLineFileKind
{
    int nType;
    const char* pszPrefix;
};

constexpr TLineFileKind kLineFileKinds[] = {
    {kLineTypeObject, "Object"},
    {kLineTypeSpike, "Spike"},
    {kLineTypeSlide, "Slide"},
};

// "<folder>Object0.XML" and the like.
String LineFilePath(const String& folder, const char* pszPrefix, int nIndex)
{
    String name;
    name.Format("%s%d.XML", pszPrefix, nIndex);
    return folder + name;
}

} // namespace

String MapFolderOf(const char* pszMapPath)
{
    String folder(pszMapPath != nullptr ? pszMapPath : "");
    const int nDot = folder.ReverseFind('.');
    const int nSeparator = std::max(folder.ReverseFind('/'), folder.ReverseFind('\\'));
    // A dot counts only after the last separator: "Data/v1.2/Map" has no extension to cut and
    // becomes "Data/v1.2/Map/".
    if (nDot > nSeparator)
        folder = folder.Left(nDot);
    return folder + "/";
}

int LoadMapLineObjects(const TLineLoadContext& context, std::vector<std::unique_ptr<CLineObject>>& lines)
{
    int nLoaded = 0;
    CLineLoader loader;
    for (const TLineFileKind& kind : kLineFileKinds)
    {
        for (int nIndex = 0;; ++nIndex)
        {
            const String path = LineFilePath(context.m_MapFolder, kind.pszPrefix, nIndex);
            // The first gap ends the kind: with Spike0 and Spike2 present, Spike2 is not reached.
            if (FileExists(path) == 0)
                break;
            if (loader.LoadLineObjects(path, kind.nType, nIndex, context.m_Layer) == 0)
            {
                ReportLoadProblem(context, loader);
                continue;
            }
            // One loader serves all the files, so its line is taken out before the next load.
            lines.push_back(loader.TakeLine());
            ++nLoaded;
        }
    }
    return nLoaded;
}

int LoadMapLines(const char* pszMapPath, const TLineLoadContext& context,
                 std::vector<std::unique_ptr<CLineObject>>& lines)
{
    int nLoaded = LoadMapLineObjects(context, lines);
    CLineLoader loader;
    if (loader.LoadSceneLines(pszMapPath, context) == 0)
    {
        ReportLoadProblem(context, loader);
        // The numbered lines are already in the list, so they still count when the map file fails.
        return nLoaded;
    }
    for (std::unique_ptr<CLineObject>& pLine : loader.TakeSceneLines())
    {
        lines.push_back(std::move(pLine));
        ++nLoaded;
    }
    return nLoaded;
}

int AddMapLinesToScene(CGameScene& scene, const char* pszMapPath, const TLineLoadContext& context)
{
    std::vector<std::unique_ptr<CLineObject>> lines;
    const int nLoaded = LoadMapLines(pszMapPath, context, lines);
    // Ownership passes to the scene; the vector is left with empty pointers.
    for (std::unique_ptr<CLineObject>& pLine : lines)
        scene.AddLineObject(pLine.release());
    return nLoaded;
}
