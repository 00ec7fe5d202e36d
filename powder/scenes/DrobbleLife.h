#pragma once

#include "powder/scenes/MapStory.h"

// One Drobble's life: it is thrown in onto its home on the floor platform, launched from rest once it
// is ready, given a plain mid-air action once it flies, and followed through the spent action's spin
// until 2.5 s into it. Every change of the group's state or action mode is noted with the time, the
// speed and the stunts and sounds recorded so far.
class CDrobbleLifeStory final : public CMapStory
{
public:
    // Where the Drobble's home lies: on the sample map's floor platform.
    static constexpr float kHomeX = 330.0f;
    static constexpr float kHomeY = 280.0f;

    explicit CDrobbleLifeStory(const char* pszMapPath);

    CPowderGroup& Drobble() { return *m_pDrobble; }

private:
    enum EPhase
    {
        kEntering,
        kSettling,
        kLaunched,
        kActing,
        kSpinning
    };
    void Direct() override;
    void NoteChanges();
    void Enter(EPhase phase);
    // Largest distance of a ball from its home, taken back over the last integration.
    float LandingDistanceFromHome();

    CPowderGroup* m_pDrobble = nullptr;
    EPhase m_Phase = kEntering;
    float m_fPhaseStart = 0.0f;
    int m_nLastState = -1;
    int m_nLastMode = -1;
};
