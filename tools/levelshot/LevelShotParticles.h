#pragma once

#include "powder/Scene/SceneSounds.h"
#include "tools/levelshot/LevelShot.h"

#include <cstdio>
#include <string>
#include <vector>

class CGameManager;
class CGameScene;

// The particles a shot asks for, made during its updates as the game would make them, and what the
// shot reports of them: the live records of every slice, the confetti job's time and the splash
// sounds played. While it lives it is the scene's sound player, noting every sound.
class CLevelShotParticles final : public ISceneSoundPlayer
{
public:
    CLevelShotParticles(const TLevelShotOptions& options, CGameManager& manager, CGameScene& scene);
    ~CLevelShotParticles() override;
    CLevelShotParticles(const CLevelShotParticles&) = delete;
    CLevelShotParticles& operator=(const CLevelShotParticles&) = delete;

    // False (the reason printed) when the shape is not one of the game's.
    bool IsReady() const { return m_bReady; }
    // The emissions due before update n of the shot's nUpdates.
    void BeforeUpdate(int nUpdate);
    // Notes the confetti job of the update that ran.
    void AfterUpdate();
    void Report(std::FILE* pOut) const;

    CMySound* Play(int nSoundId, float fVolumeFactor, float fPitch, bool bHold) override;
    void SetVolume(CMySound*, float) override {}
    float GetVolume(CMySound*) override { return 0.0f; }
    void SetPan(CMySound*, float) override {}
    bool IsFinished(CMySound*) override { return true; }
    void Stop(CMySound*) override {}
    void Release(CMySound*) override {}

private:
    void ThrowShape();
    void RainDrops(int nCount);
    void LaunchStreamers();

    TLevelShotOptions m_Options;
    CGameScene& m_Scene;
    class CConfettiShape* m_pShape = nullptr;
    bool m_bReady = true;
    std::vector<double> m_JobTimes;
    std::vector<int> m_Sounds;
    ISceneSoundPlayer* m_pPreviousPlayer = nullptr;
};
