#pragma once

#include "powder/Overlays/TutorialElement.h"

class CPowderGroup;

// A bubble in which the sensei Drobble speaks, laid out around its face.
class CTalkBubble : public CTutorialElement
{
public:
    CTalkBubble();
    ~CTalkBubble() override;

    bool ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error) override;
    void Render(float fFactor) override;
    void RenderOverlay(float) override {}
    void Update() override;
    virtual void Reset();

    // Owned; made at the first draw.
    CTextObject* m_pBody = nullptr;
    CTextObject* m_pTip = nullptr;
    CTextObject* m_pMouseIcon = nullptr;
    // 0 to 1.
    float m_fMouseAlpha = 0.0f;
    // The speaking group; borrowed.
    CPowderGroup* m_pTarget = nullptr;
    // Frames drawn since the last reset.
    int m_nDrawCounter = 0;
    int m_bPlaced = 0;
    int m_bSaved = 0;
    // Place the body along m_vDirection instead of the face offset (run-time hints).
    int m_bUseDirection = 0;
    D3DXVECTOR2 m_vDirection = D3DXVECTOR2(0.0f, 0.0f);
    // Body centre minus face centre.
    D3DXVECTOR2 m_vFaceOffset = D3DXVECTOR2(0.0f, 0.0f);
    // Tip centre minus face centre.
    D3DXVECTOR2 m_vTipOffset = D3DXVECTOR2(0.0f, 0.0f);
    // The tip's rotation vector.
    D3DXVECTOR2 m_vTipDir = D3DXVECTOR2(0.0f, 0.0f);

protected:
    int WriteAttributes(CXMLWriter& writer) const override;
    // "Text" through "BubbleTipDirY", shared by the three bubble kinds.
    int WriteBubble(CXMLWriter& writer) const;
};
