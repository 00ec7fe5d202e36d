#pragma once

#include "powder/Overlays/TutorialElement.h"

#include <cstdint>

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
    // Keeps the speaking group while it is in the scene, else takes the last sensei out of its entry
    // flight (the player's own group wins at once).
    void FindTarget();
    // Puts the tip on the body's edge nearest the face, leaning towards the body's centre, and keeps
    // the offsets the writer stores.
    void PlaceTip(const D3DXVECTOR2& vFace);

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
    // Where the body and the tip stand in the level (their text objects hold screen places).
    D3DXVECTOR2 m_vBodyCentre = D3DXVECTOR2(0.0f, 0.0f);
    D3DXVECTOR2 m_vTipCentre = D3DXVECTOR2(0.0f, 0.0f);
    // The body edge the tip stands on: 0 top, 1 right, 2 bottom, 3 left; -1 before the first placing.
    int m_nTipEdge = -1;

protected:
    // How much of the text shows (a plain bubble shows all of it).
    virtual int TypedCharacters(int nLength);
    // The bubble as the player sees it, with the element's colour as it is now.
    void DrawBubble();
    void SetElementAlpha(std::uint32_t dwAlpha);
    int WriteAttributes(CXMLWriter& writer) const override;
    // "Text" through "BubbleTipDirY", shared by the three bubble kinds.
    int WriteBubble(CXMLWriter& writer) const;

private:
    void MakeParts();
    D3DXVECTOR2 PlaceByDirection(const D3DXVECTOR2& vFace) const;
    void PlaceBody(const D3DXVECTOR2& vFace, bool bEditMode);
    void DrawParts(const D3DXVECTOR2& vFace, bool bEditMode);
    void DrawText(const D3DXVECTOR2& vBodyCentre, std::uint32_t dwAlpha);

    // Characters the text sprite shows now; -1 until the whole text was measured.
    int m_nShownCharacters = -1;
    // Half the whole text's width and its height, in level units.
    D3DXVECTOR2 m_vTextSize = D3DXVECTOR2(0.0f, 0.0f);
};
