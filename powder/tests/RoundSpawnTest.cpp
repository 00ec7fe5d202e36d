/*
 * Follows a round's records and the bodies of a live scene in both directions. Tests fill records
 * either with CaptureScene from bodies built in the world or with Read from round text, then turn
 * them into groups through SpawnNextGroup or SpawnAllGroups and compare the bodies, the pool
 * counts and the calls recorded by the faces. The round's m_nSpawnIndex selects the next group
 * record, so a test that picks a record or retries one sets it by hand. Where several spawns share
 * one scene, ClearScene empties it between them, because bodies and counts are looked up from the
 * start of the scene's lists.
 */
#include "powder/tests/RoundSpawnFixture.h"

#include "powder/Effects/FaceType.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BallSpring.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/PlayerColors.h"

#include <gtest/gtest.h>

namespace round_spawn_test
{
namespace
{

// --- Capture, then spawn: the same bodies again

class CaptureSpawnTest : public RoundSpawnTest
{
protected:
    // Two touching grid bodies joined by the merge pass, a Drobble of another colour, a bomb and a
    // coin, with one ball bound to the rail and one spring stretched away from its start.
    void BuildScene()
    {
        world->AddGridBody(D3DXVECTOR2(600, 300), JELLY_DROBBLE, 2, 2);
        // The offset of 9.9 has to leave the two grids touching, as the merge pass must turn them
        // into one group with one attachment. The asserts below check exactly that; they are the
        // reason BuildScene returns void, since an ASSERT macro leaves its function with a plain
        // return.
        world->AddGridBody(D3DXVECTOR2(609.9f, 300), JELLY_DROBBLE, 2, 2);
        Scene().MergeTouchingGroups();
        ASSERT_EQ(1, Scene().m_Groups.GetSize());
        ASSERT_EQ(1, Scene().m_Groups[0]->m_Attachments.GetSize());
        CPowderGroup* pOther = world->AddDrobble(D3DXVECTOR2(800, 300));
        pOther->SetColorIndex(1);
        world->AddBomb(D3DXVECTOR2(1000, 300));
        world->AddShape(D3DXVECTOR2(1200, 300), JELLY_COIN, CCollisionScene::kShapeRing7);

        // The binding is written straight into the ball, and the powder's m_dwNumStuck is not
        // touched here. The count of one expected after the spawn therefore cannot come from this
        // set-up.
        CBasicBall& bound = *pOther->m_Powders[0]->m_Balls[2];
        bound.m_pStickyLine = pRail;
        bound.m_dwStickyIndex = 2;
        bound.m_fStickyParam = 0.25f;
        bound.m_fStickyK = 1234.5f;
        CBallSpring& stretched = *pOther->m_Powders[0]->m_Springs[0];
        // Going through the physics object gives the live spring a rest length 1.5 times the old
        // one before the capture. The test below then expects the spawned spring's current and
        // initial rest lengths to agree.
        Scene().m_pPhysics->SetSpringRestLength(stretched, stretched.m_fRestLength * 1.5f);
    }
};

// The strongest check is the round trip: capture, clear, spawn, capture again and compare the
// texts. The checks on single fields after it cover live state that has to be rebuilt, such as
// joint flags and the stuck count.
TEST_F(CaptureSpawnTest, SpawningACapturedSceneRebuildsTheSameBodies)
{
    BuildScene();
    CGameRound captured;
    captured.CaptureScene();
    const std::string before = DescribeRecords(captured);
    // The merged pair is one group of two powders, while the Drobble, the bomb and the coin bring
    // one powder and one group each: 2+1+1+1 = 5 powders in 1+1+1+1 = 4 groups.
    ASSERT_EQ(5, captured.m_Powders.GetSize());
    ASSERT_EQ(4, captured.m_Groups.GetSize());
    const int nBalls = BallsUsed();
    const int nSprings = SpringsUsed();
    const int nElements = ElementsUsed();

    ClearScene();
    // Without an empty ball pool here, bodies left over from BuildScene could make the counts
    // after the spawn look right.
    ASSERT_EQ(0, BallsUsed());
    captured.SpawnAllGroups();

    EXPECT_EQ(nBalls, BallsUsed());
    EXPECT_EQ(nSprings, SpringsUsed());
    EXPECT_EQ(nElements, ElementsUsed());
    ASSERT_EQ(4, Scene().m_Groups.GetSize());
    CGameRound again;
    again.CaptureScene();
    EXPECT_EQ(before, DescribeRecords(again));

    const CPowderGroup& pair = *Scene().m_Groups[0];
    ASSERT_EQ(1, pair.m_Attachments.GetSize());
    const CPowderAttachment& joint = pair.m_Attachments[0];
    // The joint must point at the new powders in member order, not at the ones that went back to
    // the pool in ClearScene.
    EXPECT_EQ(pair.m_Powders[0], joint.m_pPowder0);
    EXPECT_EQ(pair.m_Powders[1], joint.m_pPowder1);
    EXPECT_EQ(0, joint.m_nSpare);
    EXPECT_EQ(-1.0f, joint.m_fSpare);
    for (const CBallSpring* pSpring : {joint.m_pSpring0, joint.m_pSpring1})
    {
        // An ordinary spawned spring carries 1 here, as the spring limit test further down
        // expects; the joint's two springs carry 3, and both end balls of each need the attachment
        // flag.
        EXPECT_EQ(3, pSpring->m_bActive) << "active and marked as a joint spring";
        EXPECT_NE(0u, pSpring->m_pBall0->m_dwBallFlags & kBallFlagAttachment);
        EXPECT_NE(0u, pSpring->m_pBall1->m_dwBallFlags & kBallFlagAttachment);
    }
    EXPECT_EQ(1, joint.m_pElement0->m_bJoint);
    EXPECT_EQ(2, pair.m_AttachSprings.GetSize());
    EXPECT_EQ(2, pair.m_AttachElements.GetSize());

    const CPowderBall& other = *Scene().m_Groups[1]->m_Powders[0];
    EXPECT_EQ(1, other.m_nColorID);
    EXPECT_EQ(1u, other.m_dwNumStuck);
    EXPECT_EQ(pRail, other.m_Balls[2]->m_pStickyLine);
    EXPECT_EQ(2u, other.m_Balls[2]->m_dwStickyIndex);
    EXPECT_EQ(1234.5f, other.m_Balls[2]->m_fStickyK);
    // The binding's time has to equal the scene's own clock, whatever value that has after the
    // spawn.
    EXPECT_EQ(Scene().m_fSceneTime, other.m_Balls[2]->m_fStickyTime);
    const CBallSpring& stretched = *other.m_Springs[0];
    EXPECT_EQ(Scene().m_pPhysics->GetInitRestLength(stretched), stretched.m_fRestLength)
        << "a spawned spring starts at the rest length it was made with";
    EXPECT_EQ(JELLY_BOMB, Scene().m_Groups[2]->m_nJellyType);
    EXPECT_EQ(JELLY_COIN, Scene().m_Groups[3]->m_nJellyType);
}

TEST_F(CaptureSpawnTest, SpawnedRecordsKeepTheirRoundNumbersAndTheRecordsStayUntouched)
{
    BuildScene();
    CGameRound round;
    round.CaptureScene();
    const std::string records = DescribeRecords(round);
    ClearScene();
    round.SpawnAllGroups();

    EXPECT_EQ(records, DescribeRecords(round)) << "spawning never changes the records";
    // The index ends one past the last group record, which is where a further SpawnNextGroup
    // returns null.
    EXPECT_EQ(round.m_Groups.GetSize(), round.m_nSpawnIndex);
    // Ball numbers run on through the whole round, so nBall is not reset for each powder. With
    // powders of 3 and 4 balls, ball 0 of the second powder would be entry 3 of m_SpawnedBalls.
    int nBall = 0;
    for (int i = 0; i < round.m_Powders.GetSize(); ++i)
    {
        ASSERT_LT(i, round.m_SpawnedPowders.GetSize());
        EXPECT_EQ(i, round.m_SpawnedPowders[i]->m_nRoundIndex);
        for (int l = 0; l < round.m_Powders[i].m_nBallCount; ++l, ++nBall)
            EXPECT_EQ(round.m_SpawnedPowders[i]->m_Balls[l], round.m_SpawnedBalls[nBall]);
    }
    // Scene index and record index agree only because ClearScene emptied the scene first and the
    // groups were spawned in record order.
    for (int g = 0; g < round.m_Groups.GetSize(); ++g)
        EXPECT_EQ(Scene().m_Groups[g], round.m_SpawnedGroups[g]);
}

// --- Spawning from records

TEST_F(RoundSpawnTest, SpringsAreOnlyEverWeakenedToTheWorldsLimits)
{
    struct TCase
    {
        const char* pszK;
        const char* pszD;
        float fK;
        float fD;
    };
    // The first row lies above both limits and is cut to 500000 and 5000. The second shows that a
    // weak spring is not raised, the third sits exactly on the limits, and the fourth passes just
    // below them unchanged. All the expected values are exact as floats, so EXPECT_EQ is enough.
    const TCase cases[] = {{"600000", "6000", 500000.0f, 5000.0f},
                           {"1", "0", 1.0f, 0.0f},
                           {"500000", "5000", 500000.0f, 5000.0f},
                           {"499999", "4999.5", 499999.0f, 4999.5f}};
    for (const TCase& c : cases)
    {
        // The first literal is wrapped in std::string because two character pointers cannot be
        // joined with +.
        std::unique_ptr<CGameRound> round = Read(RoundText(
            std::string(
                "<Powder ColorID=\"0\" JellyType=\"1\"><Ball PosX=\"100\" PosY=\"100\"/><Ball PosX=\"110\" "
                "PosY=\"100\"/><Spring Ball0=\"0\" Ball1=\"1\" RestLen=\"12\" SpringK=\"") +
            c.pszK + "\" SpringD=\"" + c.pszD +
            "\"/></Powder><Group JellyType=\"1\"><Powder Index=\"0\"/></Group>"));
        CPowderGroup* pGroup = round->SpawnNextGroup();
        ASSERT_NE(nullptr, pGroup) << c.pszK;
        const CBallSpring& spring = *pGroup->m_Springs[0];
        EXPECT_EQ(c.fK, spring.m_fK) << c.pszK;
        EXPECT_EQ(c.fD, spring.m_fD) << c.pszD;
        // The balls stand 10 apart but the record says 12, so this tells a rest length taken from
        // the file from one measured between the balls.
        EXPECT_EQ(12.0f, spring.m_fRestLength);
        EXPECT_EQ(12.0f, Scene().m_pPhysics->GetInitRestLength(spring));
        EXPECT_EQ(1, spring.m_bActive);
        EXPECT_EQ(&spring, pGroup->m_Balls[0]->FindSpringTo(pGroup->m_Balls[1])) << "listed with both balls";
        // The spring reference and pGroup must not be used after this call, as their records go
        // back to the pools.
        ClearScene();
    }
}

TEST_F(RoundSpawnTest, AreaElementsTakeTheirAreaFromTheBallsAndTheirRestAreaAsFiled)
{
    // Listed counter-clockwise (positive area) and clockwise (negative), rest areas of either sign.
    std::unique_ptr<CGameRound> round = Read(
        RoundText("<Powder ColorID=\"0\" JellyType=\"1\"><Ball PosX=\"100\" PosY=\"100\"/><Ball PosX=\"110\" "
                  "PosY=\"100\"/>"
                  "<Ball PosX=\"100\" PosY=\"110\"/>"
                  "<Element Ball0=\"0\" Ball1=\"1\" Ball2=\"2\" RestArea=\"-7\" AreaK=\"3\" AreaD=\"4\"/>"
                  "<Element Ball0=\"0\" Ball1=\"2\" Ball2=\"1\" RestArea=\"9\"/></Powder>"
                  "<Group JellyType=\"1\"><Powder Index=\"0\"/></Group>"));
    CPowderGroup* pGroup = round->SpawnNextGroup();
    ASSERT_NE(nullptr, pGroup);
    ASSERT_EQ(2, pGroup->m_Elements.GetSize());
    const CBallAreaElement& ccw = *pGroup->m_Elements[0];
    // With the corner at ball 0, the edges are (10, 0) and (0, 10): half their cross product is
    // (10*10 - 0*0) / 2 = 50. The second element names balls 1 and 2 the other way round, which
    // gives -50. Neither rest area matches its area in sign, so a value computed from the balls
    // would show up.
    EXPECT_EQ(50.0f, ccw.m_fArea);
    EXPECT_EQ(-7.0f, ccw.m_fRestArea);
    EXPECT_EQ(3.0f, ccw.m_fK);
    EXPECT_EQ(4.0f, ccw.m_fD);
    EXPECT_EQ(0, ccw.m_bJoint);
    EXPECT_EQ(-50.0f, pGroup->m_Elements[1]->m_fArea);
    EXPECT_EQ(9.0f, pGroup->m_Elements[1]->m_fRestArea);
    EXPECT_EQ(2, Scene().m_pPhysics->m_Elements.GetSize()) << "registered with the world";
}

TEST_F(RoundSpawnTest, APowderOfNoGroupIsNotSpawnedYetItsBallsKeepTheirNumbers)
{
    // The three powders hold 2, 3 and 4 balls and so start at round-wide numbers 0, 2 and 5, nine
    // balls in all. The groups use only powders 1 and 2, which makes 3+4 = 7 live balls.
    std::unique_ptr<CGameRound> round = Read(
        RoundText(RowPowderText(2, 0, 100.0f) + RowPowderText(3, 2, 200.0f) + RowPowderText(4, 5, 300.0f) +
                  "<Group Index=\"0\" JellyType=\"1\"><Powder Index=\"1\"/></Group>"
                  "<Group Index=\"1\" JellyType=\"1\"><Powder Index=\"2\"/></Group>"));
    // Spawning the second record before the first shows that ball numbers come from the records
    // and not from the order of spawning.
    round->m_nSpawnIndex = 1;
    CPowderGroup* pLast = round->SpawnNextGroup();
    round->m_nSpawnIndex = 0;
    CPowderGroup* pFirst = round->SpawnNextGroup();
    ASSERT_NE(nullptr, pFirst);
    ASSERT_NE(nullptr, pLast);

    EXPECT_EQ(7, BallsUsed()) << "the two-ball powder of no group stays in its record";
    // The list has a place for each of the nine recorded balls, and the places of balls that are
    // not spawned hold null. Code that looks up a ball by its round number has to expect that.
    ASSERT_EQ(9, round->m_SpawnedBalls.GetSize());
    EXPECT_EQ(nullptr, round->m_SpawnedBalls[0]);
    EXPECT_EQ(nullptr, round->m_SpawnedBalls[1]);
    EXPECT_EQ(pFirst->m_Powders[0]->m_Balls[0], round->m_SpawnedBalls[2]);
    EXPECT_EQ(2, round->m_SpawnedBalls[2]->m_nRoundIndex);
    EXPECT_EQ(pLast->m_Powders[0]->m_Balls[0], round->m_SpawnedBalls[5]);
    // The spring record stores round-wide number 5; less the powder's first number, 5, that is its
    // own ball 0.
    EXPECT_EQ(pLast->m_Powders[0]->m_Balls[0], pLast->m_Springs[0]->m_pBall0)
        << "ball 5 ends its first spring";
    EXPECT_EQ(nullptr, round->m_SpawnedPowders[0]);
    EXPECT_EQ(1, pFirst->m_Powders[0]->m_nRoundIndex);
}

TEST_F(RoundSpawnTest, AnOverrideColourRecordGetsTheSpecialColourAndIsCapturedAsSuch)
{
    std::unique_ptr<CGameRound> round =
        Read(RoundText(RowPowderText(3, 0, 100.0f) + "<Group JellyType=\"8\"><Powder Index=\"0\"/></Group>"));
    CPowderGroup* pGroup = round->SpawnNextGroup();
    ASSERT_NE(nullptr, pGroup);
    // The override is kept on the live group as a flag, not as its jelly type, which stays that of
    // the powder. Capturing must still report the override type, or a saved round would lose the
    // special colour.
    EXPECT_TRUE(pGroup->HasOverrideColor());
    EXPECT_EQ(GROUP_FLAG_OVERRIDE_COLOR, pGroup->m_dwFlags & GROUP_FLAG_OVERRIDE_COLOR);
    EXPECT_EQ(kSpecialColorIndex, pGroup->m_Powders[0]->m_nColorID);
    EXPECT_EQ(Scene().m_Palette[kSpecialColorIndex], pGroup->m_Powders[0]->m_Balls[0]->m_dwColor);
    EXPECT_EQ(JELLY_DROBBLE, pGroup->m_nJellyType) << "the group takes its kind from its powder";

    CGameRound captured;
    captured.CaptureScene();
    ASSERT_EQ(1, captured.m_Groups.GetSize());
    EXPECT_EQ(JELLY_OVERRIDE_COLOR, captured.m_Groups[0].m_nJellyType);
}

// --- Faces

class SpawnFaceTest : public RoundSpawnTest
{
protected:
    void SetUp() override
    {
        RoundSpawnTest::SetUp();
        // Prop 1 of the type has been withdrawn: its place stays, empty.
        type.m_Props.Add(&hat);
        // A prop's ID is its place in this list, so the null keeps the glasses at 2. IDs 0 and 2
        // can be worn; ID 1 is inside the list but offers nothing.
        type.m_Props.Add(nullptr);
        type.m_Props.Add(&glasses);
        faces.m_pType = &type;
    }

