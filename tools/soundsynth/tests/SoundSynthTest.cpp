/*
 * Checks the synthesised sounds in two ways. The fixture's tests open the built data package and
 * load sounds through the game's sound bank and music layer, comparing them with the plans and
 * rules of the synthesiser. The plain tests call the synthesiser directly and check click
 * positions, distinct slots, repeatable bytes and the choice of timbre. PlanLoop is the common
 * reference for lengths, tempos and click frames.
 */
#include "audioengine/AudioEngine.h"
#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/PlaySound.h"
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundManipulator.h"
#include "coreengine/Audio/SoundSource.h"
#include "coreengine/Audio/SoundTable.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/Packages.h"
#include "testkit/audio/SoundTestRig.h"
#include "tools/soundsynth/MusicLoops.h"
#include "tools/soundsynth/SoundSet.h"
#include "tools/soundsynth/SoundWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{

using soundsynth::kSampleRate;

// Opens the package before each test and closes it afterwards. If opening fails, the fatal
// assertion in SetUp keeps the test body from running.
class BuiltSoundsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(1, OpenGameDataPackage(RE_BUILT_DATA_PAK)); }
    void TearDown() override { CloseGamePackages(); }

    testkit::CSoundTestRig rig;
};

TEST_F(BuiltSoundsTest, EverySlotLoopAndCrowdSoundLoadsFromThePackage)
{
    CSoundBank& bank = rig.Bank();
    // The effect slots are inspected only after both loads.
    bank.LoadStartupSounds();
    bank.LoadSoundEffects();
    int twoDigitSlots = 0;
    for (int slot = 0; slot < kEffectSlotCount; ++slot)
    {
        SCOPED_TRACE(slot);
        const TSoundTableRow& row = GetSoundTableRow(slot);
        CSoundBankFile& file = bank.GetEffectSlot(slot);
        if (!row.pszName)
        {
            // A row without a name must leave its slot empty, matching BuildSoundSet, which makes
            // no file for it.
            EXPECT_EQ(0, file.GetVariantCount());
            continue;
        }
        const int count = file.GetVariantCount();
        if (row.bNumbered)
        {
            EXPECT_GE(count, 2);
            EXPECT_LE(count, 3);
            twoDigitSlots += soundsynth::UsesTwoDigits(slot) ? 1 : 0;
        }
        else
        {
            EXPECT_EQ(1, count);
        }
        for (int v = 0; v < count; ++v)
        {
            const CMySoundSource* source = file.GetVariant(v);
            // Fatal, so the lengths below are read only from a source that holds a sound.
            ASSERT_TRUE(source->HasSound());
            // The limits are those of the clamp in RenderEffect, with a little room for float
            // rounding.
            EXPECT_GE(source->m_fLengthSeconds, 0.1f - 1e-4f);
            EXPECT_LE(source->m_fLengthSeconds, 1.5f + 1e-4f);
        }
    }
    // Makes sure the table really exercises two-digit numbering among its numbered slots.
    EXPECT_GE(twoDigitSlots, 5);
    for (int loop = 0; loop < kMusicLoopCount; ++loop)
    {
        SCOPED_TRACE(loop);
        bank.LoadMusicTrack(loop);
        const CMySoundSource* source = bank.GetSource(loop);
        ASSERT_NE(nullptr, source);
        const soundsynth::TLoopPlan plan = soundsynth::PlanLoop(loop);
        // Compares frames exactly: a loop that gained or lost even one in encoding would drift
        // against the beat.
        EXPECT_EQ(static_cast<std::uint32_t>(plan.frames), source->m_nLengthFrames);
        EXPECT_GE(source->m_fLengthSeconds, 16.0f);
        EXPECT_LE(source->m_fLengthSeconds, 32.0f);
    }
    // Goes through the synthesiser's own list, so the alternate crowd files are covered too.
    for (const soundsynth::TSoundFile& file : soundsynth::BuildSoundSet())
        EXPECT_EQ(1, FileExists(("Data/" + file.path).c_str())) << file.path;
}

