/*
 * Builds round files as text and carries rounds between text and memory for the round file tests.
 * The text helpers nest by joining strings: powders and groups go into the elements that the round
 * text wraps. SetUp puts two collision lines into the scene, and a sticky ball is bound to one of
 * them by name, so they must be there before such a round is read. A read leaves its outcome in
 * the shared problem member, which the next read replaces.
 */
#include "powder/tests/RoundFileFixture.h"

#include "coreengine/XML/XMLWriter.h"
#include "powder/Physics/LineObject.h"
#include "powder/Round/RoundFileIO.h"

namespace round_file_test
{

std::string RoundText(const std::string& elements)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Round Seconds=\"30\">\n" + elements + "</Round>\n";
}

std::string PowderText(int nBalls, int nFirstBall, const std::string& powderAttributes)
{
    std::string text = "<Powder Index=\"0\" ColorID=\"0\" " + powderAttributes + ">\n";
    for (int i = 0; i < nBalls; ++i)
        text += "<Ball PosX=\"" + std::to_string(10 * i) + "\" PosY=\"5\" Rad=\"2.5\"/>\n";
    // A spring needs two balls. Numbers run through the whole round, so a second powder starting
    // at 2 gets a spring from 2 to 3.
    if (nBalls >= 2)
        text += "<Spring Ball0=\"" + std::to_string(nFirstBall) + "\" Ball1=\"" +
                std::to_string(nFirstBall + 1) + "\" RestLen=\"10\"/>\n";
    return text + "</Powder>\n";
}

std::string GroupText(const std::string& members, const std::string& inner)
{
    return "<Group Index=\"0\" JellyType=\"1\">\n" + members + inner + "</Group>\n";
}

void RoundFileTest::SetUp()
{
    SceneTest::SetUp();
    auto* pRail = new CLineObject();
    const D3DXVECTOR2 aPoints[kRailSegments + 1] = {{0, 0}, {100, 0}, {200, 0}, {300, 0}};
    pRail->SetPoints(aPoints, kRailSegments + 1, 1.0f);
    pRail->m_Name = kRailName;
    // A line before the rail, so the rail's list position is not 0.
    auto* pOther = new CLineObject();
    pOther->SetPoints(aPoints, 2, 1.0f);
    pOther->m_Name = "Other";
    scene->AddLineObject(pOther);
    scene->AddLineObject(pRail);
}

std::unique_ptr<CGameRound> RoundFileTest::Read(const std::string& text)
{
    auto round = std::make_unique<CGameRound>();
    problem = ReadRoundBuffer(*round, text.data(), text.size(), "test.XML");
    return round;
}

std::string RoundFileTest::Write(const CGameRound& round)
{
    CXMLWriter writer;
    writer.OpenInMemory();
    WriteRoundElements(writer, round);
    writer.Close();
    const char* pData = nullptr;
    std::size_t nSize = 0;
    // Fetched after Close, then copied into the string while the local writer still exists.
    writer.GetBuffer(&pData, &nSize);
    return std::string(pData, nSize);
}

} // namespace round_file_test
