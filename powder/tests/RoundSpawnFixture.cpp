/*
 * Provides the world, the scene and the round texts that round tests share. RowPowderText writes
 * one body, RoundText wraps such bodies into a round, Read parses the result, and DescribeRecords
 * turns the loaded records back into text that can be compared as a string. SetUp makes the
 * collision world and then the manager; TearDown takes the faces off the groups and destroys both
 * in reverse. ClearScene empties the scene within a test, and the three counters show how many
 * physics objects are in use.
 */
#include "powder/tests/RoundSpawnFixture.h"

#include "powder/Physics/LineObject.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Round/RoundFileIO.h"

#include <cstdio>

namespace round_spawn_test
{

std::string RoundText(const std::string& elements)
{
    // The elements are inserted as they are, so they should end with a line break, as the text
    // from RowPowderText does.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Round Seconds=\"30\">\n" + elements + "</Round>\n";
}

// Writes a zigzag strip of triangles. Four balls from index 0 at y 500 stand at x 100, 110, 120,
// 130 and y 500, 508, 500, 508, with springs 0-1, 1-2, 2-3 and the one element 1-0-2. Two balls
// give a spring but no element. nFirstBall shifts both the indices and the x positions, so a
// second body can follow the first one.
std::string RowPowderText(int nBalls, int nFirstBall, float y, const std::string& powderAttributes)
{
    // The given attributes come first: of two equally named attributes the first counts.
    std::string text = "<Powder " + powderAttributes + " ColorID=\"0\" JellyType=\"1\">\n";
    for (int i = 0; i < nBalls; ++i)
        text += "<Ball PosX=\"" + std::to_string(100 + 10 * nFirstBall + 10 * i) + "\" PosY=\"" +
                std::to_string(y + (i % 2) * 8.0f) + "\" Rad=\"2.5\"/>\n";
    for (int i = 0; i + 1 < nBalls; ++i)
        text += "<Spring Ball0=\"" + std::to_string(nFirstBall + i) + "\" Ball1=\"" +
                std::to_string(nFirstBall + i + 1) +
                "\" RestLen=\"10\" SpringK=\"400000\" SpringD=\"2500\"/>\n";
    // Odd balls sit higher: (even, odd, next even) winds clockwise, (odd, even, next odd) the other way.
    for (int i = 1; i + 1 < nBalls; i += 2)
        text += "<Element Ball0=\"" + std::to_string(nFirstBall + i) + "\" Ball1=\"" +
                std::to_string(nFirstBall + i - 1) + "\" Ball2=\"" + std::to_string(nFirstBall + i + 1) +
                "\" RestArea=\"40\" AreaK=\"400000\"/>\n";
    return text + "</Powder>\n";
}

namespace
{
std::string F(float f)
{
    char sz[64];
    // Nine significant digits are enough to tell any two floats apart, so equal text means equal
    // values.
    std::snprintf(sz, sizeof(sz), "%.9g", static_cast<double>(f));
    return sz;
}

std::string DescribeSpring(const SpringLoadInfo& s)
{
    return "spring " + std::to_string(s.Ball0) + "-" + std::to_string(s.Ball1) + " rest " + F(s.RestLen) +
           " k " + F(s.SpringK) + " d " + F(s.SpringD) + "\n";
}

std::string DescribeElement(const ElementLoadInfo& e)
{
    return "element " + std::to_string(e.Ball0) + "-" + std::to_string(e.Ball1) + "-" +
           std::to_string(e.Ball2) + " rest " + F(e.RestArea) + " k " + F(e.AreaK) + " d " + F(e.AreaD) +
           "\n";
}
} // namespace

// Lists the records in the order in which they are stored, so two rounds with the same records in
// another order give different texts.
std::string DescribeRecords(const CGameRound& round)
{
    std::string text;
    for (const PowderLoadInfo& p : round.m_Powders)
    {
        text += "powder " + std::to_string(p.m_nIndex) + " group " + std::to_string(p.m_nGroup) + " colour " +
                std::to_string(p.m_nColorID) + " jelly " + std::to_string(p.m_nJellyType) + " balls " +
                std::to_string(p.m_nBallCount) + "\n";
        // Positions, radii and the sticky arrays run in parallel and need an entry for each ball
        // counted.
        for (int i = 0; i < p.m_nBallCount; ++i)
        {
            text += "ball " + F(p.m_Positions[i].x) + " " + F(p.m_Positions[i].y) + " r " + F(p.m_Radii[i]);
            // The sticky values are written only for a ball that is on a line; for the others they
            // have no say in the comparison.
            if (p.m_StickyLines[i] != kNoStickyLine)
                text += " line " + std::to_string(p.m_StickyLines[i]) + " segment " +
                        std::to_string(p.m_StickySegments[i]) + " param " + F(p.m_StickyParams[i]) + " k " +
                        F(p.m_StickyK[i]);
            text += "\n";
        }
        for (const SpringLoadInfo& s : p.m_Springs)
            text += DescribeSpring(s);
        for (const ElementLoadInfo& e : p.m_Elements)
            text += DescribeElement(e);
    }
    for (const GroupLoadInfo& g : round.m_Groups)
    {
        text +=
            "group " + std::to_string(g.m_nIndex) + " jelly " + std::to_string(g.m_nJellyType) + " members";
        for (std::uint32_t dwMember : g.m_Members)
            text += " " + std::to_string(dwMember);
        text += "\n";
        for (const AttachmentLoadInfo& a : g.m_Attachments)
        {
            text += "attachment " + std::to_string(a.Powder0) + "-" + std::to_string(a.Powder1) + "\n";
            // Indented by two spaces, so an attachment's springs and elements differ from those of
            // a body.
            for (const SpringLoadInfo& s : a.Springs)
                text += "  " + DescribeSpring(s);
            for (const ElementLoadInfo& e : a.Elements)
                text += "  " + DescribeElement(e);
        }
    }
    return text;
}

void RoundSpawnTest::SetUp()
{
    world = std::make_unique<CCollisionScene>(CCollisionScene::kGameFrames);
    manager = std::make_unique<CRecordingGameManager>();
    manager->m_pFacePool = &faces;
    // A line before the rail, so that the rail's place in the line list is not 0.
    world->AddFloor(0.0f, 1900.0f, 20.0f);
    // Four points at y 400 make three segments of 100 each.
    pRail = world->AddLine(
        {D3DXVECTOR2(100, 400), D3DXVECTOR2(200, 400), D3DXVECTOR2(300, 400), D3DXVECTOR2(400, 400)});
    pRail->m_Name = kRailName;
}

void RoundSpawnTest::TearDown()
{
    // The faces must go while the groups can still be reached, that is before the manager is
    // destroyed.
    TakeOffFaces();
    manager.reset();
    world.reset();
}

std::unique_ptr<CGameRound> RoundSpawnTest::Read(const std::string& text)
{
    auto round = std::make_unique<CGameRound>();
    const TRoundFileProblem problem = ReadRoundBuffer(*round, text.data(), text.size(), "test.XML");
    // A parse problem marks the test as failed with its description but does not stop it; the
    // round is returned in either case.
    EXPECT_FALSE(problem.IsSet()) << problem.Describe();
    return round;
}

void RoundSpawnTest::ClearScene()
{
    // The groups are removed first, then the removed bodies are recycled, and last the ball list
    // is rebuilt from what remains.
    TakeOffFaces();
    Scene().RemoveAllPowderGroups();
    Scene().RecycleRemovedPowders();
    Scene().RebuildBallList();
}

void RoundSpawnTest::TakeOffFaces()
{
    // Without a world there is no scene to walk through, so TearDown can call this even if SetUp
    // did not get that far.
    if (!world)
        return;
    for (CPowderGroup* pGroup : Scene().m_Groups)
        pGroup->m_pFace = nullptr;
}

// This and the two counters below read the physics pools, so comparing values from before and
// after a step shows objects that were not given back.
int RoundSpawnTest::BallsUsed()
{
    return Scene().m_pPhysics->m_BallPool.GetUsedCount();
}

int RoundSpawnTest::SpringsUsed()
{
    return Scene().m_pPhysics->m_SpringPool.GetUsedCount();
}

int RoundSpawnTest::ElementsUsed()
{
    return Scene().m_pPhysics->m_ElementPool.GetUsedCount();
}

} // namespace round_spawn_test