    // The cast holds because the faces here come from the recording pool. The group must have a
    // face: callers check m_pFace for null first.
    CRecordingFace& FaceOf(CPowderGroup* pGroup) { return *static_cast<CRecordingFace*>(pGroup->m_pFace); }

    // The type's list stores the addresses of these two props, and a captured prop gets its ID by
    // being found there.
    CFaceProp hat;
    CFaceProp glasses;
    CFaceType type;
};

TEST_F(SpawnFaceTest, AStoredFacePlacementIsLoadedAndACentreOfZeroIsPlacedAutomatically)
{
    struct TCase
    {
        const char* pszFace;
        const char* pszCall;
    };
    // A centre counts as unset only when both coordinates are zero; the stored direction (5, 1) is
    // then not used. One coordinate other than zero is enough to load, as 0 -3 shows. The last row
    // has no attributes at all and ends up placed like the first.
    const TCase cases[] = {
        {"FaceCenter_X=\"0\" FaceCenter_Y=\"0\" FaceDirection_X=\"5\" FaceDirection_Y=\"1\"", "placed"},
        {"FaceCenter_X=\"10\" FaceCenter_Y=\"0\" FaceDirection_X=\"5\" FaceDirection_Y=\"1\"",
         "load 10 0 5 1"},
        {"FaceCenter_X=\"0\" FaceCenter_Y=\"-3\" FaceDirection_X=\"0\" FaceDirection_Y=\"2\"",
         "load 0 -3 0 2"},
        {"", "placed"}};
    for (const TCase& c : cases)
    {
        std::unique_ptr<CGameRound> round =
            Read(RoundText(RowPowderText(3, 0, 100.0f) + "<Group JellyType=\"1\" " + c.pszFace +
                           "><Powder Index=\"0\"/></Group>"));
        CPowderGroup* pGroup = round->SpawnNextGroup();
        ASSERT_NE(nullptr, pGroup);
        ASSERT_NE(nullptr, pGroup->m_pFace) << c.pszFace;
        // The record has no props, so loading or placing the face must be the single call made on
        // it.
        ASSERT_EQ(1u, FaceOf(pGroup).m_Calls.size());
        EXPECT_EQ(c.pszCall, FaceOf(pGroup).m_Calls[0]) << c.pszFace;
        ClearScene();
    }
}

TEST_F(SpawnFaceTest, OnlyPropsTheFaceTypeOffersAreAdded)
{
    // IDs -1 and 3 lie on either side of the three places and ID 1 is the empty one, so props 2
    // and 0 remain, added in the order of the file and not of their IDs. The attributes missing
    // from prop 0 arrive as zeros.
    std::unique_ptr<CGameRound> round = Read(RoundText(
        RowPowderText(3, 0, 100.0f) + "<Group JellyType=\"1\" FaceCenter_X=\"4\" FaceCenter_Y=\"5\"><Prop "
                                      "ID=\"-1\"/><Prop ID=\"2\" Center_X=\"1\" "
                                      "Center_Y=\"2\" DirectionX_X=\"3\" DirectionX_Y=\"4\"/><Prop "
                                      "ID=\"1\"/><Prop ID=\"3\"/><Prop ID=\"0\"/>"
                                      "<Powder Index=\"0\"/></Group>"));
    CPowderGroup* pGroup = round->SpawnNextGroup();
    ASSERT_NE(nullptr, pGroup);
    const std::vector<std::string> expected = {"load 4 5 0 0", "prop 2 1 2 3 4", "prop 0 0 0 0 0"};
    EXPECT_EQ(expected, FaceOf(pGroup).m_Calls);
}

TEST_F(SpawnFaceTest, AFaceThatFoundNoPlaceGetsNoProps)
{
    // The pool's faces now fail to find a place. The record asks for prop 0, which the type does
    // offer, so its absence from the calls can only be due to the failed placement.
    faces.m_bPlaces = false;
    std::unique_ptr<CGameRound> round = Read(RoundText(
        RowPowderText(3, 0, 100.0f) + "<Group JellyType=\"1\" FaceCenter_X=\"4\" FaceCenter_Y=\"5\"><Prop "
                                      "ID=\"0\"/><Powder Index=\"0\"/></Group>"));
    CPowderGroup* pGroup = round->SpawnNextGroup();
    ASSERT_NE(nullptr, pGroup);
    EXPECT_EQ(nullptr, pGroup->m_pFace);
    // A face was taken from the pool and tried before the group was left without one; its call
    // list shows that the load was the last thing asked of it.
    ASSERT_EQ(1u, faces.m_Faces.size());
    const std::vector<std::string> expected = {"load 4 5 0 0"};
    EXPECT_EQ(expected, faces.m_Faces[0]->m_Calls);
}

TEST_F(SpawnFaceTest, BodiesWithoutAreaElementsAndBombsAndCoinsGetNoFace)
{
    // Two balls are too few for an element, so the first powder has none. The other two have three
    // balls and one element each, which leaves their jelly type as the reason for having no face.
    std::unique_ptr<CGameRound> round = Read(
        RoundText(RowPowderText(2, 0, 100.0f) + RowPowderText(3, 2, 200.0f, "JellyType=\"6\"") +
                  RowPowderText(3, 5, 300.0f, "JellyType=\"7\"") + "<Group><Powder Index=\"0\"/></Group>" +
                  "<Group><Powder Index=\"1\"/></Group><Group><Powder Index=\"2\"/></Group>"));
    round->SpawnAllGroups();
    ASSERT_EQ(3, Scene().m_Groups.GetSize());
    for (const CPowderGroup* pGroup : Scene().m_Groups)
        EXPECT_EQ(nullptr, pGroup->m_pFace);
    // Stronger than the null pointers above: no face was even requested from the pool.
    EXPECT_TRUE(faces.m_Faces.empty());
}

TEST_F(SpawnFaceTest, ACapturedFaceKeepsItsPlacementAndProps)
{
    std::unique_ptr<CGameRound> round =
        Read(RoundText(RowPowderText(3, 0, 100.0f) + "<Group JellyType=\"1\"><Powder Index=\"0\"/></Group>"));
    CPowderGroup* pGroup = round->SpawnNextGroup();
    ASSERT_NE(nullptr, pGroup);
    CRecordingFace& face = FaceOf(pGroup);
    // The record has no field for the size: it is stored as the length of the direction. Direction
    // (0, 1) with size 6 is filed as (0, 6), and the prop axis (1, 0) with size 3 as DirectionX_X
    // = 3.
    face.m_vCenter = D3DXVECTOR2(11.0f, 12.0f);
    face.m_vDirection = D3DXVECTOR2(0.0f, 1.0f);
    face.m_fSize = 6.0f;
    TFacePropPlacement worn;
    worn.pKind = &glasses;
    worn.vCenter = D3DXVECTOR2(1.5f, 2.5f);
    worn.vAxis = D3DXVECTOR2(1.0f, 0.0f);
    worn.fSize = 3.0f;
    face.m_Props.Add(worn);
    CFaceProp unknown;
    worn.pKind = &unknown;
    face.m_Props.Add(worn);

    CGameRound captured;
    captured.CaptureScene();
    const GroupLoadInfo& group = captured.m_Groups[0];
    EXPECT_EQ(11.0f, group.m_fFaceCenterX);
    EXPECT_EQ(12.0f, group.m_fFaceCenterY);
    EXPECT_EQ(0.0f, group.m_fFaceDirectionX);
    EXPECT_EQ(6.0f, group.m_fFaceDirectionY);
    ASSERT_EQ(2, group.m_Props.GetSize());
    EXPECT_EQ(2, group.m_Props[0].ID);
    EXPECT_EQ(0, group.m_Props[0].Flags);
    EXPECT_EQ(1.5f, group.m_Props[0].Center_X);
    EXPECT_EQ(3.0f, group.m_Props[0].DirectionX_X);
    // The record is kept with ID -1 rather than dropped, and a later spawn passes over that ID, as
    // the prop test above shows.
    EXPECT_EQ(-1, group.m_Props[1].ID) << "a prop the type does not offer";
}

// --- Records that cannot be spawned

TEST_F(RoundSpawnTest, ARecordThatCannotBeSpawnedLeavesTheWorldAsItWas)
{
    struct TCase
    {
        const char* pszWhat;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*pfnDamage)(CGameRound&);
    };
    // Each row damages one value of a round that was read successfully, so the refusal must come
    // from spawning. The powders own balls 0 to 2 and 3 to 5: balls 3 and 5 do exist but belong to
    // the second powder, and powder 1 exists but is no member of the group. Member 7 is past both
    // powders.
    const TCase cases[] = {
        {"no members", [](CGameRound& r) { r.m_Groups[0].m_Members.Resize(0); }},
        {"member out of range", [](CGameRound& r) { r.m_Groups[0].m_Members[0] = 7; }},
        {"member twice", [](CGameRound& r) { r.m_Groups[0].m_Members.Add(0); }},
        {"spring to another powder", [](CGameRound& r) { r.m_Powders[0].m_Springs[0].Ball1 = 3; }},
        {"spring to no ball", [](CGameRound& r) { r.m_Powders[0].m_Springs[0].Ball0 = -1; }},
        {"element to another powder", [](CGameRound& r) { r.m_Powders[0].m_Elements[0].Ball2 = 5; }},
        {"ball arrays short", [](CGameRound& r) { r.m_Powders[0].m_Radii.Resize(1); }},
        {"colour outside the palette", [](CGameRound& r) { r.m_Powders[0].m_nColorID = 4; }},
        {"big-boom jelly", [](CGameRound& r) { r.m_Groups[0].m_nJellyType = 2; }},
        {"attachment to a non-member",
         [](CGameRound& r) { r.m_Groups[0].m_Attachments.AddNew()->Powder0 = 1; }},
    };
    for (const TCase& c : cases)
    {
        std::unique_ptr<CGameRound> round =
            Read(RoundText(RowPowderText(3, 0, 100.0f) + RowPowderText(3, 3, 200.0f) +
                           "<Group JellyType=\"1\"><Powder Index=\"0\"/></Group>"));
        c.pfnDamage(*round);
        EXPECT_EQ(nullptr, round->SpawnNextGroup()) << c.pszWhat;
        // A refused record is still used up, so a caller looping over the records cannot get stuck
        // on a bad one.
        EXPECT_EQ(1, round->m_nSpawnIndex) << "the index moves on: " << c.pszWhat;
        EXPECT_EQ(0, BallsUsed()) << c.pszWhat;
        EXPECT_EQ(0, SpringsUsed()) << c.pszWhat;
        EXPECT_EQ(0, Scene().m_PowderPool.GetUsedCount()) << c.pszWhat;
        EXPECT_EQ(0, Scene().m_GroupPool.GetUsedCount()) << c.pszWhat;
        // Null stands both for a refused record and for the end of the records; only the index
        // tells the two apart.
        EXPECT_EQ(nullptr, round->SpawnNextGroup()) << "past the records: " << c.pszWhat;
    }
}

TEST_F(RoundSpawnTest, ADryPoolRefusesTheWholeGroup)
{
    std::unique_ptr<CGameRound> round =
        Read(RoundText(RowPowderText(5, 0, 100.0f) + "<Group JellyType=\"1\"><Powder Index=\"0\"/></Group>"));
    CBlockPool<CBasicBall>& pool = Scene().m_pPhysics->m_BallPool;
    std::vector<CBasicBall*> taken;
    // Leaves exactly four free balls for a powder that needs five, so the pool would run out on
    // the last ball if they were taken one by one.
    while (pool.GetCapacity() - pool.GetUsedCount() > 4)
        taken.push_back(pool.Allocate(1));
    const int nUsed = pool.GetUsedCount();

    EXPECT_EQ(nullptr, round->SpawnNextGroup());
    // Measured against the count after draining, so any ball taken by the failed attempt must have
    // been given back.
    EXPECT_EQ(nUsed, pool.GetUsedCount());
    EXPECT_EQ(0, SpringsUsed());
    EXPECT_EQ(0, Scene().m_PowderPool.GetUsedCount());

    pool.Free(taken.back(), 1);
    // The refused attempt moved the index past the only record, so it has to be set back for the
    // second try.
    round->m_nSpawnIndex = 0;
    EXPECT_NE(nullptr, round->SpawnNextGroup()) << "five free balls are enough";
    // The last taken ball was already freed above and must not be freed twice, so the loop stops
    // one short. Writing i + 1 < size() also avoids the unsigned wrap that size() - 1 would give
    // on an empty list.
    for (std::size_t i = 0; i + 1 < taken.size(); ++i)
        pool.Free(taken[i], 1);
}

TEST_F(RoundSpawnTest, ALineTheLevelNoLongerHasLeavesTheBallFree)
{
    std::unique_ptr<CGameRound> round = Read(RoundText(
        "<Powder ColorID=\"0\" JellyType=\"1\"><Ball PosX=\"100\" PosY=\"100\" StickyLineName=\"Rail\" "
        "StickyLine_InternalIndex=\"1\" StickyK=\"5\"/><Ball PosX=\"110\" PosY=\"100\" "
        "StickyLineName=\"Rail\"/></Powder>"
        "<Group JellyType=\"1\"><Powder Index=\"0\"/></Group>"));
    // Both balls were read with the rail's name; only the second gets a line number the level does
    // not have. The group must still spawn, with the first ball bound and a stuck count of one.
    round->m_Powders[0].m_StickyLines[1] = 99;
    CPowderGroup* pGroup = round->SpawnNextGroup();
    ASSERT_NE(nullptr, pGroup);
    EXPECT_EQ(pRail, pGroup->m_Balls[0]->m_pStickyLine);
    EXPECT_EQ(1u, pGroup->m_Balls[0]->m_dwStickyIndex);
    EXPECT_EQ(nullptr, pGroup->m_Balls[1]->m_pStickyLine);
    EXPECT_EQ(1u, pGroup->m_Powders[0]->m_dwNumStuck);
}

// --- Copies of records

TEST(LoadInfoCopyTest, ACopiedRoundsRecordsAreItsOwn)
{
    // Records hold arrays inside arrays, so a copy that shared the inner storage would look right
    // until one side changed. Copies are made both of whole lists and of a single record.
    DynArray<PowderLoadInfo> powders;
    PowderLoadInfo* pPowder = powders.AddNew();
    pPowder->m_nBallCount = 1;
    pPowder->m_Positions.Add(D3DXVECTOR2(1.0f, 2.0f));
    pPowder->m_Springs.AddNew()->RestLen = 3.0f;
    DynArray<GroupLoadInfo> groups;
    groups.AddNew()->m_Members.Add(0);

    DynArray<PowderLoadInfo> powderCopy;
    powderCopy.Copy(powders);
    DynArray<GroupLoadInfo> groupCopy;
    groupCopy.Copy(groups);
    PowderLoadInfo single;
    single.Copy(powders[0]);
    // The sources are changed only after copying: shared storage would make the copies read 9 as
    // well.
    powders[0].m_Positions[0].x = 9.0f;
    powders[0].m_Springs[0].RestLen = 9.0f;
    groups[0].m_Members[0] = 9;

    EXPECT_EQ(1.0f, powderCopy[0].m_Positions[0].x);
    EXPECT_EQ(3.0f, powderCopy[0].m_Springs[0].RestLen);
    EXPECT_EQ(1.0f, single.m_Positions[0].x);
    EXPECT_EQ(0u, groupCopy[0].m_Members[0]);
}

} // namespace
} // namespace round_spawn_test
