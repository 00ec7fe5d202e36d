// The faces of the sample event's meshed Drobbles on OpenGL (llvmpipe under xvfb-run): the eyes and
// mouth are drawn into the bodies' height image, and the jelly on screen is drawn from that image, so
// the eyes' whites show on the body. With RE_TEST_SCREENSHOTS the frame is kept as "faces.png".
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/FaceClips.h"
#include "powder/Effects/FaceType.h"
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

    // The faces drawn straight into the cleared back buffer by the call given, read back.
    template <typename Draw> TSurfacePicture FacesAlone(Draw draw)
    {
        CWGraphicsDevice* pDevice = m_Session->Device().GetDeviceWrapper();
        pDevice->BeginScene();
        pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF204060u, 1.0f,
                       0);
        draw();
        pDevice->EndScene();
        TSurfacePicture picture;
        EXPECT_TRUE(ReadBackBuffer(m_Session->Device(), picture));
        return picture;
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

int DifferingPixels(const TSurfacePicture& a, const TSurfacePicture& b)
{
    if (a.rgba.size() != b.rgba.size())
        return -1;
    int nDiffering = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        nDiffering +=
            a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2];
    return nDiffering;
}

// Two faces side by side, each with props of its own and one prop picture they share, drawn in one
// call (eyes and mouths face by face, then the props of both, each picture in one draw), face by face,
// and with every prop drawn by itself as a clip-on: the same pixels each way.
TEST_F(FacePicture, FacesDrawnTogetherLookAsEachDrawnAloneWithPropsDrawnOneByOne)
{
    ASSERT_GE(m_Faced.size(), 2u) << "two meshed Drobbles wear faces";
    CJellyFace& a = *m_Faced[0]->m_pFace;
    CJellyFace& b = *m_Faced[1]->m_pFace;
    const auto putOn = [](CJellyFace& face, int nProp, float fSide)
    {
        const COrientedBoundingBox2D& box = face.GetFaceBox();
        const D3DXVECTOR2 vAt = box.m_vCenter + box.m_vAxisY * (box.m_fHeight * fSide);
        const D3DXVECTOR2 vAxis = box.m_vAxisX * (box.m_fWidth * 0.5f);
        face.AddProp(nProp, vAt.x, vAt.y, vAxis.x, vAxis.y);
    };
    putOn(a, 0, 0.3f);
    putOn(a, 1, -0.3f);
    putOn(b, 0, 0.3f);
    putOn(b, 2, -0.3f);
    ASSERT_GE(a.m_Props.GetSize(), 2);
    ASSERT_GE(b.m_Props.GetSize(), 2);
    // One face talks (a mouth picture), the other smiles (the smile clip).
    a.Say("hello", 2.0f);
    b.Smile();
    for (int i = 0; i < 5; ++i)
    {
        a.Update();
        b.Update();
    }
    CJellyFace* apFaces[2] = {&a, &b};
    const TSurfacePicture together = FacesAlone([&] { CJellyFace::RenderAll(apFaces, 2); });
    const TSurfacePicture oneByOne = FacesAlone(
        [&]
        {
            a.Render();
            b.Render();
        });
    // The props taken off both faces for a while, each face's kept to go back on.
    std::vector<TFacePropPlacement> worn[2];
    for (int f = 0; f < 2; ++f)
    {
        for (const TFacePropPlacement& prop : apFaces[f]->m_Props)
            worn[f].push_back(prop);
        apFaces[f]->m_Props.RemoveAll();
    }
    const TSurfacePicture bare = FacesAlone([&] { CJellyFace::RenderAll(apFaces, 2); });
    const TSurfacePicture propsAlone = FacesAlone(
        [&]
        {
            CJellyFace::RenderAll(apFaces, 2);
            CBaseEffect* pEffect = worn[0].front().pClipOn->GetEffect();
            ASSERT_NE(nullptr, pEffect);
            pEffect->SetTechnique(pEffect->GetTechnique(0));
            const D3DXVECTOR4 vScale(1.0f, 1.0f, 1.0f, 1.0f);
            pEffect->SetVector(pEffect->GetParameterByName("vClipScale"), &vScale);
            pEffect->SetFloat(pEffect->GetParameterByName("fAmount"), 1.0f);
            for (const std::vector<TFacePropPlacement>& props : worn)
            {
                for (const TFacePropPlacement& prop : props)
                    prop.pClipOn->Render();
            }
        });
    for (int f = 0; f < 2; ++f)
    {
        for (const TFacePropPlacement& prop : worn[f])
            apFaces[f]->m_Props.Add(prop);
    }
    EXPECT_EQ(0, DifferingPixels(together, oneByOne));
    EXPECT_EQ(0, DifferingPixels(together, propsAlone));
    EXPECT_GT(DifferingPixels(together, bare), 0) << "the props show";
}

