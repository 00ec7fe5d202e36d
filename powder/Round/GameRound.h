#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "coreengine/XML/SAXCallback.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Round/LoadInfo.h"
#include "powder/Round/RoundFileProblem.h"
#include "powder/Round/RoundTarget.h"

#include <cfloat>
#include <cstdint>

class CBasicBall;
class CEventRecorder;
class CPowderBall;
class CPowderGroup;
class CTutorialElement;
class CXMLWriter;

inline constexpr int kRoundSpawnSlots = 4;
// The round's start conditions: the scene's round-end flags 1 (the round was over), 3, 4 and 5 of the
// round before, and their combination (flag 1 alone).
inline constexpr int kStartRoundOver = 0;
inline constexpr int kStartFlag3 = 1;
inline constexpr int kStartFlag4 = 2;
inline constexpr int kStartFlag5 = 3;
inline constexpr int kStartCombined = 4;
inline constexpr int kStartConditionCount = 5;

// One round of a level: the records read from its round file, its targets and tutorial elements,
// what it spawned, its two recorded clips and the state of its group entry schedule. The scene's
// round list owns its rounds; a round owns its records, targets, tutorial elements and clips, while
// the objects it spawned belong to the scene.
class CGameRound : public ISAXCallback
{
public:
    CGameRound();
    // Hides the target sprites, deletes clips and tutorial elements, frees every array.
    ~CGameRound() override;
    CGameRound(const CGameRound&) = delete;
    CGameRound& operator=(const CGameRound&) = delete;

    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override;
    int OnElementEnd(const char16_t* name, int nameLength) override;
    // Keeps the parser's complaint as the reason the file is refused.
    void OnError(HRESULT code, const char* message) override;
    void WriteRoundTargets(CXMLWriter& writer) const;

    // CRC-32 over the ball positions and the level's Scale and Speed; stored as the current CRC.
    std::uint32_t CalculateCRC();
    void CountStats();
    int HasActiveTutorialElement() const;
    // Hides the sprite of every target; the target count.
    int HideTargetSprites();
    void ShowMissedTargets();
    // Destroys every powder and group record.
    void ClearLoadInfo();
    // Takes every tutorial element off the scene's shown list and deletes it.
    void ReleaseTutorialElements();
    // This round becomes a copy of the other: its values, targets, records (deep copies) and lists of
    // spawned objects; its own tutorial elements and clips are released and none are taken over.
    void CopyFrom(const CGameRound& other);
    // Rebuilds the records from the live scene (the editor's capture): powders and balls are numbered
    // by their place in the scene's lists, groups by their place in the active list.
    void CaptureScene();
    // Spawns the group record at the spawn index and advances the index; null (with the reason in the
    // log and the world unchanged) when the index is past the records, the record cannot be spawned or
    // the pools lack room for it.
    CPowderGroup* SpawnNextGroup();
    // Every group record from the spawn index on, then the sprites of the tutorial elements.
    void SpawnAllGroups();
    // The groups still to come, at once, and the tutorial elements' sprites.
    void SpawnAllNow();
    // A Drobble record after the one the slot spawned last enters from below the play area; null when
    // there is none.
    CPowderGroup* SpawnInSlot(int nSlot);
    // The next group record enters from outside the play area, left or right, and flies to its place.
    void SpawnFromOutside();
    int HasGroupsToSpawn() const { return m_nSpawnIndex < m_Groups.GetSize() ? 1 : 0; }
    void FailOpenTargets();
    // The tip bubbles of the enforcers that show what to do next open with their popups.
    void StartLinkedBubbles();
    // A new run of the round: run state, targets and tutorial elements reset, the clip branch, all
    // groups at once in the editor or a replay (otherwise they enter in Update), the announcement.
    // The queued billboard's result.
    int Start();
    // The part of Start the scene needs without a new start: no clip branch, no announcement, no spawn.
    void Reset();
    // Once per logic tick: tutorial elements, the entries of groups and the respawn points. 1 when the
    // timed-entry path was reached.
    int Update();
    void UpdateSequencedBubbles();

