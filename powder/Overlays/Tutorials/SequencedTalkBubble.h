#pragma once

#include "powder/Overlays/Tutorials/TalkBubble.h"

#include <cstdint>

class CTempSprite;

// The start frame of a bubble that is not showing.
inline constexpr int kClosedBubbleFrame = static_cast<int>(0x80000001u);
inline constexpr int kNoSequenceId = -1;

// A talk bubble started and closed by others (scripted conversations), typed out with a voice.
class CSequencedTalkBubble : public CTalkBubble
{
public:
    CSequencedTalkBubble() { m_nKind = kTutorialSequencedTalkBubble; }

    bool ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error) override;
    void Render(float fFactor) override;
    void RenderOverlay(float fFactor) override;
    void Update() override;
    void Reset() override;
    // Opens the bubble: it is shown and typed out (and holds the game while it asks to).
    virtual void Start();
    // Closes the open bubble.
    virtual void Close();

    // Made while the game is held; borrowed from the sprite list.
    CTempSprite* m_pPauseSprite = nullptr;
    int m_nSequenceId = kNoSequenceId;
    // Game-manager frame at the start.
    int m_nStartFrame = kClosedBubbleFrame;
    int m_bStayWhilePlay = 0;
    int m_bStarted = 0;
    int m_bPauseWhile = 0;
    // Set by every start, cleared by Reset.
    int m_bShownOnce = 0;
    int m_bFullyTyped = 0;
    std::uint32_t m_nVoiceLinesLeft = 0;
    std::uint32_t m_nVoiceLinesTotal = 0;
    String m_VoiceText;
    // White; its alpha is the fade.
    TColorARGB m_FadeColor{0x00FFFFFFu};

protected:
    int WriteAttributes(CXMLWriter& writer) const override;
    // "SequenceID", "PauseWhile", "StayWhilePlay".
    int WriteSequence(CXMLWriter& writer) const;
};
