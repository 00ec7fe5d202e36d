#pragma once

#include "coreengine/Graphics/Video/VideoWrapper.h"

#include <string>
#include <vector>

// A video whose clock is the real player's (each advancing Update adds one 1/60 s step while it is
// not paused; play-once stops at the duration) with nothing to decode: it counts its starts and
// updates and keeps the rectangles it was drawn into.
class CScriptedVideo final : public CVideoWrapper
{
public:
    CScriptedVideo(const std::string& name, float fDuration)
    {
        m_sName = name.c_str();
        m_sPath = name.c_str();
        m_fDuration = fDuration;
        m_fFramesPerSecond = 60.0f;
        m_nFrameCount = static_cast<std::uint32_t>(fDuration * 60.0f) + 1;
        m_nPlayMode = kPlayOnce;
    }

    int SetPlayMode(std::uint32_t mode) override
    {
        ++m_nStarts;
        return CVideoWrapper::SetPlayMode(mode);
    }
    int Update(int advance) override
    {
        ++m_nUpdates;
        return CVideoWrapper::Update(advance);
    }
    void Render(const RECT* pRect, float fOpacity) override
    {
        m_Renders.push_back(pRect ? *pRect : RECT{});
        m_fLastOpacity = fOpacity;
    }

    int OnResetDevice() override { return 0; }
    void OnLostDevice() override {}
    int RecreateTextures() override { return 1; }
    int CreateTextures() override { return 1; }
    int Open(const String&, const String&, int, int) override { return 1; }
    int Preload(const String&, const String&) override { return 1; }
    void CreateInstance(CVideoWrapper*, int) override {}
    void WaitForDecode(int) override {}
    void Reserved12() override {}
    void Reserved13() override {}
    int DecodeFrame(int) override { return 1; }
    void BindTextures(CBaseEffect*) override {}
    int HasAlpha() override { return 0; }

    int m_nStarts = 0;
    int m_nUpdates = 0;
    float m_fLastOpacity = 0.0f;
    std::vector<RECT> m_Renders;
};