    float m_fTimeLimit = 30.0f;
    // Position in the level's round list, -1 until the loader sets it.
    int m_nRoundNumber = -1;
    std::uint32_t m_dwCurrentCRC = 0;
    std::uint32_t m_dwSavedCRC = 0;
    // Per entry slot the group record spawned there last; -1 none.
    int m_anSpawnSlots[kRoundSpawnSlots] = {-1, -1, -1, -1};
    // The group record SpawnNextGroup takes next.
    int m_nSpawnIndex = 0;
    float m_fLastEntryTime = -FLT_MAX;
    float m_fEntryDelay = FLT_MAX;
    int m_bManualEntry = 0;
    int m_bEntriesRunning = 0;
    // Four of the scene's round-end flags copied at round start, and their combination.
    int m_abStartConditions[kStartConditionCount] = {};
    int m_bStartCleared = 0;
    int m_bEntrySkipsCoins = 0;
    // Set and cleared only by the scene's logic.
    int m_bLogicFlag = 0;
    // The round's how-to and cinematic recordings; owned, null when the round has none.
    CEventRecorder* m_pHowToClip = nullptr;
    CEventRecorder* m_pCinematicClip = nullptr;
    int m_bComboPending = 0;
    int m_nStuntCount = 0;
    // Read by the trophies at round end.
    int m_nLeftoverCount = 0;
    int m_nMergeCount = 0;
    // Cleared once every group has been spawned.
    int m_bSpawning = 0;
    DynArray<CRoundTarget> m_Targets;
    // By colour index 0..3 (index 3 is the override colour).
    int m_anColorFlags[4] = {};
    DynArray<CTutorialElement*> m_TutorialElements;
    DynArray<PowderLoadInfo> m_Powders;
    DynArray<GroupLoadInfo> m_Groups;
    // Spawned objects by round-wide ball number, powder position and group; they belong to the scene.
    DynArray<CBasicBall*> m_SpawnedBalls;
    DynArray<CPowderBall*> m_SpawnedPowders;
    DynArray<CPowderGroup*> m_SpawnedGroups;
    DynArray<D3DXVECTOR2> m_RespawnPoints;
    DynArray<float> m_RespawnDistances;
    DynArray<std::uint32_t> m_RespawnGroups;
    // Editor statistics.
    int m_nStatBombs = 0;
    int m_nStatBombGroups = 0;
    int m_nStatDrobbleGroups = 0;
    int m_nStatCoinGroups = 0;
    float m_fStatLiquid = 0.0f;
    int m_nNextSequenceId = 0;
    // Reader state.
    int m_bInTargets = 0;
    int m_bInGroup = 0;
    // Round-wide number of the first ball of the last powder read.
    int m_nFirstBallOfLastPowder = 0;
    // Set when the reader refused the file (its name, the line and the reason).
    TRoundFileProblem m_ReadProblem;
    // A stand-in for a round file that was refused: keeps the round numbers of the level and is never
    // saved over the damaged file.
    int m_bStandsInForDamagedFile = 0;
};

// 1 when a round with at least one powder was read into *ppRound, else 0 (and *ppRound null). A
// damaged file is refused whole; pProblem (when given) then says where and why, and stays unset for a
// missing file or one without powders.
int LoadRoundFile(const String& path, CGameRound** ppRound, TRoundFileProblem* pProblem = nullptr);
// all = 1: every round file of the level; 0: the scene's current round again (kept when its file no
// longer loads). A damaged file is reported and stood in for by an empty round, so later rounds keep
// their numbers.
TLevelRoundsResult LoadLevelRounds(const String& folder, int all);
void SaveLevelRounds(const String& folder, int all);
// 0 when the user declined to save a changed round; otherwise the writer's result.
int SaveRoundFile(const String& path, CGameRound* pRound);
