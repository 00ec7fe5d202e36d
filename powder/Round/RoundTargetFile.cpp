// Round targets as elements of a round file: the element's name is the target's type.

#include "coreengine/XML/XMLText.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Round/RoundXMLValues.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace
{
constexpr int kNoTargetType = 0;
constexpr int kSmallestCount = 1;

// The search starts at 1, so the placeholder name at index 0 is not looked for: "_NO_TARGET_" and
// an unknown name both give 0. "UTurn" gives 4.
int TargetTypeOfName(const char16_t* pName, int nNameLength)
{
    for (int nType = 1; nType < kRoundTargetTypeCount; ++nType)
    {
        if (MatchXMLName(gRoundTargetNames[nType], pName, nNameLength))
            return nType;
    }
    return kNoTargetType;
}

// The count as "%d" reads the narrow text: the leading decimal number, 0 when there is none; held to
// the int range rather than overflowing.
int ReadTargetCount(const TXMLAttribute* pAttributes, int nCount)
{
    const TXMLAttribute* pAttribute = FindXMLAttribute("Count", pAttributes, nCount);
    if (!pAttribute)
        return kSmallestCount;
    const std::string text = XMLTextToUtf8(pAttribute->m_pValue, pAttribute->m_nValueLength);
    errno = 0;
    const long nValue = std::strtol(text.c_str(), nullptr, 10);
    // Checked before the cast, since long can be wider than int and a plain cast would change the
    // value. "12x" reads as 12, while "abc", "0" and "-4" all end up as 1.
    if (nValue > INT_MAX)
        return INT_MAX;
    return nValue < kSmallestCount ? kSmallestCount : static_cast<int>(nValue);
}
} // namespace

// Sets only the values below. Completion time, completion round and the sprite pointers keep what
// they had, which in a newly constructed target is FLT_MAX, 0 and null.
void CRoundTarget::Read(const char16_t* pName, int nNameLength, const TXMLAttribute* pAttributes, int nCount)
{
    m_nType = TargetTypeOfName(pName, nNameLength);
    m_fPosX = ReadRoundFloat(pAttributes, nCount, "MoveX", 0.0f);
    m_fPosY = ReadRoundFloat(pAttributes, nCount, "MoveY", 0.0f);
    m_fRadius = ReadRoundFloat(pAttributes, nCount, "MoveRadius", FLT_MAX);
    m_nCount = ReadTargetCount(pAttributes, nCount);
    m_nProgress = 0;
    m_nSavedProgress = 0;
    m_bDone = 0;
}

void CRoundTarget::Write(CXMLWriter& writer) const
{
    // Keeps the index inside the name table. A type such as -1 or 14 is written under the name at
    // index 0 and so comes back as type 0.
    const bool bKnownType = m_nType > kNoTargetType && m_nType < kRoundTargetTypeCount;
    writer.StartElement(gRoundTargetNames[bKnownType ? m_nType : kNoTargetType]);
    WriteRoundFloat(writer, "MoveX", m_fPosX);
    WriteRoundFloat(writer, "MoveY", m_fPosY);
    WriteRoundFloat(writer, "MoveRadius", m_fRadius);
    WriteRoundInt(writer, "Count", m_nCount);
    writer.EndElement();
}

// Writes the targets in list order inside one enclosing element, which is written even when the
// list is empty.
void CGameRound::WriteRoundTargets(CXMLWriter& writer) const
{
    writer.StartElement("RoundTargets");
    for (const CRoundTarget& target : m_Targets)
        target.Write(writer);
    writer.EndElement();
}
