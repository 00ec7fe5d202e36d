// The faces of the sample event's meshed Drobbles on OpenGL (llvmpipe under xvfb-run): the eyes and
// mouth are drawn into the bodies' height image, and the jelly on screen is drawn from that image, so
// the eyes' whites show on the body. With RE_TEST_SCREENSHOTS the frame is kept as "faces.png".
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/JellyClipOn.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Scene/GameScene.h"
#include "testkit/Screenshot.h"
#include "tools/levelshot/LevelShot.h"
#include "tools/levelshot/LevelShotFaces.h"
#include "tools/levelshot/LevelShotPicture.h"
#include "tools/levelshot/tests/SessionFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

// Long enough for the first round's Drobbles to land.
constexpr int kUpdates = 240;
constexpr int kTolerance = 24;

struct TScreenPoint
{
    int x = 0;
    int y = 0;
};

class FacePicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (xvfb-run -a -s \"-screen 0 1280x800x24\")";
        m_Folders = std::make_unique<TSessionFolders>();
        TLevelShotOptions options;
        m_Session = std::make_unique<CLevelShotSession>(options);
        ASSERT_TRUE(m_Session->IsReady());
        // The tool's faces go on as the bodies come in with the round, as the game's spawning fits them.
        for (int i = 0; i < kUpdates; ++i)
        {
            m_Session->RunUpdates(1);
            PutFacesOn(Scene());
        }
        // A frame updates the faces too: a face that no longer fits is given up there.
        m_Session->DrawFrame();
        // The game's faces (the meshed Drobbles'); the tool's faces on the small dropped Drobbles are a
        // few pixels across at this distance.
        for (CPowderGroup* pGroup : Scene().m_Groups)
        {
            const CJellyFace* pFace = pGroup->m_pFace;
            if (pFace && pFace->m_bShown && pFace->m_pEyes && pFace->m_fSize == kJellyFaceSize)
                m_Faced.push_back(pGroup);
        }
    }

    CGameScene& Scene() { return *m_Session->Scene(); }

    TScreenPoint OnScreen(const D3DXVECTOR2& vAt) const
    {
        D3DXVECTOR2 p;
        EXPECT_TRUE(LevelPointToPixel(*m_Session->Scene(), D3DXVECTOR3(vAt.x, vAt.y, 0.0f), p));
        return {static_cast<int>(p.x), static_cast<int>(p.y)};
    }

    // The frame as drawn, and the same frame with the faces taken off their bodies.
    void DrawWithAndWithoutFaces()
    {
        m_Session->DrawFrame();
        ASSERT_TRUE(ReadBackBuffer(m_Session->Device(), m_With));
        std::vector<CJellyFace*> faces;
        for (CPowderGroup* pGroup : m_Faced)
        {
            faces.push_back(pGroup->m_pFace);
            pGroup->m_pFace = nullptr;
        }
        m_Session->DrawFrame();
        for (std::size_t i = 0; i < m_Faced.size(); ++i)
            m_Faced[i]->m_pFace = faces[i];
        ASSERT_TRUE(ReadBackBuffer(m_Session->Device(), m_Without));
    }

    // The share of pixels in the square of half side nRadius around the point that differ.
    double ChangedAround(TScreenPoint at, int nRadius) const
    {
        int nChanged = 0, nAll = 0;
        for (int y = at.y - nRadius; y <= at.y + nRadius; ++y)
        {
            for (int x = at.x - nRadius; x <= at.x + nRadius; ++x)
            {
                if (x < 0 || y < 0 || x >= static_cast<int>(m_With.nWidth) ||
                    y >= static_cast<int>(m_With.nHeight))
                    continue;
                const std::size_t i = (static_cast<std::size_t>(y) * m_With.nWidth + x) * 4;
                bool bChanged = false;
                for (int c = 0; c < 3; ++c)
                    bChanged = bChanged || std::abs(m_With.rgba[i + c] - m_Without.rgba[i + c]) > kTolerance;
                nChanged += bChanged ? 1 : 0;
                ++nAll;
            }
        }
        return nAll ? static_cast<double>(nChanged) / nAll : 0.0;
    }

    void Keep(const char* pszName) const
    {
        std::vector<std::uint32_t> argb(static_cast<std::size_t>(m_With.nWidth) * m_With.nHeight);
        for (std::size_t i = 0; i < argb.size(); ++i)
        {
            const std::uint8_t* p = &m_With.rgba[i * 4];
            argb[i] = 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        }
        testkit::SaveScreenshot(pszName, m_With.nWidth, m_With.nHeight, argb);
    }

    std::unique_ptr<TSessionFolders> m_Folders;
    std::unique_ptr<CLevelShotSession> m_Session;
    std::vector<CPowderGroup*> m_Faced;
    TSurfacePicture m_With;
    TSurfacePicture m_Without;
};

TEST_F(FacePicture, TheEyesShowOnTheBodiesThatWearThemAndNowhereElse)
{
    ASSERT_FALSE(m_Faced.empty()) << "a meshed Drobble wears a face";
    DrawWithAndWithoutFaces();
    Keep("faces");
    for (const CPowderGroup* pGroup : m_Faced)
    {
        ASSERT_NE(nullptr, pGroup->m_pFace) << "the face stayed on through the frame";
        const CJellyClipOn& eyes = *pGroup->m_pFace->m_pEyes;
        const TScreenPoint centre = OnScreen(eyes.m_vCenter);
        // The eyes' square measured on screen: from its centre to a corner point of its edge.
        const TScreenPoint edge = OnScreen(eyes.m_vCenter + eyes.m_vAxisX * (eyes.m_fWidth * 0.5f));
        const int nHalf = std::max(2, static_cast<int>(std::hypot(edge.x - centre.x, edge.y - centre.y)));
        EXPECT_GT(ChangedAround(centre, nHalf / 2), 0.1) << "the eyes and mouth show on the body";
    }
    // Far from both bodies nothing changes.
    EXPECT_LT(ChangedAround({static_cast<int>(m_With.nWidth) / 2, static_cast<int>(m_With.nHeight) / 4}, 20),
              0.01);
}

} // namespace
