/*
 * Converts the attributes of LineObject and Trigger elements into typed values. Both public
 * functions fill a local object that starts with defaults, read every attribute through one
 * CAttributeReader, and ask Ok() once at the end. Only then is the local object moved to the
 * caller's, so a bad value leaves that object unchanged and its reason in the problem text. Rules
 * that override attributes, such as the one for slides, are applied after all reads.
 */
#include "powder/Lines/LineObjectElement.h"

#include "coreengine/XML/SAXCallback.h"
#include "coreengine/XML/XMLText.h"
#include "powder/Animation/AnimationAttributeValues.h"

#include <algorithm>
#include <cfloat>
#include <initializer_list>

namespace
{

// Reads the attributes of one element in turn; the first bad value is kept as the problem and the
// later reads change nothing.
class CAttributeReader
{
public:
    CAttributeReader(const TXMLAttribute* pAttributes, int nCount, std::string& problem)
        : m_pAttributes(pAttributes), m_nCount(nCount), m_Problem(problem)
    {
    }

    bool Ok() const { return m_bOk; }

    // Cannot fail: a missing attribute keeps the value as it was. It also runs after an earlier
    // bad number, which does no harm because the whole element is then discarded.
    void Text(const char* pszName, String& value) const
    {
        const TXMLAttribute* pAttribute = Find(pszName);
        if (pAttribute)
            XMLTextToString(pAttribute->m_pValue, pAttribute->m_nValueLength, value);
    }

    // Only the attribute's existence counts, not its value: Slide="0" is present just as Slide="1"
    // is.
    bool Present(const char* pszName) const { return Find(pszName) != nullptr; }

    // Missing or empty: the default.
    void Float(const char* pszName, float& fValue)
    {
        const TXMLAttribute* pAttribute = Find(pszName);
        if (!m_bOk || !pAttribute || pAttribute->m_nValueLength == 0)
            return;
        // Read into a local first, so that a failed conversion cannot disturb the default.
        float fRead = 0.0f;
        Check(pszName, ReadDecimalFloat(pAttribute, fRead));
        if (m_bOk)
            fValue = fRead;
    }

    // Keeps the default under the same conditions as Float. The flags are read this way too, so
    // any integer passes, not just 0 and 1.
    void Int(const char* pszName, int& nValue)
    {
        const TXMLAttribute* pAttribute = Find(pszName);
        if (!m_bOk || !pAttribute || pAttribute->m_nValueLength == 0)
            return;
        int nRead = 0;
        Check(pszName, ReadDecimalInt(pAttribute, nRead));
        if (m_bOk)
            nValue = nRead;
    }

    // White-space separated integers.
    void IntList(const char* pszName, DynArray<int>& values)
    {
        // Numbers are appended to what the list already holds. "10 25 40" adds three entries; "10
        // x 40" adds 10, records the problem at x and never gets to 40.
        const TXMLAttribute* pAttribute = Find(pszName);
        if (!m_bOk || !pAttribute)
            return;
        const char16_t* p = pAttribute->m_pValue;
        const char16_t* const pEnd = p + pAttribute->m_nValueLength;
        while (m_bOk && p < pEnd)
        {
            while (p < pEnd && IsSpace(*p))
                ++p;
            const char16_t* pToken = p;
            while (p < pEnd && !IsSpace(*p))
                ++p;
            // Only white space was left at the end of the value, so there is no further number.
            if (p == pToken)
                break;
            // Wraps the piece as an attribute of its own, with the name kept, so that the
            // single-number reader can be used on it. The length marks its end; nothing is copied.
            const TXMLAttribute token{pAttribute->m_pName, pAttribute->m_nNameLength, pToken,
                                      static_cast<int>(p - pToken)};
            int nRead = 0;
            Check(pszName, ReadDecimalInt(&token, nRead));
            if (m_bOk)
                values.Add(nRead);
        }
    }

    // Compares the value with each word without regard to case; the position of the match from 1, or
    // 0 when none matches (or the attribute is missing).
    int Choice(const char* pszName, std::initializer_list<const char*> words) const
    {
        // An unknown word is treated like a missing attribute: the result is 0 and no problem is
        // recorded. With the words "Toggle" and "Hold", the value "hold" gives 2.
        const TXMLAttribute* pAttribute = Find(pszName);
        if (!pAttribute)
            return 0;
        int nIndex = 1;
        for (const char* pszWord : words)
        {
            if (MatchXMLName(pszWord, pAttribute->m_pValue, pAttribute->m_nValueLength))
                return nIndex;
            ++nIndex;
        }
        return 0;
    }

private:
    static bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

