#pragma once

#include "powder/scenes/CollisionScene.h"
#include "testkit/game/RecordingSoundPlayer.h"
#include "testkit/game/RecordingStuntFeed.h"

#include <cstdint>
#include <string>
#include <vector>

// One Drobble's life on a map, played without a player: it is thrown in onto its home on the floor
// platform, launched from rest once it is ready, given a plain mid-air action once it flies, and
// followed through the spent action's spin until 2.5 s into it. Sounds and stunts are recorded
// instead of played and scored. Every change of the group's state or action mode is noted as one
// line of text.
class CDrobbleLifeScene
{
public:
    // Where the Drobble's home lies: on the sample map's floor platform.
    static constexpr float kHomeX = 330.0f;
    static constexpr float kHomeY = 280.0f;

    // Loads the map's lines (its file problems are in Problems()) and builds the Drobble. The counted
    // random generator starts from its start words, so every run is the same.
    explicit CDrobbleLifeScene(const char* pszMapPath);
    ~CDrobbleLifeScene();
    CDrobbleLifeScene(const CDrobbleLifeScene&) = delete;
    CDrobbleLifeScene& operator=(const CDrobbleLifeScene&) = delete;

    // One physics step; false once the story has ended (nothing more is stepped then).
    bool Step();
    bool IsOver() const { return m_Phase == kOver; }
    // Lines noted since the last call.
    std::vector<std::string> TakeNotes();
    const std::vector<std::string>& Problems() const { return m_Problems; }
    int GetLineCount() const { return m_nLines; }

    CGameScene& Scene() { return m_World.Scene(); }
    CPowderGroup& Drobble() { return *m_pDrobble; }
    std::uint64_t PositionHash();
    const CRecordingSoundPlayer& Sounds() const { return m_Sounds; }
    const CRecordingStuntFeed& Stunts() const { return m_Stunts; }

private:
    enum EPhase
    {
        kEntering,
        kSettling,
        kLaunched,
        kActing,
        kSpinning,
        kOver
    };
    void Direct();
    void NoteChanges();
    void Note(const char* pszWhat);
    // Largest distance of a ball from its home, taken back over the last integration.
    float LandingDistanceFromHome();
    float SceneTime() { return Scene().m_fSceneTime; }

    // Declared first: the groups still hold voices when the world goes.
    CRecordingSoundPlayer m_Sounds;
    CRecordingStuntFeed m_Stunts;
    CCollisionScene m_World;
    CPowderGroup* m_pDrobble = nullptr;
    std::vector<std::string> m_Problems;
    std::vector<std::string> m_Notes;
    int m_nLines = 0;
    EPhase m_Phase = kEntering;
    float m_fPhaseStart = 0.0f;
    int m_nLastState = -1;
    int m_nLastMode = -1;
};
