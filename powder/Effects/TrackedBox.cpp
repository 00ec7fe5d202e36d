/*
 * Reads a box outline through XML callbacks and finds the corner order that best matches another
 * box. Each element's name is kept at its start, its text is gathered piece by piece, and
 * EndElement interprets it once the last piece is in. Corner access goes through the rotation, so
 * the distance and alignment code see the corners as currently turned.
 */
#include "powder/Effects/TrackedBox.h"

#include "coreengine/XML/XMLParser.h"
#include "coreengine/XML/XMLText.h"
#include "platform/win32/MessageBox.h"

#include <cfloat>
#include <cstdio>

namespace
{
constexpr int kCorners = 4;
constexpr char kNotABoxText[] =
    "Movie must contain pure white boxes with no anti-aliasing - found something other than box";

float ReadFloat(const String& token)
{
    float f = 0.0f;
    return std::sscanf(token.c_str(), "%f", &f) == 1 ? f : 0.0f;
}
} // namespace

void CTrackedBox::Load(const String& fileName)
{
    // Cleared before parsing because EndElement only ever sets it.
    m_bBoxFound = 0;
    CXMLParser parser;
    parser.SetCallback(this);
    parser.ParseFile(fileName.c_str());
    m_nRotation = 0;
}

int CTrackedBox::OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute*, int)
{
    m_bContinues = 0;
    m_Text = String();
    XMLTextToString(name, nameLength, m_Element);
    return 0;
}

int CTrackedBox::OnElementContent(const char16_t* text, int length, bool moreFollows)
{
    String piece;
    XMLTextToString(text, length, piece);
    // Reads the flag left by the previous piece before it is updated: "0.5 0." with more to
    // follow, then "25", gives "0.5 0.25".
    m_Text = m_bContinues ? m_Text + piece : piece;
    m_bContinues = moreFollows ? 1 : 0;
    if (!moreFollows)
        EndElement();
    return 0;
}

int CTrackedBox::OnElementEnd(const char16_t*, int)
{
    m_Element = String();
    m_bContinues = 0;
    return 0;
}

void CTrackedBox::EndElement()
{
    if (m_Element.EqualsNoCase("color"))
    {
        unsigned int dwColour = 0;
        if (std::sscanf(m_Text.c_str(), "%x", &dwColour) == 1 && dwColour != 0)
            m_bBoxFound = 1;
    }
    else if (m_Element.EqualsNoCase("count"))
    {
        int nCount = 0;
        // Only reports: parsing goes on after the message is dismissed.
        if (std::sscanf(m_Text.c_str(), "%d", &nCount) != 1 || nCount != kCorners)
            MessageBoxA(nullptr, kNotABoxText, "Error", MB_OK);
    }
    else if (m_Element.EqualsNoCase("data"))
    {
        // Eight numbers, x before y for each corner; one that does not read becomes 0.
        String data = m_Text;
        for (D3DXVECTOR2& vCorner : m_avCorners)
        {
            vCorner.x = ReadFloat(data.SplitFirstToken());
            vCorner.y = ReadFloat(data.SplitFirstToken());
        }
    }
}

const D3DXVECTOR2& CTrackedBox::GetCorner(int i) const
{
    // With rotation 2, corner 3 is stored corner (3 + 2) % 4 = 1.
    return m_avCorners[(i + m_nRotation) % kCorners];
}

float CTrackedBox::CornerDistance(const CTrackedBox& other) const
{
    float fSum = 0.0f;
    for (int k = 0; k < kCorners; ++k)
    {
        const D3DXVECTOR2 d = GetCorner(k) - other.GetCorner(k);
        fSum += d.x * d.x + d.y * d.y;
    }
    return fSum;
}

int CTrackedBox::AlignCorners(const CTrackedBox& other)
{
    float fBest = FLT_MAX;
    int nBest = 0;
    for (int nRotation = 0; nRotation < kCorners; ++nRotation)
    {
        // Must be set before measuring, since CornerDistance reads the corners through it. For a
        // unit square whose partner lists the same corners starting from the second, rotation 0
        // gives 4 and rotation 1 gives 0, so 1 is kept.
        m_nRotation = nRotation;
        const float fDistance = CornerDistance(other);
        if (fDistance < fBest)
        {
            fBest = fDistance;
            nBest = nRotation;
        }
    }
    m_nRotation = nBest;
    return nBest;
}
