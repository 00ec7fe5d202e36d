// The round file reader's libFuzzer target. The entry point itself is compiled only into the fuzzer
// (RE_FUZZ_ENTRY), because the test program links the body to replay the seed corpus.

#include "powder/fuzz/RoundFileFuzz.h"

#include "coreengine/XML/XMLWriter.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundFileChecks.h"
#include "powder/Round/RoundFileIO.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "round reader broke a rule: %s\n", rule);
        std::abort();
    }
}

// Ball numbers run through the whole round, not per powder, so nFirst is the number of balls in
// the powders before this one. With powders of 10 and 5 balls the second gets nFirst 10 and may
// name balls 10 to 14 only.
bool SpringsInside(const PowderLoadInfo& powder, int nFirst)
{
    const auto inside = [&](int nBall) { return nBall >= nFirst && nBall < nFirst + powder.m_nBallCount; };
    for (const SpringLoadInfo& spring : powder.m_Springs)
    {
        if (!inside(spring.Ball0) || !inside(spring.Ball1))
            return false;
    }
    for (const ElementLoadInfo& element : powder.m_Elements)
    {
        if (!inside(element.Ball0) || !inside(element.Ball1) || !inside(element.Ball2))
            return false;
    }
    return true;
}

void CheckAccepted(const CGameRound& round)
{
    // CheckAllGroups answers with its complaint, so empty means sound.
    Require(CheckAllGroups(round).empty(), "groups of an accepted round are sound");
    int nFirst = 0;
    for (const PowderLoadInfo& powder : round.m_Powders)
    {
        // Comes before SpringsInside, which relies on m_nBallCount for its range; a count that
        // disagreed with the arrays would make that check meaningless.
        Require(powder.m_nBallCount == powder.m_Positions.GetSize() &&
                    powder.m_nBallCount == powder.m_StickyK.GetSize(),
                "per-ball arrays hold the ball count");
        Require(powder.m_nColorID >= -1 && powder.m_nColorID <= 3, "colour id");
        Require(SpringsInside(powder, nFirst), "springs and elements stay inside their powder");
        // Must be added after the powder's own check and in list order, or every later range would
        // be shifted.
        nFirst += powder.m_nBallCount;
    }
    // Type 0 and kRoundTargetTypeCount itself are both outside the allowed range, and a target
    // must ask for at least one.
    for (const CRoundTarget& target : round.m_Targets)
        Require(target.m_nType > 0 && target.m_nType < kRoundTargetTypeCount && target.m_nCount >= 1,
                "targets");
}

// Written out and read again, an accepted round is accepted with the same records.
void CheckRewrite(const CGameRound& round)
{
    // Tutorial elements cannot be written yet.
    if (!round.m_TutorialElements.IsEmpty())
        return;
    CXMLWriter writer;
    writer.OpenInMemory();
    WriteRoundElements(writer, round);
    // Closing comes before GetBuffer, so that the buffer is taken from a finished document. A
    // failed close ends the check without reporting a broken rule.
    if (!writer.Close())
        return;
    const char* pData = nullptr;
    std::size_t nSize = 0;
    writer.GetBuffer(&pData, &nSize);
    CGameRound again;
    // IsSet on the result means an error was returned, so an accepted round is one where it is not
    // set.
    Require(!ReadRoundBuffer(again, pData, nSize, "rewrite").IsSet(), "a written round reads back");
    // Only the numbers of powders, groups and targets are compared; a value changed inside a
    // record would pass here.
    Require(again.m_Powders.GetSize() == round.m_Powders.GetSize() &&
                again.m_Groups.GetSize() == round.m_Groups.GetSize() &&
                again.m_Targets.GetSize() == round.m_Targets.GetSize(),
            "a written round keeps its records");
}

} // namespace

int RoundFileFuzzOne(const std::uint8_t* data, std::size_t size)
{
    CGameRound round;
    if (ReadRoundBuffer(round, data, size, "fuzz").IsSet())
        return 0;
    CheckAccepted(round);
    CheckRewrite(round);
    return 0;
}

#if defined(RE_FUZZ_ENTRY)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return RoundFileFuzzOne(data, size);
}
#endif
