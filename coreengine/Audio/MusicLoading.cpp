/*
 * Loads music loops in worker jobs, swaps them into the menu and level layers, and picks the next
 * loop when one nears its end. HandleDynamicallyLoadedMusic drives this: it collects finished
 * loads, or, with none outstanding, starts the pending loops. Once pending and current loops
 * agree, it follows the playing ones. A pick only stores a new pending number, so the voice itself
 * changes in a later call.
 */
#include "coreengine/Audio/MySound.h"
#include "coreengine/Audio/PlaySound.h"
#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundGameLink.h"
#include "coreengine/Audio/SoundManipulator.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace
{

constexpr char kSource[] = "Audio\\SoundBank";
// A loop hands over this long before its end.
constexpr float kLoopEndWindow = 0.25f;
// A pass through a loop is counted when its position comes back below the first mark, and counting
// re-arms past the second.
constexpr float kPassMark = 2.0f;
constexpr float kPassRearm = 4.0f;
constexpr int kMenuKind = 0;
// Loops 0 and 1, between which the menu choice alternates, stay loaded; UnloadUnusedLoops starts
// after them.
constexpr int kPermanentLoops = 2;

CMySoundSource* LoadedLoop(int nLoop)
{
    // Cast to unsigned, a negative number becomes a huge one, so one comparison rejects both ends
    // of the range.
    CSoundBank* bank = GetSoundBank();
    return bank && static_cast<unsigned>(nLoop) < static_cast<unsigned>(kMusicLoopCount)
               ? bank->GetSource(nLoop)
               : nullptr;
}

// Where a voice is inside its loop: false when it cannot tell (no sound, no length, no position).
struct TLoopPosition
{
    float fLength;
    float fPosition;
    float fInLoop;
};

bool ReadLoopPosition(const CMySound& voice, TLoopPosition& out)
{
    out.fLength = voice.GetLengthSeconds();
    out.fPosition = voice.GetPositionSeconds();
    // The negated test also rejects a length that is not a number. FLT_MAX is finite and needs its
    // own check: it is what a voice without a handle reports.
    if (!(out.fLength > 0.0f) || !std::isfinite(out.fPosition) || out.fPosition == FLT_MAX)
        return false;
    // Position 65 in a loop of 60 seconds gives 5.
    out.fInLoop = std::fmod(out.fPosition, out.fLength);
    return true;
}

void CountPasses(float fPosition, int& nPassCount, int& bPassFlag)
{
    // Two marks with a gap keep one pass from counting twice: with the flag set, readings of 0.1,
    // 1.5, 5 and 0.2 seconds count at 0.1, re-arm at 5 and count again at 0.2.
    if (fPosition < kPassMark && bPassFlag)
    {
        ++nPassCount;
        bPassFlag = 0;
    }
    if (fPosition > kPassRearm && !bPassFlag)
        bPassFlag = 1;
}

} // namespace

void CSoundManipulator::QueueMusicLoad(int nLoop)
{
    CThreadWorkManager& pool = GetThreadWorkManager();
    // The loop number itself travels in the pointer, so the job has no memory to free.
    void* user = reinterpret_cast<void*>(static_cast<std::intptr_t>(nLoop));
    HANDLE done = pool.AcquireEvent();
    if (done && pool.AddWork(RunLoadMusicTrackJob, user, done))
    {
        m_aPendingLoads.Add(done);
        return;
    }
    // A refused job would never signal its event and music changes would stop for good: load here.
    pool.ReleaseEvent(done);
    RunLoadMusicTrackJob(user);
}

void CSoundManipulator::CollectFinishedLoads()
{
    CThreadWorkManager& pool = GetThreadWorkManager();
    int i = 0;
    while (i < m_aPendingLoads.GetSize())
    {
        HANDLE done = m_aPendingLoads[i];
        if (!IsEventSignaled(done))
        {
            ++i;
            continue;
        }
        // The index stays where it is after a removal, because another entry may now sit at this
        // place.
        pool.ReleaseEvent(done);
        m_aPendingLoads.RemoveAtSwap(i);
    }
}

