#include "tools/scenepng/ScenePngRun.h"

#include "powder/Physics/LineObject.h"
#include "powder/Physics/scenes/NamedScenes.h"
#include "powder/scenes/MapStory.h"
#include "tools/scenepng/MapWorld.h"
#include "tools/scenepng/PngFile.h"
#include "tools/scenepng/ScenePicture.h"
#include "tools/scenepng/SceneRaster.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string_view>

namespace
{

bool IsMapStory(const std::string& name)
{
    const auto& names = MapStoryNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr char kUsageText[] =
    "usage: re-scenepng (--scene NAME | --map MAPFILE [--bodies N] [--textures FOLDER])\n"
    "                   [--steps N] [--every K] [--width W] [--out PREFIX]\n"
    "Steps a named scene, or a map with N ring bodies dropped into it, for N physics steps of 1/600 s\n"
    "and writes PREFIX0000.png, PREFIX0001.png ...: one picture before the first step and one every K\n"
    "steps. Lines are white (sticky), cyan (slides) or red (spikes), with an orange tick on the side\n"
    "balls collide from.\n"
    "The stories (DrobbleLife, MergePair, BombChain) play on the sample map, or on --map MAPFILE, print\n"
    "what happens as it happens and stop when the story ends.\n";

constexpr int kMaxWidth = 8192;
constexpr int kMaxFrames = 100000;

bool ParseCount(const std::string& text, int nMin, int nMax, int& nValue)
{
    int n = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), n);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || n < nMin || n > nMax)
        return false;
    nValue = n;
    return true;
}

bool CheckChoice(const TScenePngOptions& options, std::string& error)
{
    const bool bStoryOnMap = IsMapStory(options.sceneName);
    if (!bStoryOnMap && options.sceneName.empty() == options.mapPath.empty())
    {
        error = "give either --scene or --map";
        return false;
    }
    if (options.nSteps / options.nEvery > kMaxFrames)
    {
        error = "more than " + std::to_string(kMaxFrames) + " pictures";
        return false;
    }
    return true;
}

// One frame source for both kinds of run: what to step and what to draw.
struct TRun
{
    std::unique_ptr<CNamedScene> pNamed;
    std::unique_ptr<CMapWorld> pMap;
    std::unique_ptr<CMapStory> pStory;

    CNamedScene& Scene() { return pMap ? pMap->Scene() : *pNamed; }
    const CPowderPhysics& Physics() { return pStory ? *pStory->Scene().m_pPhysics : Scene().Physics(); }
    // False once the run has nothing more to show.
    bool Step()
    {
        if (!pStory)
        {
            Scene().Step();
            return true;
        }
        const bool bGoesOn = pStory->Step();
        PrintNotes();
        return bGoesOn;
    }
    void PrintNotes()
    {
        for (const std::string& note : pStory->TakeNotes())
            std::printf("%s\n", note.c_str());
    }
    std::vector<const CLineObject*> Lines()
    {
        std::vector<const CLineObject*> lines;
        if (pStory)
        {
            for (const CLineObject* pLine : pStory->Scene().m_LineObjects)
                lines.push_back(pLine);
            return lines;
        }
        for (int k = 0; k < Scene().GetLineCount(); ++k)
            lines.push_back(&Scene().Line(k));
        return lines;
    }
};

// A map with a file that did not load is refused whole: pictures of part of a map would mislead.
bool LoadMap(const TScenePngOptions& options, CMapWorld& map, std::string& error)
{
    const int nLines = map.LoadMap(options.mapPath.c_str(), options.texturesFolder.c_str());
    if (!map.Problems().empty())
    {
        error = "the map \"" + options.mapPath + "\" is damaged:";
        for (const std::string& problem : map.Problems())
            error += "\n  " + problem;
        return false;
    }
    if (nLines == 0)
    {
        error = "the map \"" + options.mapPath + "\" gave no lines";
        return false;
    }
    return true;
}

