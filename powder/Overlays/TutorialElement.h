#pragma once

#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/ColorARGB.h"

#include <string>

class CGameRound;
class CTextObject;
class CTextureHandle;
class CXMLWriter;
struct TXMLAttribute;

// Type ids: every element stores its own, and code asks for it instead of testing the class at run
// time.
inline constexpr int kTutorialSign = 0;
inline constexpr int kTutorialFlipBarrier = 1;
inline constexpr int kTutorialEnforcer = 2;
inline constexpr int kTutorialTalkBubble = 3;
inline constexpr int kTutorialSequencedTalkBubble = 4;
inline constexpr int kTutorialTipTalkBubble = 5;
inline constexpr int kTutorialHUDTip = 6;
inline constexpr int kTutorialKindCount = 7;

// The XML element every kind is stored as.
inline constexpr const char* kTutorialElementName = "TutorialElement";
// Longest "Text" the round format holds, in UTF-16 units.
inline constexpr int kMaxTutorialTextLength = 2039;
inline constexpr int kNoTutorialImage = -1;
inline constexpr int kNoTutorialLink = -1;

// A tutorial element of a round: a plain sign of text or picture, and the base of flip barriers,
// enforcers, talk bubbles and HUD tips. The round owns its elements; the scene's shown-element list
// borrows those whose sprite exists.
class CTutorialElement
{
public:
    CTutorialElement() = default;
    // Leaves the shown-element list and drops the sprite, as Deactivate does.
    virtual ~CTutorialElement();
    CTutorialElement(const CTutorialElement&) = delete;
    CTutorialElement& operator=(const CTutorialElement&) = delete;

    // Reads one "TutorialElement" element's attributes into this element: a missing or empty
    // attribute takes its default, kind values out of range are folded to the kind's catch-all.
    // False with the reason in `error` when a value is damaged (not a number, out of range, a text
    // over the format's limit); the element is then only partly read and must be discarded.
    virtual bool ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error);
    // Writes the element as one "TutorialElement"; 0 when the writer failed.
    int WriteXML(CXMLWriter& writer) const;
    virtual void Render(float fFactor);
    virtual void RenderOverlay(float fFactor);
    virtual void Update();
    virtual int IsActive() const { return m_bActive; }
    // The element holds the round open (the round cannot settle while it waits for the player).
    virtual int BlocksRoundEnd() const { return 0; }
    // 0 for elements made at run time that the round file must not keep.
    virtual int IsLevelElement() const { return 1; }

    // Links this element to another of its round, as the editors do.
    void LinkTo(CTutorialElement* pOther);
    void CreateSprite();
    // Takes the element off the screen: inactive, out of the shown-element list, sprite gone.
    void Deactivate();
    int HasImage() const { return m_nImageIndex != kNoTutorialImage; }

    int m_nKind = kTutorialSign;
    // Index into the game manager's tutorial image list; kNoTutorialImage for none.
    int m_nImageIndex = kNoTutorialImage;
    // Borrowed from the image list.
    CTextureHandle* m_pImage = nullptr;
    String m_Text;
    D3DXVECTOR2 m_vPos = D3DXVECTOR2(0.0f, 0.0f);
    // The sprite's horizontal axis, not normalised (its length scales the sprite); a barrier's line.
    D3DXVECTOR2 m_vDir = D3DXVECTOR2(1.0f, 0.0f);
    float m_fScale = 1.0f;
    // What the player sees: the scene fades its alpha in and out (white text, an untinted picture).
    TColorARGB m_Color{0xFFFFFFFFu};
    // The colour the round file gives, written back as it was read: the fade never reaches the file.
    TColorARGB m_FileColor{0xFFFFFFFFu};
    // Owned; made on demand.
    CTextObject* m_pSprite = nullptr;
    CGameRound* m_pRound = nullptr;
    int m_bActive = 0;
    // The "BarrierIndex" read, until LinkTutorialElements resolves it.
    int m_nLinkIndex = kNoTutorialLink;
    // Another element of the same round; not owned.
    CTutorialElement* m_pLinked = nullptr;

protected:
    virtual int WriteAttributes(CXMLWriter& writer) const;
    // "Text" through "Alpha", the part every kind but the plain sign writes the same way.
    int WriteTextAndPlacement(CXMLWriter& writer) const;
    // "PosX" through "Alpha".
    int WritePlacement(CXMLWriter& writer) const;
    // "BarrierIndex" when the linked element is in this element's round; 1 when nothing was due.
    int WriteLinkIndex(CXMLWriter& writer) const;

    // The text as it is written: the whole of it, or cut on a character boundary where the file's
    // tag could not hold it (the cut is logged).
    const String& WrittenText() const;

private:
    void LeaveShownList();
    String TextThatFits() const;
    // While the element writes itself: the text it writes.
    mutable const String* m_pWrittenText = nullptr;
};