void CSoundManipulator::StartPendingLevelLoop()
{
    if (m_nPendingLevelLoop == m_nCurrentLevelLoop)
        return;
    CMySoundSource* source = LoadedLoop(m_nPendingLevelLoop);
    // Without a loaded source the pending number still differs from the current one, so a later
    // call tries again.
    if (!source)
        return;
    CMySound* voice = CreateSoundForSource(source, 1, 1, 0, 0);
    voice->SetVolume(0.0f);
    // A voice created to wait is not flagged as stopped. Stop sets the flag, which SetTarget and
    // Update look for before they start a voice.
    voice->Stop();
    m_LevelLayer.SetVoice(voice);
    SetLevelMusicTarget(1.0f, 8.0f, 1.0f, 2.5f);
    if (m_bRestartMusic)
    {
        m_LevelLayer.m_bHold = 0;
        voice->SetStopped(0);
        StartLevelMusic();
        DebugLogAt("CSoundManipulator::HandleDynamicallyLoadedMusic", kSource, __LINE__,
                   "LEVEL_MUSIC - Restart %d", m_nPendingLevelLoop);
    }
    else
    {
        m_LevelLayer.m_bHold = 1;
        DebugLogAt("CSoundManipulator::HandleDynamicallyLoadedMusic", kSource, __LINE__,
                   "LEVEL_MUSIC - Starting %d", m_nPendingLevelLoop);
    }
    // The layer took its own reference in SetVoice; this gives back the creator's.
    voice->Release();
    m_nCurrentLevelLoop = m_nPendingLevelLoop;
    m_nLevelPassCount = 0;
    // The flag starts armed, so the first reading below 2 seconds already counts as pass 1.
    m_bLevelPassFlag = 1;
}

void CSoundManipulator::StartPendingMenuLoop()
{
    if (m_nPendingMenuLoop == m_nCurrentMenuLoop)
        return;
    CMySoundSource* source = LoadedLoop(m_nPendingMenuLoop);
    if (!source)
        return;
    // Unlike the level voice, this one does not repeat; FollowMenuLoop has to choose a successor.
    CMySound* voice = CreateSoundForSource(source, 0, 1, 0, 0);
    voice->SetVolume(0.0f);
    // Starts silent, and Update then raises the volume with the target and rate the menu layer
    // already has.
    voice->SetStopped(0);
    m_MenuLayer.SetVoice(voice);
    m_MenuLayer.m_bHold = 0;
    voice->Release();
    m_nCurrentMenuLoop = m_nPendingMenuLoop;
    m_nMenuPassCount = 0;
    m_bMenuPassFlag = 1;
}

void CSoundManipulator::FollowMenuLoop()
{
    CMySound* voice = m_MenuLayer.m_pVoice;
    if (!voice)
        return;
    TLoopPosition at{};
    if (!voice->IsStopped() && ReadLoopPosition(*voice, at))
    {
        CountPasses(at.fPosition, m_nMenuPassCount, m_bMenuPassFlag);
        // A loop of 60 seconds asks for its successor after 59.75.
        if (at.fInLoop > at.fLength - kLoopEndWindow)
            SelectMenuTrack(ChooseNextTrack(kMenuKind));
    }
    // Catches a voice that ended between two calls without a reading in the last quarter second. A
    // second choice in the same call is harmless, because the menu choice depends only on the
    // current loop.
    if (voice == m_MenuLayer.m_pVoice && voice->IsFinished())
        SelectMenuTrack(ChooseNextTrack(kMenuKind));
}