bool StartStory(const TScenePngOptions& options, TRun& run, std::string& error)
{
    const std::string mapPath = options.mapPath.empty() ? RE_SAMPLE_MAP_PATH : options.mapPath;
    run.pStory = MakeMapStory(options.sceneName, mapPath.c_str());
    if (!run.pStory->Problems().empty() || run.pStory->GetLineCount() == 0)
    {
        error = "the map \"" + mapPath + "\" did not load:";
        for (const std::string& problem : run.pStory->Problems())
            error += "\n  " + problem;
        return false;
    }
    run.PrintNotes();
    return true;
}

bool StartRun(const TScenePngOptions& options, TRun& run, std::string& error)
{
    if (IsMapStory(options.sceneName))
        return StartStory(options, run, error);
    if (!options.sceneName.empty())
    {
        run.pNamed = NamedScenes::Build(options.sceneName);
        if (!run.pNamed)
            error = "no scene is called \"" + options.sceneName + "\"";
        return run.pNamed != nullptr;
    }
    run.pMap = std::make_unique<CMapWorld>();
    if (!LoadMap(options, *run.pMap, error))
        return false;
    run.pMap->DropBodies(options.nBodies);
    return true;
}

std::string FramePath(const std::string& prefix, int nFrame)
{
    char szNumber[16];
    std::snprintf(szNumber, sizeof(szNumber), "%04d", nFrame);
    return prefix + szNumber + ".png";
}

} // namespace

std::string ScenePngUsage()
{
    std::string usage = kUsageText;
    usage += "Scenes:";
    for (std::string_view name : MapStoryNames())
        usage.append(" ").append(name);
    for (std::string_view name : NamedScenes::Names())
        usage.append(" ").append(name);
    return usage + "\n";
}

bool ParseScenePngOptions(const std::vector<std::string>& args, TScenePngOptions& options, std::string& error)
{
    for (std::size_t k = 0; k < args.size(); ++k)
    {
        const std::string& name = args[k];
        if (k + 1 >= args.size())
        {
            error = "\"" + name + "\" needs a value";
            return false;
        }
        const std::string& value = args[++k];
        bool bOk = true;
        if (name == "--scene")
            options.sceneName = value;
        else if (name == "--map")
            options.mapPath = value;
        else if (name == "--textures")
            options.texturesFolder = value;
        else if (name == "--out")
            options.outPrefix = value;
        else if (name == "--bodies")
            bOk = ParseCount(value, 0, 64, options.nBodies);
        else if (name == "--steps")
            bOk = ParseCount(value, 0, 100000000, options.nSteps);
        else if (name == "--every")
            bOk = ParseCount(value, 1, 100000000, options.nEvery);
        else if (name == "--width")
            bOk = ParseCount(value, 16, kMaxWidth, options.nWidth);
        else
        {
            error = "unknown option \"" + name + "\"";
            return false;
        }
        if (!bOk)
        {
            error = "bad value \"" + value + "\" for " + name;
            return false;
        }
    }
    return CheckChoice(options, error);
}

std::vector<std::string> WriteScenePictures(const TScenePngOptions& options, std::string& error)
{
    std::vector<std::string> written;
    TRun run;
    if (!StartRun(options, run, error))
        return written;
    const TLevelView view;
    const float fAspect = (view.fMaxY - view.fMinY) / (view.fMaxX - view.fMinX);
    const int nHeight = std::max(1, static_cast<int>(static_cast<float>(options.nWidth) * fAspect + 0.5f));
    CSceneRaster raster(options.nWidth, nHeight, view);
    for (int nStep = 0;; ++nStep)
    {
        if (nStep % options.nEvery == 0)
        {
            DrawScenePicture(raster, run.Physics(), run.Lines());
            const std::string path = FramePath(options.outPrefix, static_cast<int>(written.size()));
            if (!WritePngFile(path.c_str(), raster))
            {
                error = "cannot write \"" + path + "\"";
                written.clear();
                return written;
            }
            written.push_back(path);
        }
        if (nStep >= options.nSteps || !run.Step())
            break;
    }
    return written;
}
