// The temporary sprites and the billboard popup on OpenGL (llvmpipe under xvfb-run), read back from
// the screen over the sample event's level: a round clip, round-target icons and a stunt icon in its
// flight show where they are placed, and an open popup's small black sprite sits where it was placed,
// also after the game manager has paused and resumed the devices; each against the same frame drawn
// without the sprites. With RE_TEST_SCREENSHOTS the frames are kept as "sprites.png" and
// "popup.png".
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "powder/App/GameManager.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Round/RoundTargetSprites.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/StuntSprites.h"
#include "testkit/Screenshot.h"
#include "tools/levelshot/LevelShot.h"
#include "tools/levelshot/LevelShotPicture.h"
#include "tools/levelshot/tests/SessionFolders.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

constexpr int kTolerance = 8;
constexpr int kProbeRadius = 6;
// The popup's black picture is 4 texels across: a few pixels on screen.
constexpr int kPopupProbeRadius = 1;

class OverlaysPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (xvfb-run -a -s \"-screen 0 1280x800x24\")";
        m_Folders = std::make_unique<TSessionFolders>();
        TLevelShotOptions options;
        options.nDrobbles = 0;
        m_Session = std::make_unique<CLevelShotSession>(options);
        ASSERT_TRUE(m_Session->IsReady());
        m_Session->RunUpdates(10);
        // A shot leaves the sprites out; these tests put the list back.
        Scene().m_pSprites = new CTempSpriteList();
        CGameManager& manager = *gGlobalGameManager;
        // The session's manager reads only the event's folders; the sprites' pictures come from these.
        manager.m_strTexturesFolder = "Data/Textures/";
        manager.m_strGUIFolder = "Data/GUI/";
        manager.LoadTexture(String("Black.DDS"), &manager.m_apSharedTextures[kSharedBlackTexture], 0);
        ASSERT_NE(nullptr, manager.m_apSharedTextures[kSharedBlackTexture]);
        CreateBillboardManager();
    }
    void TearDown() override
    {
        DestroyBillboardManager();
        // The sprites go first, then what they showed, then the device they were drawn on.
        if (m_Session && m_Session->Scene())
        {
            delete Scene().m_pSprites;
            Scene().m_pSprites = nullptr;
        }
        delete m_pPlayer;
        delete m_pClip;
        for (CTextureHandle*& pIcon : m_apIcons)
            ReleaseTextureHandle(&pIcon);
        m_Session.reset();
    }

    CGameScene& Scene() { return *m_Session->Scene(); }

    CTextureHandle* Icon(int i, const char* pszName)
    {
        gGlobalGameManager->LoadGUITexture(String(pszName), &m_apIcons[i], 0);
        return m_apIcons[i];
    }

    // The frame with the sprites, and without them.
    void DrawWithAndWithout()
    {
        m_Session->DrawFrame();
        ASSERT_TRUE(ReadBackBuffer(m_Session->Device(), m_With));
        CTempSpriteList* pList = Scene().m_pSprites;
        Scene().m_pSprites = nullptr;
        m_Session->DrawFrame();
        Scene().m_pSprites = pList;
        ASSERT_TRUE(ReadBackBuffer(m_Session->Device(), m_Without));
        ASSERT_EQ(m_With.rgba.size(), m_Without.rgba.size());
    }

    // The share of pixels around the level point that differ between the two frames, and the mean
    // brightness change there.
    double ChangedAround(const D3DXVECTOR3& vAt, double* pBrightening = nullptr, int nRadius = kProbeRadius)
    {
        D3DXVECTOR2 p;
        // Sprites lie on the level's plane; their depth only orders them.
        EXPECT_TRUE(LevelPointToPixel(Scene(), D3DXVECTOR3(vAt.x, vAt.y, 0.0f), p));
        int nChanged = 0, nAll = 0;
        long long nRise = 0;
        for (int y = static_cast<int>(p.y) - nRadius; y <= static_cast<int>(p.y) + nRadius; ++y)
        {
            for (int x = static_cast<int>(p.x) - nRadius; x <= static_cast<int>(p.x) + nRadius; ++x)
            {
                if (x < 0 || y < 0 || x >= static_cast<int>(m_With.nWidth) ||
                    y >= static_cast<int>(m_With.nHeight))
                    continue;
                const std::size_t i = (static_cast<std::size_t>(y) * m_With.nWidth + x) * 4;
                bool bChanged = false;
                for (int c = 0; c < 3; ++c)
                {
                    const int d = m_With.rgba[i + c] - m_Without.rgba[i + c];
                    bChanged = bChanged || std::abs(d) > kTolerance;
                    nRise += d;
                }
                nChanged += bChanged ? 1 : 0;
                ++nAll;
            }
        }
        if (pBrightening)
            *pBrightening = nAll ? static_cast<double>(nRise) / (3.0 * nAll) : 0.0;
        return nAll ? static_cast<double>(nChanged) / nAll : 0.0;
    }

    void Keep(const std::string& name)
    {
        std::vector<std::uint32_t> argb(static_cast<std::size_t>(m_With.nWidth) * m_With.nHeight);
        for (std::size_t i = 0; i < argb.size(); ++i)
        {
            const std::uint8_t* p = &m_With.rgba[i * 4];
            argb[i] = 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        }
        testkit::SaveScreenshot(name, m_With.nWidth, m_With.nHeight, argb);
    }

    D3DXVECTOR3 LevelPoint(float fx, float fy, float fDepth)
    {
        return D3DXVECTOR3(Scene().m_fLeft + (Scene().m_fRight - Scene().m_fLeft) * fx,
                           Scene().m_fBottom + (Scene().m_fTop - Scene().m_fBottom) * fy, fDepth);
    }

    std::unique_ptr<TSessionFolders> m_Folders;
    std::unique_ptr<CLevelShotSession> m_Session;
    CTextureHandle* m_apIcons[3] = {};
    CVideoWrapper* m_pClip = nullptr;
    CVideoWrapper* m_pPlayer = nullptr;
    TSurfacePicture m_With;
    TSurfacePicture m_Without;
};

