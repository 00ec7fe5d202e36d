#pragma once

#include "powder/App/GameVideo.h"

#include <string>
#include <vector>

// A video whose time the test moves: each advancing Update adds one 1/60 s frame while it is not
// paused; in play-once mode it stops at its duration.
class CScriptedVideo final : public IGameVideo
{
public:
    CScriptedVideo(std::string name, float fDuration) : m_Name(std::move(name)), m_fDuration(fDuration) {}

    const char* GetName() const override { return m_Name.c_str(); }
    float GetTime() const override { return m_fTime; }
    void SetTime(float fSeconds) override { m_fTime = fSeconds; }
    float GetDuration() const override { return m_fDuration; }
    int GetCurrentFrame() const override { return static_cast<int>(m_fTime * 60.0f); }
    void SetPlayMode(int nMode) override
    {
        m_nPlayMode = nMode;
        m_bPaused = 0;
        ++m_nStarts;
    }
    void Pause() override { m_bPaused = 1; }
    int IsPaused() const override { return m_bPaused; }
    void Update(int bAdvance) override
    {
        ++m_nUpdates;
        if (!bAdvance || m_bPaused)
            return;
        m_fTime += 1.0f / 60.0f;
        if (m_nPlayMode == kPlayOnce && m_fTime > m_fDuration)
            m_fTime = m_fDuration;
    }
    void Render(const RECT& rect, float fOpacity) override
    {
        m_Renders.push_back(rect);
        m_fLastOpacity = fOpacity;
    }
    void SetRatio(float fRatio) override { m_fRatio = fRatio; }

    std::string m_Name;
    float m_fDuration;
    float m_fTime = 0.0f;
    int m_nPlayMode = -1;
    int m_bPaused = 0;
    int m_nStarts = 0;
    int m_nUpdates = 0;
    float m_fRatio = 1.0f;
    float m_fLastOpacity = 0.0f;
    std::vector<RECT> m_Renders;
};
