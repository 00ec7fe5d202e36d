/*
 * Plays two happenings in turn: a pair of touching bodies of one colour merges, then a third body
 * falls on a spike and bursts. The constructor places the pair, and Direct counts steps and moves
 * through the phases from joining to falling to bursting. The pool counts taken just before the
 * drop are the measure for the end: the story closes when they are reached again.
 */
#include "powder/scenes/MergePair.h"

#include "powder/Bodies/PowderBall.h"

#include <cstdio>

namespace
{
// Two 2 x 2 grid bodies (balls 5 apart) whose facing columns press 0.1 into each other.
constexpr int kSide = 2;
constexpr float kBodyX = 250.0f;
// Both bodies have columns 5 apart, so the left one's second column and the right one's first are
// 9.9 - 5 = 4.9 apart, 0.1 less than the ball spacing.
constexpr float kBodyGap = 5.0f + 4.9f;
constexpr float kBodyY = 266.0f;
// Dropped onto the tip of the spike that stands on the floor platform.
const D3DXVECTOR2 kAboveSpike(520.0f, 360.0f);
// Steps the pair rests before the other Drobble is dropped.
constexpr int kStepsBeforeDrop = 300;
// Two groups joining sound by their size.
constexpr int kFirstJoinSound = 9;
constexpr int kLastJoinSound = 12;
// Ten seconds of steps after the drop at the most.
constexpr int kStepsAfterDrop = 6000;
} // namespace

CMergePairStory::CMergePairStory(const char* pszMapPath) : CMapStory(pszMapPath)
{
    // Without the map's lines no bodies are placed; m_pLeft stays null and Direct ends the story
    // at the first step.
    if (!Problems().empty())
        return;
    m_pLeft = World().AddGridBody(D3DXVECTOR2(kBodyX, kBodyY), JELLY_DROBBLE, kSide, kSide);
    CPowderGroup* pRight =
        World().AddGridBody(D3DXVECTOR2(kBodyX + kBodyGap, kBodyY), JELLY_DROBBLE, kSide, kSide);
    if (!m_pLeft || !pRight)
        return;
    m_pLeft->m_Powders[0]->m_nColorID = 0;
    pRight->m_Powders[0]->m_nColorID = 0;
    char szLine[64];
    std::snprintf(szLine, sizeof(szLine), "two Drobbles of colour 0 edge to edge: %d groups", CountGroups());
    Note(szLine);
}

void CMergePairStory::Direct()
{
    if (!m_pLeft)
    {
        End("no bodies: the map did not load");
        return;
    }
    ++m_nSteps;
    switch (m_Phase)
    {
    case kJoining:
        NoteJoin();
        break;
    case kFalling:
    case kBursting:
        WatchSpikedPiece();
        break;
    }
}

void CMergePairStory::NoteJoin()
{
    // The join is reported after the first step only. Of the sounds played so far, the last one
    // numbered 9 to 12 is noted, or 0 when there was none.
    if (m_nSteps == 1)
    {
        char szLine[160];
        const int nJoints = m_pLeft->m_Attachments.GetSize();
        int nJoinSound = 0;
        for (const CRecordingSoundPlayer::TVoice& voice : Sounds().Played())
        {
            if (voice.nSoundId >= kFirstJoinSound && voice.nSoundId <= kLastJoinSound)
                nJoinSound = voice.nSoundId;
        }
        std::snprintf(szLine, sizeof(szLine), "merge pass: %d group%s, %d joint%s, join sound %d",
                      CountGroups(), CountGroups() == 1 ? "" : "s", nJoints, nJoints == 1 ? "" : "s",
                      nJoinSound);
        Note(szLine);
    }
    if (m_nSteps < kStepsBeforeDrop)
        return;
    // Taken before the new body is added, so that its balls and springs are not part of the counts
    // to return to.
    m_BeforeSpikedCounts = PoolCounts();
    m_pSpiked = World().AddDrobble(kAboveSpike);
    if (!m_pSpiked)
    {
        End("no room for the spiked Drobble");
        return;
    }
    m_pSpiked->m_Powders[0]->m_nColorID = 1;
    Note("a Drobble of colour 1 drops onto the spike; pools before it: " + m_BeforeSpikedCounts);
    m_Phase = kFalling;
}

void CMergePairStory::WatchSpikedPiece()
{
    // The group is looked up by its address alone; m_pSpiked is dereferenced only while the scene
    // still lists it, as it may be given back to the pool after that.
    const bool bPresent = Scene().m_Groups.Find(m_pSpiked) >= 0;
    if (m_Phase == kFalling && bPresent && (m_pSpiked->m_Powders.GetSize() > 0) &&
        (m_pSpiked->m_Powders[0]->m_dwFlags & POWDER_HIT))
    {
        Note("the spike strikes the Drobble");
        m_Phase = kBursting;
    }
    if (bPresent)
        return;
    if (m_Phase != kBursting)
        Note("the Drobble left without a strike");
    const std::string counts = PoolCounts();
    // Parts of the burst body may outlast its group, so the counts are compared at each step until
    // they match. The wait is given up after step 300 + 6000 = 6300, about 10.5 seconds at 600
    // steps a second and well inside the story's 30 second limit.
    if (counts == m_BeforeSpikedCounts)
        End("the struck Drobble burst; pools back where they were before it: " + counts);
    else if (m_nSteps > kStepsBeforeDrop + kStepsAfterDrop)
        End("pools not back after the burst: " + counts + " (before: " + m_BeforeSpikedCounts + ")");
}
