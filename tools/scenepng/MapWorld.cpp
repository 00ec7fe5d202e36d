#include "tools/scenepng/MapWorld.h"

#include "powder/Lines/MapLines.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/scenes/NamedScenes.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace
{

// Bodies start this far below the top of the level picture, spread over its inner width.
constexpr float kDropBelowTop = 160.0f;
constexpr float kDropMargin = 240.0f;

} // namespace

CMapWorld::CMapWorld() : m_pScene(std::make_unique<CNamedScene>()) {}

int CMapWorld::LoadMap(const char* pszMapPath, const char* pszTexturesFolder)
{
    TLineLoadContext context;
    context.m_MapFolder = MapFolderOf(pszMapPath);
    context.m_TexturesFolder = pszTexturesFolder != nullptr ? pszTexturesFolder : "";
    context.m_Layer = m_pScene->Layer();
    context.m_ShowError = [](const char* pszText) { std::fprintf(stderr, "%s\n", pszText); };
    context.m_ReportProblem = [this](const std::string& problem) { m_Problems.push_back(problem); };
    std::vector<std::unique_ptr<CLineObject>> lines;
    const int nLoaded = LoadMapLines(pszMapPath, context, lines);
    for (auto& pLine : lines)
        m_pScene->AdoptLine(std::move(pLine));
    return nLoaded;
}

void CMapWorld::DropBodies(int nCount)
{
    const TLayerFrame& layer = m_pScene->Layer();
    const float fLeft = layer.vCentre.x - layer.vHalfSize.x + kDropMargin;
    const float fWidth = 2.0f * (layer.vHalfSize.x - kDropMargin);
    const float fTop = layer.vCentre.y + layer.vHalfSize.y - kDropBelowTop;
    for (int k = 0; k < nCount; ++k)
    {
        const float x = fLeft + fWidth * (static_cast<float>(k) + 0.5f) / static_cast<float>(nCount);
        NamedScenes::AddRingBody(*m_pScene, D3DXVECTOR2(x, fTop), D3DXVECTOR2());
    }
}
