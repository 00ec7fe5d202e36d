// The save game reader's libFuzzer target. The entry point itself is compiled only into the fuzzer
// (RE_FUZZ_ENTRY), because the test program links the body to replay the seed corpus.

#include "powder/fuzz/SaveGameFuzz.h"

#include "coreengine/Templates/MemoryStream.h"
#include "powder/App/SaveGame.h"
#include "powder/App/UserInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "save game reader broke a rule: %s\n", rule);
        std::abort();
    }
}

// Everything the file stores, flattened for comparison.
std::vector<std::uint32_t> Stored(const CUserInformation& profile)
{
    // The order of values is fixed, and the stage and level counts are stored along with the
    // records. Without them, stages of 1 and 2 levels could flatten to the same list as stages of
    // 2 and 1.
    std::vector<std::uint32_t> values = {profile.MammothCount, profile.TotalStunts, profile.TotalBombs,
                                         profile.TotalScore, profile.BestAllTimeCombo};
    values.insert(values.end(), profile.StuntCount, profile.StuntCount + 12);
    for (const auto& theme : profile.Themes)
    {
        values.insert(values.end(),
                      {static_cast<std::uint32_t>(theme->m_Stages.size()), theme->Complete,
                       theme->NumLevelsWith1Star, theme->NumLevelsWith2Star, theme->NumLevelsWith3Star});
        for (const auto& stage : theme->m_Stages)
        {
            values.insert(values.end(), {static_cast<std::uint32_t>(stage->m_Levels.size()),
                                         static_cast<std::uint32_t>(stage->Complete)});
            for (const auto& level : stage->m_Levels)
            {
                values.insert(values.end(), {static_cast<std::uint32_t>(level->Star1),
                                             static_cast<std::uint32_t>(level->Star2),
                                             static_cast<std::uint32_t>(level->Star3),
                                             static_cast<std::uint32_t>(level->Complete),
                                             level->BestComboEver, level->BestStunts, level->BestScore});
                // A negative trophy wraps, -1 becoming 0xFFFFFFFF, but different values stay
                // different, which is all the comparison needs.
                for (int trophy : level->Trophy)
                    values.push_back(static_cast<std::uint32_t>(trophy));
            }
        }
    }
    return values;
}

// A profile with something in it, which a refused input must leave as it was.
void FillProfile(CUserInformation& profile)
{
    // The selection goes from theme to stage to level and must be complete before
    // CurrentLevelRecord is dereferenced below.
    profile.SelectTheme(1);
    profile.SelectStage(0);
    profile.SelectLevel(2);
    // Nonzero values at the level and the profile level, so that a reader wiping either to zero
    // before refusing changes what Stored returns.
    profile.CurrentLevelRecord->BestScore = 4321;
    profile.TotalScore = 17;
    profile.MammothCount = 3;
}

} // namespace

int SaveGameFuzzOne(const std::uint8_t* data, std::size_t size)
{
    CMemoryStream stream;
    // An empty input leaves the stream as constructed, and memcpy is not called with a data
    // pointer that may be null.
    if (size > 0)
    {
        Require(stream.SetSize(size) == 1, "the input fits in memory");
        std::memcpy(stream.GetData(), data, size);
    }
    CUserInformation profile;
    FillProfile(profile);
    // Has to be taken after FillProfile and before the read, as it is the reference for a refused
    // input.
    const std::vector<std::uint32_t> before = Stored(profile);
    const bool read = profile.ReadSaveGame(stream) == 1;
    // Checked in both directions: the reader may neither take an image the check rejects nor
    // refuse one it accepts.
    Require(read == IsSoundSaveImage(data, size), "the reader and the soundness check agree");
    if (!read)
    {
        Require(Stored(profile) == before, "a refused input leaves the profile as it was");
        // Stored does not cover the selection, so it needs a check of its own.
        Require(profile.CurrentLevelRecord != nullptr, "a refused input keeps the selection");
        return 0;
    }
    // After a successful read the caller has to select a level again before using
    // CurrentLevelRecord.
    Require(profile.CurrentLevelRecord == nullptr, "an accepted input drops the old selection");
    CMemoryStream written;
    Require(profile.WriteSaveGame(written) == 1, "an accepted profile can be written");
    Require(IsSoundSaveImage(written.GetData(), written.GetSize()), "what is written is sound");
    CUserInformation again;
    Require(again.ReadSaveGame(written) == 1, "what is written reads back");
    // Profiles are compared, not bytes, so the written file may differ from the input as long as
    // it stores the same values.
    Require(Stored(again) == Stored(profile), "what is written reads back to the same profile");
    return 0;
}

#ifdef RE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return SaveGameFuzzOne(data, size);
}
#endif
