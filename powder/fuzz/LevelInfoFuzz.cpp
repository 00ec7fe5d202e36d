// The level description reader's libFuzzer target. The entry point itself is compiled only into the
// fuzzer (RE_FUZZ_ENTRY); the test program replays the corpus through the same body.

#include "powder/fuzz/LevelInfoFuzz.h"

#include "coreengine/XML/XMLParser.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/App/GameLevelData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "level description reader broke a rule: %s\n", rule);
        std::abort();
    }
}

// True only for S_OK; any other result counts as a failed parse, though level may already hold
// what was read before the failure.
bool Read(const void* data, std::size_t size, CGameLevelData& level)
{
    CXMLParser parser;
    parser.SetCallback(&level);
    return parser.ParseBuffer(data, size) == S_OK;
}

void CheckRanges(const CGameLevelData& level)
{
    // These ranges must hold for an untouched or half-filled level too, because LevelInfoFuzzOne
    // calls this even when the parse failed.
    Require(level.m_nNumPlayers == 1 || level.m_nNumPlayers == 2, "one or two players");
    Require(level.m_nTrainingType >= 0 && level.m_nTrainingType <= CGameLevelData::kLastTrainingType,
            "training type folded");
    for (int k = 0; k < CGameLevelData::kTrophySlots; ++k)
    {
        Require(level.m_nTrophyType[k] >= 0 && level.m_nTrophyType[k] <= CGameLevelData::kLastTrophyType,
                "trophy types name trophies or none");
    }
    Require(level.GetTrophyCount() >= 0 && level.GetTrophyCount() <= CGameLevelData::kTrophySlots, "count");
    // isfinite turns down both NaN and the infinities, which a plain range comparison could partly
    // let through.
    Require(std::isfinite(level.m_fScale) && std::isfinite(level.m_fSpeed), "finite scale and speed");
}

bool SameStrings(const String& a, const String& b)
{
    // Compares up to the first terminating zero, so anything a string might hold behind one does
    // not count as a difference.
    return std::strcmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

int LevelInfoFuzzOne(const std::uint8_t* data, std::size_t size)
{
    CGameLevelData level;
    // The result is dropped deliberately: a description cut short by bad XML must still be in
    // range and fit to be written, so refused inputs go through the whole round trip as well.
    Read(data, size, level);
    CheckRanges(level);

    CXMLWriter writer;
    Require(writer.OpenInMemory() == 1, "memory writer");
    Require(level.Write(writer) == 1, "description written");
    const char* pWritten = nullptr;
    std::size_t nWritten = 0;
    // The text is used straight from the writer, which therefore has to stay alive until the
    // second Read is done.
    writer.GetBuffer(&pWritten, &nWritten);

    // A written tag can outgrow the parser's tag buffer; what reads back must be what was written.
    CGameLevelData again;
    if (!Read(pWritten, nWritten, again))
        return 0;
    // The description read back must meet the ranges by itself, before it is compared field by
    // field with the first one.
    CheckRanges(again);
    Require(SameStrings(level.m_strMapName, again.m_strMapName) &&
                SameStrings(level.m_strDisplayName, again.m_strDisplayName) &&
                SameStrings(level.m_strBackground, again.m_strBackground) &&
                SameStrings(level.m_strMusic, again.m_strMusic) &&
                SameStrings(level.m_strLEDScreenCMF, again.m_strLEDScreenCMF) &&
                SameStrings(level.m_strLEDContent, again.m_strLEDContent),
            "strings read back");
    Require(level.m_dwLevelCRC32 == again.m_dwLevelCRC32 && level.m_nDifficulty == again.m_nDifficulty &&
                level.m_nTargetType == again.m_nTargetType && level.m_nASTimeLimit == again.m_nASTimeLimit &&
                level.m_nTrainingType == again.m_nTrainingType &&
                level.m_nAbilityUnlock == again.m_nAbilityUnlock &&
                level.m_dwUnlockingFlags == again.m_dwUnlockingFlags,
            "numbers read back");
    // Turns false at the first slot whose trophy type is 0 and stays false from there on. With
    // types nonzero, 0, nonzero, slot 0 is compared, while slot 1 ends the chain and slot 2 is
    // skipped even though it holds a trophy.
    bool chained = true;
    for (int k = 0; k < CGameLevelData::kTrophySlots; ++k)
    {
        // Score targets and ranks do not depend on the chain, so they are compared in every slot,
        // including those after an empty trophy.
        Require(level.m_nScoreTarget[k] == again.m_nScoreTarget[k] &&
                    level.m_nRankEarned[k] == again.m_nRankEarned[k],
                "targets and ranks read back");
        // A trophy after none (kept from an earlier element) is written but not read again.
        chained = chained && level.m_nTrophyType[k] != 0;
        Require(!chained || (level.m_nTrophyType[k] == again.m_nTrophyType[k] &&
                             level.m_nTrophyValue[k] == again.m_nTrophyValue[k]),
                "trophies of the chain read back");
    }
    return 0;
}

#ifdef RE_FUZZ_ENTRY
// libFuzzer calls this function by its exact unmangled name, hence the C linkage.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return LevelInfoFuzzOne(data, size);
}
#endif
