// Dressing a Drobble's face in the round editor: Shift with the left button gives a faceless Drobble a
// face, P puts on prop 0, and with Shift held the wheel scales, a left drag moves or turns, the right
// button takes off and the middle button changes the prop (or, through its mouth, the face) nearest
// the mouse; the saved round keeps the props as they were left.

#include "coreengine/Graphics/GraphicsResource.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "editors/EditorQuestions.h"
#include "editors/tests/EditorFixture.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageBoxScript.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/FaceType.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundSaveQuestion.h"
#include "powder/Scene/GameScene.h"
#include "tools/editscript/EditScriptRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace editors_test
{
namespace
{

constexpr float kPi = 3.14159265f;

float LengthOf(const D3DXVECTOR2& v)
{
    return std::hypot(v.x, v.y);
}

D3DXVECTOR2 Turned(const D3DXVECTOR2& v, float fAngle)
{
    return {v.x * std::cos(fAngle) - v.y * std::sin(fAngle), v.x * std::sin(fAngle) + v.y * std::cos(fAngle)};
}

// A picture of a known size without a graphics device: a prop's box takes its aspect from it.
class CSizedPicture final : public CWGraphicsTexture
{
public:
    CSizedPicture(UINT nWidth, UINT nHeight) : m_nWidth(nWidth), m_nHeight(nHeight) {}
    HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC* pDesc) override
    {
        pDesc->Width = m_nWidth;
        pDesc->Height = m_nHeight;
        return D3D_OK;
    }

private:
    UINT m_nWidth;
    UINT m_nHeight;
};

// The sample Freestyle event, its faces of a type that offers a hat (twice as wide as high), a
// withdrawn entry and glasses.
class EditorFaceType : public EditorTest
{
protected:
    EditorFaceType() : EditorTest("W01_Sample/S01_Basics/E01_Freestyle") {}

    void SetUp() override
    {
        EditorTest::SetUp();
        m_Hat.m_pTexture = &m_HatHandle;
        m_Glasses.m_pTexture = &m_GlassesHandle;
        auto* pType = new CFaceType();
        pType->m_Props.Add(&m_Hat);
        pType->m_Props.Add(nullptr);
        pType->m_Props.Add(&m_Glasses);
        ASSERT_TRUE(m_pLevel->Manager().m_FaceTypes.IsEmpty());
        m_pLevel->Manager().m_FaceTypes.Add(pType);
        // The round again, its faces now of that type. Its start would play the how-to clip the first
        // round offers a new player (the editor leaves a playing clip's bodies unsaved): the author edits
        // the round itself.
        Scene().m_bPlaybackRequest = 0;
        MakeCurrent(0);
        ASSERT_FALSE(Scene().IsClipPlayback());
    }

    // The props saved in the editors' copy of the first round.
    std::vector<PropLoadInfo> SavedProps()
    {
        std::vector<PropLoadInfo> props;
        CGameRound* pRead = nullptr;
        EXPECT_EQ(1, LoadRoundFile(String(OverlayFile("Round1.XML").string().c_str()), &pRead));
        std::unique_ptr<CGameRound> read(pRead);
        if (read)
            for (const GroupLoadInfo& group : read->m_Groups)
                for (const PropLoadInfo& prop : group.m_Props)
                    props.push_back(prop);
        return props;
    }

    CSizedPicture m_HatPicture{64, 32};
    CSizedPicture m_GlassesPicture{64, 64};
    CTextureHandle m_HatHandle{"Hat", &m_HatPicture, CTextureHandle::kLoadNever};
    CTextureHandle m_GlassesHandle{"Glasses", &m_GlassesPicture, CTextureHandle::kLoadNever};
    CFaceProp m_Hat;
    CFaceProp m_Glasses;
};

// The big Drobble of the round (80 units across), wearing a face, the mouse at its middle.
class EditorFaces : public EditorFaceType
{
protected:
    void SetUp() override
    {
        EditorFaceType::SetUp();
        for (CPowderGroup* pGroup : Scene().m_Groups)
            if (pGroup->m_nJellyType == JELLY_DROBBLE &&
                (!m_pDrobble || pGroup->m_Balls.GetSize() > m_pDrobble->m_Balls.GetSize()))
                m_pDrobble = pGroup;
        ASSERT_NE(nullptr, m_pDrobble) << "the sample round has Drobbles";
        m_vCentre = m_pDrobble->m_Powders[0]->m_vCenter;
        if (!m_pDrobble->m_pFace)
            Step({m_vCentre, {VK_SHIFT}, true});
        MoveTo(m_vCentre);
        ASSERT_NE(nullptr, m_pDrobble->m_pFace) << "a Drobble 80 units across has room for a face";
    }

    CJellyFace& Face() { return *m_pDrobble->m_pFace; }
    // The worn prop's clip-on; there is exactly one.
    CJellyClipOn& Prop()
    {
        EXPECT_EQ(1, Face().m_Props.GetSize());
        return *Face().m_Props[0].pClipOn;
    }
    // One update with Shift held: the mouse at the point, the buttons and wheel as given.
    void Shifted(const D3DXVECTOR2& vMouse, bool bLeft = false, bool bRight = false, bool bMiddle = false,
                 int nWheel = 0)
    {
        Step({vMouse, {VK_SHIFT}, bLeft, bRight, bMiddle, nWheel});
    }
    // Prop 0 put on by P at the body's centre, farther from the mouth than from the mouse.
    void PutOnHat()
    {
        Chord({'P'}, m_vCentre);
        ASSERT_EQ(1, Face().m_Props.GetSize());
        ASSERT_EQ(&m_Hat, Face().m_Props[0].pKind);
    }
    // The point at the distance from the prop's centre on the side away from the face's mouth.
    D3DXVECTOR2 AwayFromTheMouth(float fDistance)
    {
        const D3DXVECTOR2 d = Prop().m_vCenter - Face().GetMouth()->m_vCenter;
        return Prop().m_vCenter + d * (fDistance / LengthOf(d));
    }

    CPowderGroup* m_pDrobble = nullptr;
    D3DXVECTOR2 m_vCentre{0.0f, 0.0f};
};

TEST_F(EditorFaces, ShiftWithTheLeftButtonGivesAFacelessDrobbleAFaceAndNeverGrabs)
{
    m_pLevel->Manager().FreeFace(m_pDrobble->m_pFace);
    m_pDrobble->m_pFace = nullptr;
    Shifted(m_vCentre);
    EXPECT_EQ(nullptr, m_pDrobble->m_pFace) << "only while the left button is held";
    Shifted(m_vCentre, true);
    ASSERT_NE(nullptr, m_pDrobble->m_pFace);
    EXPECT_EQ(m_pDrobble, m_pDrobble->m_pFace->GetGroup());
    EXPECT_EQ(nullptr, m_Editor.m_pGrabbedPowder);
    Shifted(m_vCentre + D3DXVECTOR2(5.0f, 0.0f), true);
    EXPECT_EQ(nullptr, m_Editor.m_pGrabbedPowder) << "Shift never pulls a body";
}

TEST_F(EditorFaces, TheWheelScalesThePropAndTheLeftDragMovesItNearItsCentreAndTurnsItFartherOut)
{
    PutOnHat();
    EXPECT_NEAR(50.0f, Prop().m_fWidth, 1e-3f);
    EXPECT_NEAR(25.0f, Prop().m_fHeight, 1e-3f) << "the hat's picture is twice as wide as high";

    Shifted(Prop().m_vCenter, false, false, false, 2);
    EXPECT_NEAR(55.0f, Prop().m_fWidth, 1e-3f) << "two notches: 10 % larger";
    EXPECT_NEAR(27.5f, Prop().m_fHeight, 1e-3f);
    EXPECT_NEAR(55.0f, Face().m_Props[0].fSize, 1e-3f) << "what a capture writes follows at once";

    // Pressed within 30 units of its centre, the drag moves the prop with the mouse.
    const D3DXVECTOR2 vStart = Prop().m_vCenter;
    const D3DXVECTOR2 vPress = vStart + D3DXVECTOR2(2.0f, 1.0f);
    Shifted(vPress, true);
    EXPECT_EQ(1, m_Editor.m_bPropMove);
    const D3DXVECTOR2 vMove(6.0f, -4.0f);
    Shifted(vPress + vMove * 0.5f, true);
    Shifted(vPress + vMove, true);
    Shifted(vPress + vMove);
    EXPECT_EQ(nullptr, m_Editor.m_pEditedClipOn) << "released: the drag is over";
    EXPECT_NEAR(vStart.x + vMove.x, Prop().m_vCenter.x, 1e-2f);
    EXPECT_NEAR(vStart.y + vMove.y, Prop().m_vCenter.y, 1e-2f);

    // Pressed farther out, the drag turns it about its centre as the mouse goes round.
    const D3DXVECTOR2 vAxis = Prop().m_vAxisX;
    const D3DXVECTOR2 vCentre = Prop().m_vCenter;
    const D3DXVECTOR2 vArm = AwayFromTheMouth(34.0f) - vCentre;
    Shifted(vCentre + vArm, true);
    EXPECT_EQ(1, m_Editor.m_bPropRotate);
    for (int i = 1; i <= 3; ++i)
        Shifted(vCentre + Turned(vArm, kPi / 6.0f * static_cast<float>(i)), true);
    Shifted(vCentre + Turned(vArm, kPi / 2.0f));
    const D3DXVECTOR2 vExpected = Turned(vAxis, kPi / 2.0f);
    EXPECT_NEAR(vExpected.x, Prop().m_vAxisX.x, 2e-2f);
    EXPECT_NEAR(vExpected.y, Prop().m_vAxisX.y, 2e-2f);
    EXPECT_NEAR(vCentre.x, Prop().m_vCenter.x, 0.5f) << "turning does not move it";
    EXPECT_NEAR(55.0f, Prop().m_fWidth, 1e-3f) << "nor change its size";
}

// How many clip-ons the pool can still hand out.
int FreeClipOns()
{
    std::vector<CJellyClipOn*> taken;
    while (CJellyClipOn* pClipOn = AllocClipOn())
        taken.push_back(pClipOn);
    for (CJellyClipOn* pClipOn : taken)
        FreeClipOn(pClipOn);
    return static_cast<int>(taken.size());
}

TEST_F(EditorFaces, TheRightButtonTakesThePropOffAndTheMiddleButtonChangesItsKindRoundToPropZero)
{
    const int nFree = FreeClipOns();
    PutOnHat();
    const int nGroups = Scene().m_Groups.GetSize();
    Shifted(Prop().m_vCenter, false, true);
    EXPECT_EQ(0, Face().m_Props.GetSize());
    EXPECT_EQ(nGroups, Scene().m_Groups.GetSize()) << "with Shift the right button deletes no body";

    PutOnHat();
    // The withdrawn entry is passed over: hat, glasses, hat.
    const CFaceProp* const expected[] = {&m_Glasses, &m_Hat};
    for (const CFaceProp* pKind : expected)
    {
        Shifted(Prop().m_vCenter, false, false, true);
        MoveTo(Prop().m_vCenter);
        ASSERT_EQ(1, Face().m_Props.GetSize());
        EXPECT_EQ(pKind, Face().m_Props[0].pKind);
        EXPECT_NEAR(50.0f, Prop().m_fWidth, 1e-3f) << "the new prop has the new size";
    }
    EXPECT_EQ(nFree - 1, FreeClipOns()) << "a prop taken off gives its clip-on back";
}

TEST_F(EditorFaces, OverItsMouthTheWheelScalesAndTheDragMovesTheWholeFace)
{
    ASSERT_EQ(0, Face().m_Props.GetSize());
    const float fSize = Face().m_fSize;
    const D3DXVECTOR2 vMouth = Face().GetMouth()->m_vCenter;
    Shifted(vMouth, false, false, false, -2);
    ASSERT_NE(nullptr, m_pDrobble->m_pFace) << "a smaller face still has room";
    EXPECT_NEAR(fSize * 0.9f, Face().m_fSize, 1e-2f);

    const D3DXVECTOR2 vFace = Face().m_vCenter;
    const D3DXVECTOR2 vMove(3.0f, 2.0f);
    Shifted(Face().GetMouth()->m_vCenter, true);
    Shifted(Face().GetMouth()->m_vCenter + vMove, true);
    Shifted(Face().GetMouth()->m_vCenter);
    ASSERT_NE(nullptr, m_pDrobble->m_pFace);
    EXPECT_NEAR(vFace.x + vMove.x, Face().m_vCenter.x, 1e-2f);
    EXPECT_NEAR(vFace.y + vMove.y, Face().m_vCenter.y, 1e-2f);
}

TEST_F(EditorFaces, ASavedRoundKeepsTheEditedPropsAndReadsBackWithThem)
{
    CEditorRoundSaveAsker asker;
    SetRoundSaveQuestion(&asker);
    MessageBoxScript script;
    PutOnHat();
    Shifted(Prop().m_vCenter, false, false, false, 3);
    const D3DXVECTOR2 vArm = AwayFromTheMouth(34.0f) - Prop().m_vCenter;
    const D3DXVECTOR2 vCentre = Prop().m_vCenter;
    Shifted(vCentre + vArm, true);
    Shifted(vCentre + Turned(vArm, 0.4f), true);
    Shifted(vCentre + Turned(vArm, 0.4f));
    const TFacePropPlacement worn = Face().m_Props[0];

    // Props are no part of the round's CRC: the save asks nothing.
    script.Answer(IDYES);
    Chord({VK_CONTROL, 'S'}, m_vCentre);
    ASSERT_TRUE(std::filesystem::exists(OverlayFile("Round1.XML")));
    const std::vector<PropLoadInfo> props = SavedProps();
    ASSERT_EQ(1u, props.size());
    EXPECT_EQ(0, props[0].ID);
    // A prop's placement is written to two decimals.
    constexpr float kWritten = 0.0051f;
    EXPECT_NEAR(worn.vCenter.x, props[0].Center_X, kWritten);
    EXPECT_NEAR(worn.vCenter.y, props[0].Center_Y, kWritten);
    EXPECT_NEAR(worn.vAxis.x * worn.fSize, props[0].DirectionX_X, kWritten);
    EXPECT_NEAR(worn.vAxis.y * worn.fSize, props[0].DirectionX_Y, kWritten);
    EXPECT_NEAR(57.5f, LengthOf(D3DXVECTOR2(props[0].DirectionX_X, props[0].DirectionX_Y)), 2.0f * kWritten);

    // Read again from the editors' copy, the Drobble wears the prop where it was left.
    Chord({VK_CONTROL, 'L'}, m_vCentre);
    int nWorn = 0;
    for (const CPowderGroup* pGroup : Scene().m_Groups)
    {
        if (!pGroup->m_pFace || pGroup->m_pFace->m_Props.IsEmpty())
            continue;
        ++nWorn;
        const TFacePropPlacement& back = pGroup->m_pFace->m_Props[0];
        EXPECT_EQ(&m_Hat, back.pKind);
        EXPECT_NEAR(worn.vCenter.x, back.vCenter.x, 0.5f);
        EXPECT_NEAR(worn.vCenter.y, back.vCenter.y, 0.5f);
        EXPECT_NEAR(worn.fSize, back.fSize, 2.0f * kWritten);
    }
    EXPECT_EQ(1, nWorn);
    SetRoundSaveQuestion(nullptr);
}

TEST_F(EditorFaceType, TheFacesScriptDressesTheBigDrobbleWithClicksAndTheWheelAndSavesIt)
{
    CEditorRoundSaveAsker asker;
    SetRoundSaveQuestion(&asker);
    const std::filesystem::path path = std::filesystem::path(RE_EDITOR_SCRIPTS_DIR) / "faces.txt";
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    TEditScriptRun run;
    std::vector<std::string> reports;
    run.onReport = [&reports](const std::string& report) { reports.push_back(report); };
    EXPECT_TRUE(RunEditScript(*m_pLevel, m_Editor, text, path.string(), run)) << run.error;
    SetRoundSaveQuestion(nullptr);
    EXPECT_FALSE(reports.empty()) << "Ctrl+S wrote the round";

    // The pointer goes through pixels: a unit of slack.
    const std::vector<PropLoadInfo> props = SavedProps();
    ASSERT_EQ(1u, props.size());
    EXPECT_EQ(0, props[0].ID);
    EXPECT_NEAR(838.0f, props[0].Center_X, 1.5f);
    EXPECT_NEAR(90.0f, props[0].Center_Y, 1.5f);
    EXPECT_NEAR(55.0f, LengthOf(D3DXVECTOR2(props[0].DirectionX_X, props[0].DirectionX_Y)), 0.02f);
}

} // namespace
} // namespace editors_test
