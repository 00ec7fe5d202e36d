#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Overlays/Tutorials/TutorialAttributes.h"
#include "powder/Overlays/Tutorials/TutorialText.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>

namespace
{

// The XML parser's room for one start tag, in UTF-16 units.
constexpr int kParserTagUnits = 2048;

// Signs stay this far inside the play area, so none is placed where the camera never looks.
constexpr float kPlayAreaMargin = 50.0f;
constexpr int kByteShiftRed = 16;
constexpr int kByteShiftGreen = 8;
constexpr int kByteShiftAlpha = 24;
constexpr std::uint32_t kByteMask = 0xFFu;

// The upper limit first, then the lower, so a play area narrower than the margins keeps the sign at
// its left or bottom edge plus the margin.
void KeepInsidePlayArea(D3DXVECTOR2& vPos)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    vPos.x =
        std::max(std::min(vPos.x, pScene->m_fRight - kPlayAreaMargin), pScene->m_fLeft + kPlayAreaMargin);
    vPos.y =
        std::max(std::min(vPos.y, pScene->m_fTop - kPlayAreaMargin), pScene->m_fBottom + kPlayAreaMargin);
}

int ColorByte(TColorARGB color, int nShift)
{
    return static_cast<int>((color.m_dwColor >> nShift) & kByteMask);
}

} // namespace

bool CTutorialElement::ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error)
{
    CTutorialAttributes in(pAttributes, nCount, error);
    const int nImage = in.Int("ImageID", kNoTutorialImage);
    if (nImage != kNoTutorialImage)
    {
        // A picture replaces the text. The index stays as read until the game manager's tutorial
        // image list is loaded, which is where it is held to the list and the picture taken.
        m_nImageIndex = nImage;
        m_pImage = nullptr;
    }
    else
    {
        m_nImageIndex = kNoTutorialImage;
        m_Text = in.Text("Text");
    }
    m_vPos = D3DXVECTOR2(in.Float("PosX", 0.0f), in.Float("PosY", 0.0f));
    KeepInsidePlayArea(m_vPos);
    m_vDir = D3DXVECTOR2(in.Float("DirX", 0.0f), in.Float("DirY", 0.0f));
    m_fScale = in.Float("Scale", 1.0f);
    const int nRed = in.ColorByte("Red");
    const int nGreen = in.ColorByte("Green");
    const int nBlue = in.ColorByte("Blue");
    const int nAlpha = in.ColorByte("Alpha");
    m_FileColor.Set(static_cast<std::uint8_t>(nAlpha), static_cast<std::uint8_t>(nRed),
                    static_cast<std::uint8_t>(nGreen), static_cast<std::uint8_t>(nBlue));
    m_Color = m_FileColor;
    m_nLinkIndex = in.Int("BarrierIndex", kNoTutorialLink);
    return in.Ok();
}

int CTutorialElement::WriteXML(CXMLWriter& writer) const
{
    const String text = TextThatFits();
    m_pWrittenText = &text;
    int bOk = writer.StartElement(kTutorialElementName);
    bOk &= WriteAttributes(writer);
    bOk &= writer.EndElement();
    m_pWrittenText = nullptr;
    return bOk;
}

String CTutorialElement::TextThatFits() const
{
    // The parser holds a whole start tag (its names and values) in 2,048 units: the rest of the tag,
    // measured as written (quotes, spaces and the document around it included), leaves the text less.
    const String empty;
    m_pWrittenText = &empty;
    CXMLWriter probe;
    std::size_t nRest = 0;
    if (probe.OpenInMemory())
    {
        probe.StartElement(kTutorialElementName);
        WriteAttributes(probe);
        probe.EndElement();
        probe.Close();
        const char* pData = nullptr;
        probe.GetBuffer(&pData, &nRest);
    }
    m_pWrittenText = nullptr;
    const int nRoom = std::max(0, kParserTagUnits - static_cast<int>(nRest));
    if (CountUtf16Units(m_Text.c_str()) <= nRoom)
        return m_Text;
    DEBUG_LOG_AT("a tutorial element's Text of %d units is cut to %d to fit the file's tag",
                 CountUtf16Units(m_Text.c_str()), nRoom);
    return LeftUtf16Units(m_Text, nRoom);
}

const String& CTutorialElement::WrittenText() const
{
    return m_pWrittenText ? *m_pWrittenText : m_Text;
}

int CTutorialElement::WriteAttributes(CXMLWriter& writer) const
{
    int bOk = HasImage() ? WriteIntAttribute(writer, "ImageID", m_nImageIndex)
                         : writer.AddAttribute("Text", WrittenText());
    bOk &= WritePlacement(writer);
    return bOk;
}

int CTutorialElement::WriteTextAndPlacement(CXMLWriter& writer) const
{
    int bOk = writer.AddAttribute("Text", WrittenText());
    bOk &= WritePlacement(writer);
    return bOk;
}

int CTutorialElement::WritePlacement(CXMLWriter& writer) const
{
    int bOk = WriteFloatAttribute(writer, "PosX", m_vPos.x);
    bOk &= WriteFloatAttribute(writer, "PosY", m_vPos.y);
    bOk &= WriteFloatAttribute(writer, "DirX", m_vDir.x);
    bOk &= WriteFloatAttribute(writer, "DirY", m_vDir.y);
    bOk &= WriteFloatAttribute(writer, "Scale", m_fScale);
    bOk &= WriteIntAttribute(writer, "Red", ColorByte(m_FileColor, kByteShiftRed));
    bOk &= WriteIntAttribute(writer, "Green", ColorByte(m_FileColor, kByteShiftGreen));
    bOk &= WriteIntAttribute(writer, "Blue", ColorByte(m_FileColor, 0));
    bOk &= WriteIntAttribute(writer, "Alpha", ColorByte(m_FileColor, kByteShiftAlpha));
    return bOk;
}

int CTutorialElement::WriteLinkIndex(CXMLWriter& writer) const
{
    if (!m_pLinked || !m_pRound)
        return 1;
    const int nIndex = m_pRound->m_TutorialElements.Find(m_pLinked);
    return nIndex >= 0 ? WriteIntAttribute(writer, "BarrierIndex", nIndex) : 1;
}
