#pragma once

#include "powder/Overlays/TutorialElement.h"

// "HUDTipType" 0..16 name a control hint (0: none); every other value reads as the last hint.
inline constexpr int kNoHUDTip = 0;
inline constexpr int kLastStoredHUDTipKind = 16;
inline constexpr int kFastForwardHUDTip = 17;

// The name of the tip kind's HUD picture (without the "_Controller.dds" or "_Keyboard.dds" ending);
// null for kind 0 and kinds outside the table.
const char* HUDTipPictureName(int nTipKind);

// Names the control hint the HUD's tip panel shows, at once when unlinked, or while the element it
// is linked to is active.
class CTutorialHUDTip : public CTutorialElement
{
public:
    CTutorialHUDTip() { m_nKind = kTutorialHUDTip; }

    bool ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error) override;
    void Render(float fFactor) override;

    int m_nTipKind = kNoHUDTip;

protected:
    int WriteAttributes(CXMLWriter& writer) const override;
};
