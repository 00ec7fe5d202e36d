#pragma once

#include "powder/GUI/LevelIntro.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Overlays/TempSpriteList.h"

#include <set>
#include <vector>

// A sprite list for tests: holds sprites of the kinds in m_Kinds and notes the kinds it ends.
class CRecordingSpriteList final : public CTempSpriteList
{
public:
    void KillKind(int nKind) override
    {
        m_Killed.push_back(nKind);
        m_Kinds.erase(nKind);
    }
    bool HasKind(int nKind) const override { return m_Kinds.count(nKind) != 0; }
    int CountOfKind(int nKind) const override { return static_cast<int>(m_Kinds.count(nKind)); }

    std::set<int> m_Kinds;
    std::vector<int> m_Killed;
};

// A level intro for tests: notes the sound cues it plays and does nothing else.
class CRecordingLevelIntro final : public CLevelIntro
{
public:
    void Start() override {}
    void Update() override {}
    void Render() override {}
    void Stop() override {}
    void PlaySoundCue(int nCue) override { m_Cues.push_back(nCue); }

    std::vector<int> m_Cues;
};

// A HUD for tests: builds nothing, counts the resets of its display level, notes the stunt icons and
// trophy awards it shows, and places every stunt icon at m_vIconPosition unless m_bIconHidden.
class CRecordingHUD final : public CGameHUD
{
public:
    CRecordingHUD() : CGameHUD(TBare{}) {}

    void ResetDisplayLevel() override { ++m_nLevelResets; }
    void ShowStuntIcon(CTextureHandle* pIcon) override { m_StuntIcons.push_back(pIcon); }
    void ShowTrophyAward(int nTrophyIndex) override { m_TrophyAwards.push_back(nTrophyIndex); }
    bool GetStuntIconPosition(const CTextureHandle*, D3DXVECTOR3& vPos) const override
    {
        vPos = m_vIconPosition;
        return !m_bIconHidden;
    }

    int m_nLevelResets = 0;
    std::vector<CTextureHandle*> m_StuntIcons;
    std::vector<int> m_TrophyAwards;
    D3DXVECTOR3 m_vIconPosition;
    bool m_bIconHidden = false;
};
