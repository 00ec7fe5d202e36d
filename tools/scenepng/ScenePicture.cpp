#include "tools/scenepng/ScenePicture.h"

#include "powder/Physics/LineObject.h"
#include "powder/Physics/PowderPhysics.h"
#include "tools/scenepng/SceneRaster.h"

namespace
{

constexpr float kFrontTickLength = 6.0f;

std::uint32_t LineColor(const CLineObject& line)
{
    if (line.m_bSpiky)
        return ScenePictureColors::kSpikyLine;
    if (!line.m_bSticky && line.m_fSFriction == 0.0f)
        return ScenePictureColors::kSlideLine;
    return ScenePictureColors::kLine;
}

void DrawLine(CSceneRaster& raster, const CLineObject& line)
{
    const std::uint32_t dwColor = LineColor(line);
    for (std::uint32_t i = 0; i < line.m_dwNumLines; ++i)
    {
        const D3DXVECTOR2& a = line.GetSegmentStart(i);
        const D3DXVECTOR2& b = line.GetSegmentEnd(i);
        const D3DXVECTOR2& d = line.GetDirection(i);
        const D3DXVECTOR2 middle = (a + b) * 0.5f;
        raster.DrawLine(middle, middle + D3DXVECTOR2(d.y, -d.x) * kFrontTickLength,
                        ScenePictureColors::kFrontTick);
    }
    for (std::uint32_t i = 0; i < line.m_dwNumLines; ++i)
        raster.DrawLine(line.GetSegmentStart(i), line.GetSegmentEnd(i), dwColor);
}

} // namespace

void DrawScenePicture(CSceneRaster& raster, const CPowderPhysics& physics,
                      const std::vector<const CLineObject*>& lines)
{
    raster.Clear(ScenePictureColors::kBackground);
    for (const CLineObject* pLine : lines)
    {
        if (pLine)
            DrawLine(raster, *pLine);
    }
    for (const CBallSpring* pSpring : physics.m_Springs)
        raster.DrawLine(pSpring->m_pBall0->m_vPos, pSpring->m_pBall1->m_vPos, ScenePictureColors::kSpring);
    for (const CBasicBall* pBall : physics.m_Balls)
        raster.FillDisc(pBall->m_vPos, pBall->m_fRadius, ScenePictureColors::kBall);
}
