#pragma once

#include "powder/Overlays/Tutorials/TalkBubble.h"

#include <cstdint>

class CTempSprite;

// The start frame of a bubble that is not showing.
inline constexpr int kClosedBubbleFrame = static_cast<int>(0x80000001u);
inline constexpr int kNoSequenceId = -1;
// The game timer that paces the voice lines, and the clip event that carries a line's length.
inline constexpr int kVoiceLineTimer = 52;
inline constexpr std::uint32_t kVoiceLineEvent = 32;

// The mouth's pattern for a voice line's variant.
const char* LipPattern(int nVariant);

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
    // A skip while the text types: it shows whole at once. False (and nothing changes) once it is
    // fully typed.
    bool Hurry();
    // The next piece of the text in the speaker's voice, its mouth moving for the line's length.
    void PlayVoiceLine();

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
    // The bubble holds the game (slow motion and camera) until it closes.
    int m_bHoldsGame = 0;
    // Voice lines that played since the bubble was made (for the tools' logs).
    int m_nVoiceLinesPlayed = 0;

protected:
    int TypedCharacters(int nLength) override;
    // The smaller of the element's alpha and the fade.
    std::uint32_t ShownAlpha() const;
    // The bubble drawn at the shown alpha, while it shows or fades.
    void DrawFaded();
    // The editor's labels stand in for the bubble.
    bool ShowsEditorLabel() const;
    int WriteAttributes(CXMLWriter& writer) const override;
    // "SequenceID", "PauseWhile", "StayWhilePlay".
    int WriteSequence(CXMLWriter& writer) const;

private:
    void HoldGame();
};