// Two faces drawn in one call, sharing draws where their eyes and mouths show the same frames of the
// same clips, and with each eyes and mouth drawn by itself: the same pixels, whether the faces are at
// rest on the clips' first frames, one's eyes or mouth is at another frame of the clip, or one talks
// (a mouth picture beside the other's clip).
TEST_F(FacePicture, FacesAtDifferentFramesOfOneClipLookTheSameSharingDrawsOrDrawnOneByOne)
{
    ASSERT_GE(m_Faced.size(), 2u) << "two meshed Drobbles wear faces";
    CJellyFace& a = *m_Faced[0]->m_pFace;
    CJellyFace& b = *m_Faced[1]->m_pFace;
    CJellyFace* apFaces[2] = {&a, &b};
    const CFaceType* pType = CatalogueFaceType();
    ASSERT_NE(nullptr, pType);
    // A face that smiled as its body landed ends its smile first: frames update the mouths.
    constexpr int kSmileFrames = 300;
    for (int n = 0; n < kSmileFrames && (a.GetMouthState() != kMouthIdle || b.GetMouthState() != kMouthIdle);
         ++n)
    {
        m_Session->RunUpdates(1);
        m_Session->DrawFrame();
    }
    for (CJellyFace* pFace : apFaces)
    {
        ASSERT_NE(nullptr, pFace->GetEyesVideo());
        ASSERT_NE(nullptr, pFace->GetMouthVideo());
        ASSERT_EQ(kMouthIdle, pFace->GetMouthState());
        // Both mouths on the smile's first clip (one of them may have smiled while the bodies landed).
        InstanceClip(pFace->GetMouthVideo(), pType->m_pSmileIn);
    }
    const auto showAt = [](CVideoWrapper* pVideo, float fShare)
    {
        pVideo->SetTime(pVideo->GetDuration() * fShare);
        pVideo->Update(0);
    };
    struct TCase
    {
        const char* pszName;
        float fEyesOfB;
        float fMouthOfB;
        bool bATalks;
        int nDraws;
    };
    const TCase cases[] = {
        {"at rest", 0.0f, 0.0f, false, 1},
        {"eyes mid-blink", 0.9f, 0.0f, false, 2},
        {"mouth at another frame", 0.0f, 0.5f, false, 2},
        {"one talks", 0.0f, 0.0f, true, 1},
    };
    TSurfacePicture atRest;
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        for (CJellyFace* pFace : apFaces)
        {
            showAt(pFace->GetEyesVideo(), 0.0f);
            showAt(pFace->GetMouthVideo(), 0.0f);
        }
        showAt(b.GetEyesVideo(), c.fEyesOfB);
        showAt(b.GetMouthVideo(), c.fMouthOfB);
        if (c.bATalks)
        {
            a.Say("hello", 2.0f);
            a.Update();
            ASSERT_EQ(kMouthTalking, a.GetMouthState());
            ASSERT_EQ(nullptr, a.GetMouth()->GetVideo()) << "the talking mouth shows a picture";
        }
        EXPECT_EQ(c.fEyesOfB > 0.0f,
                  a.GetEyesVideo()->GetCurrentFrame() != b.GetEyesVideo()->GetCurrentFrame());
        EXPECT_EQ(c.fMouthOfB > 0.0f,
                  a.GetMouthVideo()->GetCurrentFrame() != b.GetMouthVideo()->GetCurrentFrame());
        int nShared = 0;
        int nAlone = 0;
        const TSurfacePicture shared = FacesAlone([&] { nShared = CJellyFace::RenderAll(apFaces, 2); });
        const TSurfacePicture alone =
            FacesAlone([&] { nAlone = CJellyFace::RenderAll(apFaces, 2, EFaceFeatureDraw::OneByOne); });
        EXPECT_EQ(0, DifferingPixels(shared, alone));
        if (atRest.rgba.empty())
            atRest = alone;
        else
            EXPECT_GT(DifferingPixels(alone, atRest), 0) << "the faces look otherwise than at rest";
        EXPECT_EQ(c.nDraws, nShared);
        EXPECT_EQ(4, nAlone);
    }
}

} // namespace
