#pragma once

#include "powder/Scene/RoundFlowServices.h"

#include <string>
#include <vector>

// The round flow's services for tests, installed while the object lives: the front end's states and
// pause are what the test sets; every call is noted as text ("menu 16", "stage end", "menu music 1",
// "level music -1", "confetti 12", "confetti both", "cannons reset", "sprite <clip> <segment> <kind>",
// "fade 2", "stars", "message <title>", "pacing reset"); sprites are not made (null).
class CRecordingRoundFlowServices final : public IRoundFlowServices
{
public:
    CRecordingRoundFlowServices() { m_pPrevious = SetRoundFlowServices(this); }
    ~CRecordingRoundFlowServices() override { SetRoundFlowServices(m_pPrevious); }
    CRecordingRoundFlowServices(const CRecordingRoundFlowServices&) = delete;
    CRecordingRoundFlowServices& operator=(const CRecordingRoundFlowServices&) = delete;

    int GetMenuState() override { return m_nMenuState; }
    int GetPendingMenuState() override { return m_nPendingMenuState; }
    int IsMenuPaused() override { return m_bPaused; }
    void SetMenuState(int nState) override
    {
        m_Calls.push_back("menu " + std::to_string(nState));
        m_nPendingMenuState = nState;
    }
    void RequestStageEnd() override { m_Calls.push_back("stage end"); }
    void SetMenuMusicTarget(float fVolume, float, float, float) override
    {
        m_Calls.push_back("menu music " + std::to_string(static_cast<int>(fVolume)));
    }
    void EnsureLevelMusic(int nTrack) override { m_Calls.push_back("level music " + std::to_string(nTrack)); }
    CTempSprite* ShowClipSprite(const TRoundFlowSprite& sprite) override
    {
        m_Calls.push_back("sprite " + std::to_string(sprite.eClip) + " " + std::to_string(sprite.nSegment) +
                          " " + std::to_string(sprite.nKind));
        m_Sprites.push_back(sprite);
        return nullptr;
    }
    void FadeSprite(CTempSprite*, float fFade) override
    {
        m_Calls.push_back("fade " + std::to_string(static_cast<int>(fFade)));
    }
    TStarEvaluation EvaluateLevelStars() override
    {
        m_Calls.push_back("stars");
        return m_Stars;
    }
    void ShowMessage(const char* pszTitle, const char*) override
    {
        m_Calls.push_back(std::string("message ") + pszTitle);
    }
    void ResetFramePacing() override { m_Calls.push_back("pacing reset"); }

    int CountOf(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& call : m_Calls)
            n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    int m_nMenuState = kMenuStatePlaying;
    int m_nPendingMenuState = kMenuStatePlaying;
    int m_bPaused = 0;
    TStarEvaluation m_Stars;
    std::vector<std::string> m_Calls;
    std::vector<TRoundFlowSprite> m_Sprites;

private:
    IRoundFlowServices* m_pPrevious = nullptr;
};
