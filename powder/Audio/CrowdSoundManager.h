#pragma once

// The arena's audience. Points scored raise its excitement, which it spends on cheers: the more is
// stored, the heavier the cheers that start, up to four fresh ones at a time. Stunts draw an impressed
// murmur; the level world can cue a disappointed groan and laughter. Nothing reacts in training and
// Master Shots events. Built on the loader thread, then stepped and fed on the main thread.
//
// Two switches stay off in the game: the fade facility (playing reactions faded out when the game
// asks, and a picker that makes room for a heavier cheer by fading lighter ones) and the larger set of
// nineteen cheers in place of the ten.

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "powder/App/CrowdSoundManager.h"

class CCrowdSound;

enum enCrowdCheerSet : int
{
    CROWD_CHEERS_TEN = 0,
    CROWD_CHEERS_NINETEEN = 1,
};

class CCrowdSoundManager final : public ICrowdSoundManager
{
public:
    explicit CCrowdSoundManager(enCrowdCheerSet cheerSet = CROWD_CHEERS_TEN);
    ~CCrowdSoundManager() override;
    CCrowdSoundManager(const CCrowdSoundManager&) = delete;
    CCrowdSoundManager& operator=(const CCrowdSoundManager&) = delete;

    // One reaction per row of the cue table, every number 0.
    void BuildCueTable(enCrowdCheerSet cheerSet);
    // One fixed step: the cheers, then the other reactions.
    void Update() override;
    void UpdateCheers();
    void AddScore(float fAmount) override;
    // One impress sound, once the first 15 s of running time are over.
    void CueCheer() override;
    // A disappointed sound (nonzero) or a laughing one (zero).
    void CueReaction(int bDisappointed) override;
    // Fades playing reactions out when the fade facility is on; otherwise only notes the time.
    void FadeOutPlaying() override;
    void DoNothing() override {}

    // The fade facility's cheer picker: starts the heaviest idle cheer above the index that the free
    // excitement affords, fading lighter playing cheers out until it does. Returns its index or -1.
    int StartHeaviestAffordableCheer(int nAboveIndex);

    float m_fExcitement = 0.0f;
    float m_fPlayingWeight = 0.0f;
    float m_fFreeExcitement = 0.0f;
    float m_fPendingScore = 0.0f;
    float m_fPendingTime = 0.0f;
    DynArray<CCrowdSound*> m_aCheers;
    DynArray<CCrowdSound*> m_aImpress;
    DynArray<CCrowdSound*> m_aDisappointed;
    DynArray<CCrowdSound*> m_aLaughing;
    // The fade facility: the reactions it fades (nothing fills it), its switch, and the time of the
    // last fade request.
    DynArray<CCrowdSound*> m_aFading;
    int m_bFadeEnabled = 0;
    float m_fCueReferenceTime = 0.0f;
    float m_fFadeRequestTime = 0.0f;

private:
    float RunningTime() const;
    void AddCue(DynArray<CCrowdSound*>& list, const char* name, float fWeight);
    void StartCheer(CCrowdSound& cheer, int& nFresh);

    String m_sDataFolder;
};

// Whether the crowd reacts in the current event (not in training and Master Shots events).
bool IsCrowdActiveInEvent();