TEST_F(OverlaysPicture, ARoundClipTargetIconsAndAFlyingStuntIconShowWhereTheyArePlaced)
{
    // The round clip: an announcement clip on a kind-1 sprite, as a round start shows it.
    ASSERT_EQ(1, gGlobalGameManager->LoadGUIVideo(String("Combos/Big_en.zvd"), &m_pClip, 1, 0, 0));
    const D3DXVECTOR3 vClip = LevelPoint(0.5f, 0.75f, 60.0f);
    // The loaded clip is the source; a player on it is what sprites show, as the game's title players.
    m_pPlayer = CreateVideoInstance(m_pClip);
    ASSERT_NE(nullptr, m_pPlayer);
    auto* pClip = new CTempSprite(m_pPlayer, vClip, 3.0f, 0.6f, 0.0001f, 0.0f);
    pClip->SetKind(kSpriteKindAnnouncement);
    m_pPlayer->Play();

    // Two round-target icons through the game's target pictures.
    IRoundTargetSprites* pTargets = GetRoundTargetSprites();
    ASSERT_NE(nullptr, pTargets);
    const D3DXVECTOR3 avTargets[2] = {LevelPoint(0.25f, 0.4f, 10.0f), LevelPoint(0.75f, 0.4f, 10.0f)};
    const char* apszIcons[2] = {"StuntIcons/Floating_Slide.dds", "StuntIcons/Floating_Split.dds"};
    for (int i = 0; i < 2; ++i)
    {
        TTargetSprite target;
        target.vPos = avTargets[i];
        target.fSize = 1.0f;
        target.nKind = kSpriteKindRoundTarget;
        target.pTexture = Icon(i, apszIcons[i]);
        ASSERT_NE(nullptr, target.pTexture);
        ASSERT_NE(nullptr, pTargets->CreateSprite(target));
    }

    // A stunt icon as a stunt makes it, a moment into its flight to the HUD's fallback point.
    IStuntSprites* pStunts = GetStuntSprites();
    ASSERT_NE(nullptr, pStunts);
    TStuntSprite stunt;
    stunt.pTexture = Icon(2, "StuntIcons/Floating_Sniper.dds");
    stunt.vPos = LevelPoint(0.5f, 0.3f, 20.0f);
    stunt.fLife = 3.0f;
    stunt.fSize = 0.325f * 3.0f;
    stunt.fFade = 1.0f;
    stunt.nKind = kSpriteKindStuntIcon;
    CTempSprite* pIcon = pStunts->CreateSprite(stunt);
    ASSERT_NE(nullptr, pIcon);
    // Already in its flight: no flight sound, whose random pitch would change the free generator's
    // sequence for the tests after this one.
    pIcon->m_fLife = 0.9f;
    for (int i = 0; i < 20; ++i)
        Scene().m_pSprites->Update();
    ASSERT_LT(pIcon->m_fLife, pIcon->m_fFadeTime) << "in flight";

    DrawWithAndWithout();
    Keep("sprites");
    EXPECT_GT(ChangedAround(vClip), 0.5) << "round clip";
    for (const D3DXVECTOR3& vTarget : avTargets)
        EXPECT_GT(ChangedAround(vTarget), 0.5) << "target icon";
    EXPECT_GT(ChangedAround(pIcon->m_vPosition), 0.5) << "flying stunt icon";
    EXPECT_LT(ChangedAround(LevelPoint(0.05f, 0.95f, 0.0f)), 0.05) << "a corner away from every sprite";
}