    const TXMLAttribute* Find(const char* pszName) const
    {
        return FindXMLAttribute(pszName, m_pAttributes, m_nCount);
    }

    // Records a failed read, for example "attribute Radius is not a number". m_bOk never becomes
    // true again, and the number readers return early once it is false, so the first problem is
    // not overwritten.
    void Check(const char* pszName, EAttributeRead result)
    {
        if (result == EAttributeRead::Ok)
            return;
        m_bOk = false;
        m_Problem = std::string("attribute ") + pszName +
                    (result == EAttributeRead::NotANumber ? " is not a number" : " is out of range");
    }

    const TXMLAttribute* m_pAttributes;
    int m_nCount;
    // The caller's string, written only when a read fails.
    std::string& m_Problem;
    bool m_bOk = true;
};

void ReadSurface(CAttributeReader& in, TLineObjectElement& element)
{
    in.Float("Radius", element.m_fRadius);
    in.Float("SFriction", element.m_fSFriction);
    in.Float("DFriction", element.m_fDFriction);
    in.Float("HitDamping", element.m_fHitDamping);
    in.Int("Spiky", element.m_bSpiky);
    in.Float("Glue", element.m_fGlue);
    in.Float("Bounce", element.m_fBounce);
    in.Int("Sticky", element.m_bSticky);
    element.m_bSlide = in.Present("Slide");
    in.Int("TriggerOnly", element.m_bTriggerOnly);
}

void ReadAnimation(CAttributeReader& in, TLineObjectElement& element)
{
    in.Text("PivotAnimation", element.m_PivotAnimation);
    in.IntList("AnimationStopFrames", element.m_StopFrames);
    in.Int("RawFrames", element.m_nRawFrames);
    in.Float("AnimationSpeed", element.m_fAnimationSpeed);
    in.Int("Animated", element.m_bAnimated);
    in.Int("LoopAnim", element.m_bLoopAnim);
    // Depends on LoopAnim having been read just above. Without looping, AnimateOnce keeps its
    // default, and even a bad value in it goes unreported.
    if (element.m_bLoopAnim != 0)
        in.Int("AnimateOnce", element.m_bAnimateOnce);
    in.Int("AutoStartAnim", element.m_bAutoStartAnim);
    in.Int("MoveVideoWithPivot", element.m_bMoveVideoWithPivot);
    // 1 for Toggle, 2 for Hold, 0 for anything else.
    element.m_nACAction = in.Choice("ACAction", {"Toggle", "Hold"});
}

// A sliding surface holds nothing, whatever else the element says.
void ApplySlide(TLineObjectElement& element)
{
    if (!element.m_bSlide)
        return;
    element.m_fSFriction = 0.0f;
    element.m_fDFriction = 0.0f;
    element.m_fHitDamping = 0.0f;
    element.m_bSticky = 0;
}

} // namespace

bool ReadLineObjectElement(const TXMLAttribute* pAttributes, int nCount, TLineObjectElement& element,
                           std::string& problem)
{
    CAttributeReader in(pAttributes, nCount, problem);
    TLineObjectElement read;
    in.Text("Name", read.m_Name);
    in.Text("Visual", read.m_Visual);
    in.Text("Collision", read.m_Collision);
    ReadSurface(in, read);
    ReadAnimation(in, read);
    in.Float("HCenter", read.m_fHCenter);
    in.Float("VCenter", read.m_fVCenter);
    if (!in.Ok())
        return false;
    // Has to follow the reads, or an SFriction of 0.8 in the same element would undo the slide's
    // 0.
    ApplySlide(read);
    element = std::move(read);
    return true;
}

bool ReadTriggerElement(const TXMLAttribute* pAttributes, int nCount, TriggerAction& trigger,
                        std::string& problem)
{
    CAttributeReader in(pAttributes, nCount, problem);
    TriggerAction read;
    in.Text("Name", read.m_TargetName);
    // 1 for Start, 2 for Stop, 3 for Toggle, 0 when the action is missing or unknown.
    read.m_nAction = in.Choice("Action", {"Start", "Stop", "Toggle"});
    read.m_nMinSize = 1;
    in.Int("MinSize", read.m_nMinSize);
    // The size is at least 1: a missing value, 0 and -5 all end as 1, while 3 stays 3.
    read.m_nMinSize = std::max(read.m_nMinSize, 1);
    read.m_bStillOnly = in.Present("StillOnly") ? 1 : 0;
    // The lowest finite float lies before any real time, so a new trigger does not look as if it
    // had just fired.
    read.m_fLastFireTime = -FLT_MAX;
    if (!in.Ok())
        return false;
    trigger = std::move(read);
    return true;
}