void CSoundManipulator::FollowLevelLoop()
{
    CMySound* voice = m_LevelLayer.m_pVoice;
    TLoopPosition at{};
    if (!voice || voice->IsStopped() || !ReadLoopPosition(*voice, at))
        return;
    CountPasses(at.fPosition, m_nLevelPassCount, m_bLevelPassFlag);
    if (m_bContinuousMusic)
    {
        // The count reaches 2 at the start of the second pass, so the change comes at the end of
        // that pass.
        if (at.fInLoop > at.fLength - kLoopEndWindow && m_nLevelPassCount >= 2)
        {
            m_LevelLayer.SetTarget(0.0f, 8.0f, 1.0f, 2.5f);
            // Each level choice steps the rotation, so it must happen once per change. The new
            // pending number ensures that, as loops are not followed until it has become current.
            SelectLevelTrack(m_nLastLevelKind, ChooseNextTrack(m_nLastLevelKind));
            // Must come after SelectLevelTrack, because ChangeLevelTrack clears this flag. With it
            // set, the next loop starts without waiting for StartLevelMusic.
            m_bRestartMusic = 1;
        }
        return;
    }
    if (at.fPosition > at.fLength - kLoopEndWindow)
    {
        // The level loop has played once: the menu music takes over.
        const int next = ChooseNextTrack(kMenuKind);
        // With its voice gone, the level layer is no longer followed, so this handover runs once.
        m_LevelLayer.ReleaseVoice();
        SelectMenuTrack(next);
        SetMenuMusicTarget(1.0f, 1.0f, 1.0f, 10.0f);
        SetLevelMusicTarget(0.0f, 1.0f, 1.0f, 10.0f);
    }
}

void CSoundManipulator::UnloadUnusedLoops()
{
    CSoundBank* bank = GetSoundBank();
    if (!bank)
        return;
    for (int loop = kPermanentLoops; loop < kMusicLoopCount; ++loop)
    {
        if (loop != m_nCurrentLevelLoop && loop != m_nCurrentMenuLoop)
            bank->UnloadMusicTrack(loop);
    }
}

void CSoundManipulator::HandleDynamicallyLoadedMusic()
{
    // Read before collecting, so the call that collects the last load starts nothing yet; the
    // pending loops start in the next one.
    const bool loading = m_aPendingLoads.GetSize() > 0;
    if (loading)
    {
        CollectFinishedLoads();
    }
    else
    {
        StartPendingLevelLoop();
        StartPendingMenuLoop();
    }
    const bool settled =
        m_nPendingLevelLoop == m_nCurrentLevelLoop && m_nPendingMenuLoop == m_nCurrentMenuLoop;
    if (!loading && settled)
    {
        FollowMenuLoop();
        FollowLevelLoop();
    }
    // Compared afresh, because following a loop may just have chosen another. Unloading then could
    // drop the pending loop before it starts.
    if (m_nPendingLevelLoop == m_nCurrentLevelLoop && m_nPendingMenuLoop == m_nCurrentMenuLoop)
        UnloadUnusedLoops();
}

float GetMusicBeatPosition(int n)
{
    const CMySound* voice = GetSoundManipulator()->m_LevelLayer.m_pVoice;
    if (!voice)
        return 0.0f;
    const float seconds = voice->GetPositionSeconds();
    // Whole milliseconds, as an unsigned count: a position that is no number or out of its range (a
    // voice without sound sits at the largest float) has no beat.
    constexpr float kLargestMilliseconds = 4294967.0f;
    // Written as negations so that a position that is not a number fails too. Converting a float
    // beyond the range of the unsigned type would be undefined.
    if (!(seconds >= 0.0f) || !(seconds < kLargestMilliseconds))
        return 0.0f;
    const float s = static_cast<float>(static_cast<std::uint32_t>(seconds * 1000.0f)) * 0.001f;
    const ISoundGameLink& link = GetSoundGameLink();
    float beatsPerSecond = link.GetMusicBeatsPerSecond();
    // A tempo of 140 is counted at half its beats per second, one of 110 in full. The offset added
    // below is not halved.
    if (link.GetMusicTempo() > 130.0f)
        beatsPerSecond *= 0.5f;
    // Divides by 2 to the power n: beat 12 gives 3 for n = 2.
    return std::ldexp(s * beatsPerSecond + link.GetMusicBeatOffset(), -n);
}
