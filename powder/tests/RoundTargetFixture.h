#pragma once

#include "powder/Round/RoundTarget.h"
#include "powder/tests/SceneFixture.h"
#include "testkit/game/RecordingGameManager.h"
#include "testkit/game/RecordingSoundPlayer.h"
#include "testkit/game/RecordingTargetSprites.h"

#include <climits>
#include <memory>

// A scene with recorded sounds and target pictures, and a game manager whose clock the tests set.
class RoundTargetTest : public SceneTest
{
protected:
    // The game manager comes after the scene, as in the running game: a scene made under a manager
    // would read the event's colour file.
    void SetUp() override
    {
        SceneTest::SetUp();
        manager = std::make_unique<CRecordingGameManager>();
    }
    void TearDown() override
    {
        manager.reset();
        SceneTest::TearDown();
    }

    static constexpr int kSlide = 6;
    static constexpr int kStuntCount = 2;
    static constexpr int kComboCount = 3;
    static constexpr int kRetries = 1;
    static constexpr int kHammer = 13;
    static constexpr int kMetSound = 76;
    static constexpr int kShownSound = 75;
    static constexpr int kMissedSound = 77;

    static CRoundTarget Target(int nType, int nCount, int nProgress = 0)
    {
        CRoundTarget target;
        target.m_nType = nType;
        target.m_nCount = nCount;
        target.m_nProgress = nProgress;
        target.m_fPosX = 300.0f;
        target.m_fPosY = 200.0f;
        return target;
    }

    void SetGameTime(int nFrames) { manager->m_nFrameCount = nFrames; }
    void SetSceneTime(float fSeconds) { scene->m_fSceneTime = fSeconds; }
    float GameSeconds(int nFrames) const { return static_cast<float>(nFrames) * manager->m_fFrameStep; }
    CRecordingTargetSprites::TSprite& SpriteOf(const CRoundTarget& target)
    {
        return CRecordingTargetSprites::Of(target.m_pSprite);
    }

    std::unique_ptr<CRecordingGameManager> manager;
    CRecordingSoundPlayer sounds;
    CRecordingTargetSprites sprites;
};
