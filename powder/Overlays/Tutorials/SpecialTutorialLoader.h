#pragma once

#include "coreengine/XML/SAXCallback.h"

class CTipTalkBubble;

// Makes the sensei's hints at run time: tip bubbles of the current round whose appear kind is the hint
// kind, with the program's own texts, placed by the direction the level's dummy bubble gives.
// Callers make one on the stack for a call; it keeps the bubble it made or started last (the round
// owns the bubble).
class CSpecialTutorialLoader : public ISAXCallback
{
public:
    // Reads the first "TutorialElement" into a new tip bubble of the current round; later ones are
    // ignored. Returns 0.
    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override;
    // Shows the hint: the round's bubble of that kind starts again once per try, else a new one is
    // made and started. Nothing without a current round.
    void ShowTutorialHint(int nKind);

    CTipTalkBubble* m_pBubble = nullptr;
};

// The text a hint of the kind shows; the praise kinds draw their line from the counted generator.
const char* HintText(int nKind);
