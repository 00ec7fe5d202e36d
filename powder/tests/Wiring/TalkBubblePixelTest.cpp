// The sensei's welcome in the flip training event, drawn by the booted game on OpenGL (llvmpipe) and
// read back: the frame with the bubble against the same frame without it. The bubble covers the box
// its layout gives (around the face's offset point: the text's height, its width and 20 units more
// on each side), inside the screen, with its warm text inside that box. RE_TEST_SCREENSHOTS keeps the
// pictures.

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Screen/BackBufferPicture.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Effects/ScreenRay.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialDraw.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "powder/tests/Wiring/BootedGameFixture.h"
#include "testkit/Screenshot.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace wiring_test
{
namespace
{

constexpr int kLongestWait = 1800;
// The welcome's fade: 8 a frame from nothing.
constexpr int kFadeFrames = 32;
// Pixels of slack around the laid-out box (edges drawn half covered, rounding of the projection).
constexpr float kSlack = 3.0f;
// The tip sticks out of one edge by its own size: 32 texels at a quarter, two units a texel.
constexpr float kTipUnits = 16.0f;

struct TPicture
{
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint32_t> argb;

    std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

struct TBox
{
    float x0, y0, x1, y1;

    bool Holds(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    TBox Grown(float f) const { return {x0 - f, y0 - f, x1 + f, y1 + f}; }
};

int Channel(std::uint32_t argb, int shift)
{
    return static_cast<int>((argb >> shift) & 0xFFu);
}

bool Differs(std::uint32_t a, std::uint32_t b)
{
    for (int shift : {0, 8, 16})
    {
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > 24)
            return true;
    }
    return false;
}

bool IsBright(std::uint32_t argb)
{
    return Channel(argb, 0) > 200 && Channel(argb, 8) > 200 && Channel(argb, 16) > 200;
}

// The bubble's text colour over its white body: red well above blue.
bool IsWarm(std::uint32_t argb)
{
    return Channel(argb, 16) > 180 && Channel(argb, 16) - Channel(argb, 0) > 60;
}

class TalkBubblePixels : public BootedGameTest
{
protected:
    TPicture Shoot(const char* pszName)
    {
        TPicture picture;
        CGraphicsDevice* pDevice = GetGraphicsDevice();
        EXPECT_NE(nullptr, pDevice);
        if (pDevice && ReadBackBufferPixels(*pDevice, picture.width, picture.height, picture.argb))
            testkit::SaveScreenshot(pszName, picture.width, picture.height, picture.argb);
        else
            ADD_FAILURE() << "the back buffer could not be read";
        return picture;
    }
    // The training's welcome, once it shows: started, then drawn until laid out and faded in (the
    // updates before it starts are not drawn, to keep the test short).
    CTipTalkBubble* WaitForWelcome(CGameScene& scene)
    {
        for (int nWaited = 0; nWaited < kLongestWait && !StartedWelcome(scene); ++nWaited)
            RunUpdates(1);
        for (int nFrame = 0; nFrame <= kFadeFrames + 2; ++nFrame)
        {
            RunUpdates(1);
            RenderFrame();
        }
        CTipTalkBubble* pWelcome = StartedWelcome(scene);
        const bool bShown = pWelcome && pWelcome->m_bPlaced && pWelcome->m_pBody && pWelcome->m_pTarget &&
                            pWelcome->m_pTarget->m_pFace;
        return bShown ? pWelcome : nullptr;
    }
    static CTipTalkBubble* StartedWelcome(const CGameScene& scene)
    {
        if (!scene.m_pCurrentRound)
            return nullptr;
        for (CTutorialElement* pElement : scene.m_pCurrentRound->m_TutorialElements)
        {
            auto* pTip = pElement->m_nKind == kTutorialTipTalkBubble ? static_cast<CTipTalkBubble*>(pElement)
                                                                     : nullptr;
            if (pTip && pTip->m_nAppearKind == kAppearAtRoundStart && pTip->m_bStarted)
                return pTip;
        }
        return nullptr;
    }
    // The body's box on the screen, by the level layout the bubble keeps.
    static TBox BodyOnScreen(const CGameScene& scene, const CTipTalkBubble& bubble, float fWidth,
                             float fHeight)
    {
        const D3DXVECTOR2 P = bubble.m_pTarget->m_pFace->m_vCenter + bubble.m_vFaceOffset;
        const D3DXVECTOR2 vSize = LevelSize(*bubble.m_pBody);
        TBox box{1e9f, 1e9f, -1e9f, -1e9f};
        for (const float sx : {-0.5f, 0.5f})
        {
            for (const float sy : {-0.5f, 0.5f})
            {
                D3DXVECTOR2 pixel;
                EXPECT_TRUE(ProjectToScreen(scene.m_matViewProj,
                                            D3DXVECTOR3(P.x + sx * vSize.x, P.y + sy * vSize.y, 0.0f), fWidth,
                                            fHeight, pixel));
                box = {std::min(box.x0, pixel.x), std::min(box.y0, pixel.y), std::max(box.x1, pixel.x),
                       std::max(box.y1, pixel.y)};
            }
        }
        return box;
    }

    testkit::ScopedEnvironment m_OpenGL{"RE_D3D9_BACKEND", "gl"};
};

TEST_F(TalkBubblePixels, TheWelcomeCoversItsLaidOutBoxInsideTheScreenWithItsTextInside)
{
    CGameScene& scene = LoadEventWithOverlays(1, 1, 3);
    CTipTalkBubble* pWelcome = WaitForWelcome(scene);
    ASSERT_NE(nullptr, pWelcome) << "the sensei never welcomed the player";
    ASSERT_EQ(255u, pWelcome->m_Color.m_dwColor >> 24);

    // The same frame twice: without the bubble in the scene's shown list, then with it.
    DynArray<CTutorialElement*>& shown = scene.m_TutorialElements;
    const int nIndex = shown.Find(pWelcome);
    ASSERT_GE(nIndex, 0);
    shown.RemoveAt(nIndex);
    RenderFrame();
    const TPicture without = Shoot("talk-bubble-without");
    shown.InsertAt(nIndex, pWelcome);
    RenderFrame();
    const TPicture with = Shoot("talk-bubble-with");
    ASSERT_EQ(without.argb.size(), with.argb.size());
    ASSERT_FALSE(with.argb.empty());

    const D3DVIEWPORT9& viewport = GetGraphicsDevice()->GetViewport();
    const float fWidth = static_cast<float>(viewport.Width);
    const float fHeight = static_cast<float>(viewport.Height);
    const TBox body = BodyOnScreen(scene, *pWelcome, fWidth, fHeight);
    SCOPED_TRACE(testing::Message() << "body laid out from (" << body.x0 << ", " << body.y0 << ") to ("
                                    << body.x1 << ", " << body.y1 << ") on " << fWidth << " x " << fHeight);
    EXPECT_GE(body.x0, 0.0f);
    EXPECT_GE(body.y0, 0.0f);
    EXPECT_LE(body.x1, fWidth);
    EXPECT_LE(body.y1, fHeight);

    // What the bubble changed: its body, its tip just outside one edge, its text inside.
    const float fTipPixels = kTipUnits * (body.x1 - body.x0) / LevelSize(*pWelcome->m_pBody).x;
    const TBox outer = body.Grown(fTipPixels + kSlack);
    const TBox inner = body.Grown(-kSlack);
    int nChangedOutside = 0;
    int nInner = 0;
    int nInnerCovered = 0;
    int nWarmInside = 0;
    int nWarmOutside = 0;
    for (int y = 0; y < static_cast<int>(std::min<unsigned>(with.height, viewport.Height)); ++y)
    {
        for (int x = 0; x < static_cast<int>(std::min<unsigned>(with.width, viewport.Width)); ++x)
        {
            const float fx = static_cast<float>(x) + 0.5f;
            const float fy = static_cast<float>(y) + 0.5f;
            const bool bChanged = Differs(with.At(x, y), without.At(x, y));
            const bool bWarm = bChanged && IsWarm(with.At(x, y));
            if (inner.Holds(fx, fy))
            {
                ++nInner;
                nInnerCovered += IsBright(with.At(x, y)) || IsWarm(with.At(x, y)) ? 1 : 0;
                nWarmInside += bWarm ? 1 : 0;
            }
            else if (!outer.Holds(fx, fy))
            {
                nChangedOutside += bChanged ? 1 : 0;
                nWarmOutside += bWarm ? 1 : 0;
            }
        }
    }
    ASSERT_GT(nInner, 0);
    EXPECT_GT(nInnerCovered, nInner * 9 / 10) << "the white body, or its text, covers its box";
    EXPECT_EQ(0, nChangedOutside) << "nothing of the bubble outside its box and tip";
    EXPECT_GT(nWarmInside, 50) << "the typed text shows inside the body";
    EXPECT_EQ(0, nWarmOutside);
}

} // namespace
} // namespace wiring_test