TEST_F(OverlaysPicture, AnOpenPopupsSmallBlackSpriteSitsWhereItWasPlaced)
{
    CBillboardManager* pManager = GetBillboardManager();
    const D3DXVECTOR3 vBody = LevelPoint(0.3f, 0.5f, 0.0f);
    ASSERT_EQ(1, pManager->ShowBillboard(12, D3DXVECTOR2(vBody.x, vBody.y)));
    CTempSprite* pPopup = GetActiveBillboardSprite();
    ASSERT_NE(nullptr, pPopup);
    Scene().m_pSprites->Update();
    DrawWithAndWithout();
    Keep("popup");
    double fBrightening = 0.0;
    // A couple of pixels across: some of the 3 x 3 around its centre are covered.
    EXPECT_GT(ChangedAround(pPopup->m_vPosition, &fBrightening, kPopupProbeRadius), 0.25);
    EXPECT_LT(fBrightening, -5.0) << "the popup is black";
    EXPECT_LT(ChangedAround(LevelPoint(0.9f, 0.9f, 0.0f)), 0.05) << "nothing else changed";
}

TEST_F(OverlaysPicture, AnOpenPopupIsDrawnAgainAfterTheDevicesArePausedAndResumed)
{
    CBillboardManager* pBillboards = GetBillboardManager();
    const D3DXVECTOR3 vBody = LevelPoint(0.3f, 0.5f, 0.0f);
    ASSERT_EQ(1, pBillboards->ShowBillboard(12, D3DXVECTOR2(vBody.x, vBody.y)));
    CTempSprite* pPopup = GetActiveBillboardSprite();
    ASSERT_NE(nullptr, pPopup);
    Scene().m_pSprites->Update();

    // The game manager pauses and resumes the scene it plays: the session's, lent to it for the reset.
    CGameManager& manager = *gGlobalGameManager;
    struct TLentScene
    {
        CGameManager& manager;
        ~TLentScene() { manager.m_pScene = nullptr; }
    } lent{manager};
    manager.m_pScene = &Scene();
    manager.m_bDevicesActive = 1;
    manager.PauseDevices();
    D3D9TestLoseDevice(m_Session->Device().GetDeviceWrapper()->GetD3DDevice(), TRUE);
    ASSERT_EQ(1, manager.ResumeDevices());
    ASSERT_EQ(pPopup, GetActiveBillboardSprite()) << "the popup stays open across the reset";

    Scene().m_pSprites->Update();
    DrawWithAndWithout();
    EXPECT_GT(ChangedAround(pPopup->m_vPosition, nullptr, kPopupProbeRadius), 0.25);
    EXPECT_LT(ChangedAround(LevelPoint(0.9f, 0.9f, 0.0f)), 0.05) << "nothing else changed";
}

} // namespace