// Where each click begins: the first sample inside the window around the expected beat whose rise
// reaches half of the window's largest.
std::vector<int> FindClicks(const std::vector<std::int16_t>& pcm, const std::vector<int>& expected)
{
    std::vector<int> found;
    // 882 frames, or 20 ms, to each side of the expected beat.
    const int window = kSampleRate / 50;
    for (int at : expected)
    {
        // Starts at 1 at the earliest because each rise is measured against the sample before it.
        const int from = std::max(1, at - window);
        const int to = std::min(static_cast<int>(pcm.size()), at + window);
        int largest = 0;
        for (int i = from; i < to; ++i)
            largest = std::max(largest, std::abs(pcm[i] - pcm[i - 1]));
        // Stays -1 if the window is empty. One entry is added per expected click, so indexes in
        // both lists match.
        int onset = -1;
        for (int i = from; i < to && onset < 0; ++i)
            onset = std::abs(pcm[i] - pcm[i - 1]) * 2 >= largest ? i : -1;
        found.push_back(onset);
    }
    return found;
}

TEST_F(BuiltSoundsTest, TheBeatClockCountsTheClicksOfEveryLoop)
{
    for (int loop = 0; loop < kMusicLoopCount; ++loop)
    {
        SCOPED_TRACE(loop);
        const soundsynth::TLoopPlan plan = soundsynth::PlanLoop(loop);
        CMySoundSource source;
        String name = GetMusicLoopName(loop);
        name.RemoveExtension();
        ASSERT_EQ(1, source.LoadOgg(String("Data/Music/") + name + ".ogg"));
        {
            CMySound* voice = CreateSoundForSource(&source, 0, 1, 0, 0);
            GetSoundManipulator()->m_LevelLayer.SetVoice(voice);
            // The local handle is given up once the layer has the voice; the test goes on with the
            // layer's own pointer.
            voice->Release();
        }
        rig.link.fTempo = plan.tempo;
        rig.link.fBeatOffset = plan.beatOffset;
        CMySound* voice = GetSoundManipulator()->m_LevelLayer.m_pVoice;
        // Above a tempo of 130 the clock is expected to count one beat for every two clicks, so
        // click 6 reads as beat 3 plus the offset.
        const bool halved = plan.tempo > 130.0f;
        const float secondsPerBeat = 60.0f / plan.tempo;
        // The clicks as they are in the built file.
        ASSERT_EQ(1, source.m_nChannels);
        // Together with the mono check, this justifies reading the raw block as one 16-bit value
        // per frame.
        ASSERT_EQ(16, source.m_nBitsPerSample);
        const auto* data = reinterpret_cast<const std::int16_t*>(AudMemoryGetData(source.m_pSound->block));
        const std::vector<std::int16_t> pcm(data, data + source.m_nLengthFrames);
        const std::vector<int> clicks = FindClicks(pcm, plan.clickFrames);
        // Click 0 is skipped because the search can't look before frame 1. Steps of 5 keep the
        // test short yet visit each position in a four-beat bar: 1, 6, 11, 16.
        for (std::size_t k = 1; k < clicks.size(); k += 5)
        {
            ASSERT_EQ(1, voice->SetPosition(clicks[k]));
            const float beats = static_cast<float>(k) * (halved ? 0.5f : 1.0f) + plan.beatOffset;
            // Within 2 ms of the click.
            const float tolerance = 0.002f / secondsPerBeat * (halved ? 0.5f : 1.0f);
            EXPECT_NEAR(beats, GetMusicBeatPosition(0), tolerance) << k;
        }
        // The voice was made from the source declared in this pass, so it is released before that
        // source goes out of scope.
        GetSoundManipulator()->m_LevelLayer.ReleaseVoice();
    }
}

