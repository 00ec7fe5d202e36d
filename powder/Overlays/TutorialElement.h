#pragma once

class CGameRound;

// A tutorial element of a round (flip barrier, enforcer, talk bubbles, HUD tip), as far as the rounds
// and the scene call it so far; built with the in-game overlays. Owned by its round.
class CTutorialElement
{
public:
    CTutorialElement() = default;
    virtual ~CTutorialElement() = default;
    CTutorialElement(const CTutorialElement&) = delete;
    CTutorialElement& operator=(const CTutorialElement&) = delete;

    // Takes the element off the screen (sprite and effects).
    void Deactivate();

    int m_nKind = 0;
    CGameRound* m_pRound = nullptr;
    int m_nLinkIndex = -1;
    CTutorialElement* m_pLinked = nullptr;
};
