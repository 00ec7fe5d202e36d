#pragma once

#include "coreengine/Templates/String.h"
#include "coreengine/XML/SAXCallback.h"

#include <cstdint>

class CXMLWriter;

// One event's level description, "LevelInfo.XML": the map it plays, its look and sound, speed and
// scale, its type and difficulty, star targets and rank rewards, in-event trophies, the training it
// teaches, the ability it unlocks, its place in the unlock chain and its map's checksum. The
// catalogue holds one per event and one per stage as the stage's base; the scene reads the current
// one. The file is one `LevelInfo` element with everything in attributes (names in any letter case,
// the first of a repeated name counts).
class CGameLevelData : public ISAXCallback
{
public:
    static constexpr int kTrophySlots = 3;
    // "TrophyType" names in-event trophies 1..24; anything else is no trophy.
    static constexpr int kLastTrophyType = 24;
    // "TrainingType" 0..11; 11 is the general training, which any larger value also reads as.
    static constexpr int kLastTrainingType = 11;
    static constexpr int kNoAbilityUnlock = 12;
    // "UnlockingFlags" bits.
    static constexpr std::uint32_t kCompanionEvent = 1;
    static constexpr std::uint32_t kKeyEvent = 2;
    // "TargetType" of an event that takes no number in its stage.
    static constexpr int kUnnumberedEvent = 4;

    CGameLevelData();
    CGameLevelData(const CGameLevelData&) = default;
    CGameLevelData& operator=(const CGameLevelData&) = default;
    ~CGameLevelData() override = default;

    // Reads the file (packages first, then disk) and counts the round files beside it. A file that
    // cannot be read or parsed changes nothing but the round count.
    void Load(const String& path);
    // Writes the file; it replaces the previous one only once all of it is written. 1 on success.
    // NumPlayers is written only for two players (one is the default).
    int Save(const String& path) const;
    // Writes the one element into an open writer and closes it; 1 when the document is complete.
    int Write(CXMLWriter& writer) const;
    // How many of the three trophy types are set.
    int GetTrophyCount() const;
    // "Round1.XML", "Round2.XML" ... in the folder (ending in a separator), up to the first missing;
    // under "--edit" an event folder the editors' overlay holds is counted there alone.
    static int CountRounds(const String& folder);

    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override;

    int IsCompanionEvent() const { return (m_dwUnlockingFlags & kCompanionEvent) != 0; }
    int IsKeyEvent() const { return (m_dwUnlockingFlags & kKeyEvent) != 0; }
    // The unnumbered event is the stage's tutorial: it has no star targets to count out, so its end
    // shows the short summary that always grants the first star instead of a score screen.
    bool IsTutorial() const { return m_nTargetType == kUnnumberedEvent; }

    String m_strFolder;
    String m_strDisplayName;
    String m_strMapName;
    String m_strBackground;
    String m_strMusic;
    float m_fScale = 1.0f;
    // Scales simulated time: one physics step covers Speed x 1/600 s.
    float m_fSpeed = 1.0f;
    String m_strLEDScreenCMF;
    String m_strLEDContent;
    // 0 Easy, 1 Medium, 2 Hard, 3 Extreme.
    int m_nDifficulty = 0;
    int m_nNumPlayers = 1;
    std::uint32_t m_dwLevelCRC32 = 0;
    // The event's number in its stage (1, 2, ...), -1 for an unnumbered event; set by the catalogue.
    int m_nEventNumber = 0;
    int m_bLocked = 1;
    // Unlocked and not completed yet.
    int m_bOpen = 0;
    // 10 training, 20 Master Shots, 30 Freestyle, 40 Diz Eduvor Oruzivoz, 50 Combo Rush, 60 Pro
    // Qualification; 4 unnumbered.
    int m_nTargetType = 0;
    static constexpr int kTrainingType = 10;
    int m_nASTimeLimit = 60;
    int m_nScoreTarget[kTrophySlots] = {};
    // A type of 0 ends the list.
    int m_nTrophyType[kTrophySlots] = {};
    int m_nTrophyValue[kTrophySlots] = {};
    int m_nRankEarned[kTrophySlots] = {5, 5, 5};
    int m_nTrainingType = 0;
    int m_nAbilityUnlock = kNoAbilityUnlock;
    std::uint32_t m_dwUnlockingFlags = 0;
    int m_nRoundCount = 0;

private:
    void ReadStrings(const TXMLAttribute* attributes, int count);
    void ReadNumbers(const TXMLAttribute* attributes, int count);
    void ReadTrophies(const TXMLAttribute* attributes, int count);
};

// Bit 0 of a level checksum in memory is flipped on processors that once computed it differently (the
// settings' non-Intel flag): the reader and writer of "LevelInfo.XML" flip it on the way in and out and
// the level world flips what it computes, so the file holds the same value everywhere.
std::uint32_t LevelChecksumProcessorFlip();