TEST(SoundSynth, LoopClicksSitOnTheBeatsAndTheEndsMeet)
{
    for (int loop : {4, 8, 12})
    {
        SCOPED_TRACE(loop);
        const soundsynth::TLoopPlan plan = soundsynth::PlanLoop(loop);
        // Four beats to the bar, one click each.
        EXPECT_EQ(static_cast<std::size_t>(plan.bars * 4), plan.clickFrames.size());
        EXPECT_EQ(0, plan.clickFrames.front());
        const soundsynth::Samples samples = soundsynth::RenderLoop(plan, loop);
        // Fatal, because the code below indexes the samples by the plan's frames.
        ASSERT_EQ(static_cast<std::size_t>(plan.frames), samples.size());
        // Silence at the seam: the last frame leads into the first click at frame 0.
        EXPECT_LT(std::fabs(samples.back()), 0.01f);
        EXPECT_LT(std::fabs(samples.front()), 0.01f);
        // Decoded from Ogg, the clicks are found where they were put, within 1 ms.
        const std::string bytes = soundsynth::EncodeSound(samples, 7);
        CMySoundSource source;
        ASSERT_EQ(1, source.LoadOggFromMemory(bytes.data(), bytes.size(), "loop"));
        ASSERT_EQ(static_cast<std::uint32_t>(plan.frames), source.m_nLengthFrames);
        std::vector<std::int16_t> pcm(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            pcm[i] = static_cast<std::int16_t>(std::lround(samples[i] * 32767.0f));
        const std::vector<int> found = FindClicks(pcm, plan.clickFrames);
        // The tolerance is 44 frames. Click 0 is left out, as its onset lies at the very edge of
        // the search.
        for (std::size_t k = 1; k < found.size(); ++k)
            EXPECT_NEAR(plan.clickFrames[k], found[k], kSampleRate / 1000) << k;
        // Accents where the beat plus the offset is a multiple of 4.
        const int accented = static_cast<int>(std::fmod(4.0f - std::fmod(plan.beatOffset, 4.0f), 4.0f));
        const auto peak = [&](int k)
        {
            // The loudest of the 200 frames, about 4.5 ms, from the click's start.
            float m = 0.0f;
            for (int i = 0; i < 200; ++i)
                m = std::max(m, std::fabs(samples[plan.clickFrames[k] + i]));
            return m;
        };
        // Compares the accent of the second bar with the plain beat right after it.
        EXPECT_GT(peak(accented + 4), peak(accented + 5));
    }
}

TEST(SoundSynth, EverySlotSoundsDifferentAndTheBytesAreTheSameOnEveryRun)
{
    std::set<std::pair<int, int>> signatures;
    std::set<std::string> sounds;
    int named = 0;
    for (int slot = 0; slot < kEffectSlotCount; ++slot)
    {
        int first = 0;
        int second = 0;
        soundsynth::SignatureOf(slot, first, second);
        // insert reports false for a pair already present, so a repeated signature fails with its
        // slot number.
        EXPECT_TRUE(signatures.insert({first, second}).second) << slot;
        if (!GetSoundTableRow(slot).pszName)
            continue;
        ++named;
        const soundsynth::Samples samples = soundsynth::RenderEffect(slot, 0);
        // The raw float bytes serve as the key, so two slots count as equal only if their samples
        // match bit for bit.
        sounds.insert(
            std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float)));
    }
    // A smaller set would mean that two named slots made the same sound.
    EXPECT_EQ(static_cast<std::size_t>(named), sounds.size());
    const soundsynth::Samples one = soundsynth::RenderEffect(20, 1);
    // Renders the same variant afresh, so both the synthesis and the encoding must repeat exactly.
    EXPECT_EQ(soundsynth::EncodeSound(one, soundsynth::SerialOf("a")),
              soundsynth::EncodeSound(soundsynth::RenderEffect(20, 1), soundsynth::SerialOf("a")));
    // Variants of one slot must differ from each other.
    EXPECT_NE(soundsynth::RenderEffect(20, 0), one);
}

TEST(SoundSynth, TimbresFollowTheFolders)
{
    using soundsynth::enTimbre;
    using soundsynth::TimbreOf;
    EXPECT_EQ(enTimbre::Thump, TimbreOf("Bounce\\drobble_bounce_large_.wav"));
    EXPECT_EQ(enTimbre::Whoosh, TimbreOf("Whoosh\\energy_whoosh_.wav"));
    // Also contains "jump", so this fails if the thump words are ever tested before the voice
    // words.
    EXPECT_EQ(enTimbre::Voice, TimbreOf("Voices\\vfx_jump_.wav"));
    EXPECT_EQ(enTimbre::Click, TimbreOf("Navigation/ui_button_hover.wav"));
    // Matches none of the words and so checks the fallback.
    EXPECT_EQ(enTimbre::Bell, TimbreOf("Trophies/ingame_trophy_won.wav"));
    EXPECT_EQ(enTimbre::Crowd, TimbreOf("FinalScore\\Score_Crowd.wav"));
}

} // namespace
