#pragma once

#include "coreengine/Templates/String.h"

#include <cstdint>

// One event's level description as the catalogue reads it from "LevelInfo.XML". Only the values the
// level world reads so far are declared here; the catalogue adds the rest.
class CGameLevelData
{
public:
    float m_fScale = 1.0f;
    // Scales simulated time: one physics step covers Speed x 1/600 s.
    float m_fSpeed = 1.0f;
    std::uint32_t m_dwLevelCRC32 = 0;
    int m_nNumPlayers = 1;
    // The event's type ("TargetType": 10 training ... 60), its training kind and its difficulty 0..3.
    int m_nTargetType = 0;
    int m_nTrainingType = 0;
    int m_nDifficulty = 0;
    String m_strBackground;
    // "MapName": the map file in the maps folder; "AS_TimeLimit": seconds of an air-strike event.
    String m_strMapName = "No Map Defined";
    int m_nASTimeLimit = 60;
    // "TrophyType_1..3" and "TrophyValue_1..3": the event's trophies; a type of 0 ends the list.
    int m_anTrophyType[3] = {};
    int m_anTrophyValue[3] = {};
    // "ScoreTarget_1Stars..3Stars" and "AbilityUnlock" (12 none).
    int m_nScoreTarget[3] = {};
    int m_nAbilityUnlock = 12;
};
