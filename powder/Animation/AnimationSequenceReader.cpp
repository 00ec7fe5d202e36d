/*
 * Turns one XML file into a checked array of keys, driven by the parser's callbacks. The root
 * element sizes the array, each key element fills the next slot after its time is compared with
 * the slot before, and a last check finds missing keys. The first failure is kept in a flag that
 * makes later element callbacks stop the parse. The flags and the slot index are never reset, so a
 * reader serves for one file, and its keys and mode count only after Read has returned true.
 */
#include "powder/Animation/AnimationSequenceReader.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/XML/XMLParser.h"
#include "powder/Animation/AnimationAttributeValues.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace
{

// Enough of a bad value to recognise it in the log, in plain ASCII.
std::string QuoteValue(const TXMLAttribute& attribute)
{
    constexpr int kShown = 40;
    std::string text;
    for (int i = 0; i < attribute.m_nValueLength && i < kShown; ++i)
    {
        const char16_t c = attribute.m_pValue[i];
        // Control characters and anything beyond ASCII become '?', so a damaged value cannot break
        // up the log line. A value of 41 characters shows its first 40 and then "...".
        text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    if (attribute.m_nValueLength > kShown)
        text += "...";
    return text;
}

// The parser stops at a negative answer from an event.
constexpr int kStopParse = -1;

const char* DescribeProblem(EAttributeRead result)
{
    return result == EAttributeRead::NotANumber ? "is not a number" : "is out of range";
}

} // namespace

CAnimationSequenceReader::CAnimationSequenceReader(const char* pszFileName)
    : m_pszFileName(pszFileName != nullptr ? pszFileName : "")
{
}

bool CAnimationSequenceReader::Read()
{
    // The constructor turns a null name into an empty one, so this test covers both.
    if (m_pszFileName[0] == '\0' || FileExists(m_pszFileName) == 0)
        return Fail("the file cannot be found");
    CXMLParser parser;
    parser.SetCallback(this);
    // While this is set, Fail adds the parser's line number to its message; problems found before
    // or after the parse have no line to name.
    m_bParsing = true;
    const HRESULT hr = parser.ParseFile(m_pszFileName);
    m_bParsing = false;
    // A problem found in a callback is already logged, so it settles the result whatever the
    // parser returned for the stopped parse.
    if (m_bFailed)
        return false;
    if (hr != S_OK)
        return Fail("the file cannot be parsed (0x%08X)", static_cast<unsigned>(hr));
    return CheckComplete();
}

int CAnimationSequenceReader::OnElementBegin(const char16_t* name, int nameLength,
                                             const TXMLAttribute* attributes, int count)
{
    // OnError returns nothing and so cannot stop the parse itself; if the parser carried on after
    // it, the next element would end the parse here.
    if (m_bFailed)
        return kStopParse;
    if (MatchXMLName("AnimationSequence", name, nameLength))
        return BeginSequence(attributes, count);
    if (MatchXMLName("KeyFrame", name, nameLength))
        return BeginKeyFrame(attributes, count);
    // Other elements are skipped and nesting is not tracked, so a sequence inside a wrapper
    // element is read as well.
    return 0;
}

void CAnimationSequenceReader::OnError(HRESULT, const char* message)
{
    Fail("broken XML: %s", message != nullptr ? message : "");
}

int CAnimationSequenceReader::BeginSequence(const TXMLAttribute* attributes, int count)
{
    // A second root would resize the array and restart the slot index, mixing the keys of two
    // sequences.
    if (m_bSequenceSeen)
    {
        Fail("a second AnimationSequence element");
        return kStopParse;
    }
    m_bSequenceSeen = true;
    int nKeys = 0;
    if (!ReadInt("NumKeyFrames", attributes, count, nKeys) ||
        !ReadInt("AnimationMode", attributes, count, m_nAnimationMode))
        return kStopParse;
    // Both limits are tested before the array is sized, so a count such as 2000000000 is refused
    // without asking for memory. A missing count was read as 0 and ends here too.
    if (nKeys < 2)
    {
        Fail("NumKeyFrames is %d; a sequence needs at least 2 keys", nKeys);
        return kStopParse;
    }
    if (nKeys > kMaxKeyFrames)
    {
        Fail("NumKeyFrames is %d, more than the %d keys a sequence may have", nKeys, kMaxKeyFrames);
        return kStopParse;
    }
    m_aKeys.Resize(nKeys);
    // Resize is judged by the size it leaves, because the slots below are written on the strength
    // of that size.
    if (m_aKeys.GetSize() != nKeys)
    {
        Fail("no memory for %d keys", nKeys);
        return kStopParse;
    }
    m_nNextKey = 0;
    return 0;
}

int CAnimationSequenceReader::BeginKeyFrame(const TXMLAttribute* attributes, int count)
{
    // The empty array would refuse this key anyway, but as one key too many; testing the flag
    // first gives the true reason.
    if (!m_bSequenceSeen)
    {
        Fail("a KeyFrame element before the AnimationSequence element");
        return kStopParse;
    }
    // This also keeps the slot index inside the array for the write below.
    if (m_nNextKey >= m_aKeys.GetSize())
    {
        Fail("more KeyFrame elements than NumKeyFrames (%d)", m_aKeys.GetSize());
        return kStopParse;
    }
    CKeyFrame key;
    if (!ReadKeyFrame(key, attributes, count) || !CheckKeyTime(key))
        return kStopParse;
    // The index moves on only after the key has passed its checks, so until then it names the key
    // being read, both in messages and for finding the previous one.
    m_aKeys[m_nNextKey++] = key;
    return 0;
}

// Every field is overwritten: a missing attribute gives 0, also for "Qw" and the scales.
bool CAnimationSequenceReader::ReadKeyFrame(CKeyFrame& key, const TXMLAttribute* attributes, int count)
{
    return ReadFloat("Time", attributes, count, key.m_fTime) &&
           ReadInt("StopFrame", attributes, count, key.m_nStopFrame) &&
           ReadFloat("Qx", attributes, count, key.m_qRotation.x) &&
           ReadFloat("Qy", attributes, count, key.m_qRotation.y) &&
           ReadFloat("Qz", attributes, count, key.m_qRotation.z) &&
           ReadFloat("Qw", attributes, count, key.m_qRotation.w) &&
           ReadFloat("Sx", attributes, count, key.m_vScale.x) &&
           ReadFloat("Sy", attributes, count, key.m_vScale.y) &&
           ReadFloat("Sz", attributes, count, key.m_vScale.z) &&
           ReadFloat("Tx", attributes, count, key.m_vPosition.x) &&
           ReadFloat("Ty", attributes, count, key.m_vPosition.y) &&
           ReadFloat("Tz", attributes, count, key.m_vPosition.z);
}

// Evaluation needs a clock that starts at 0 or later and keys strictly in time order: equal times
// would make an interval without length.
bool CAnimationSequenceReader::CheckKeyTime(const CKeyFrame& key)
{
    if (key.m_fTime < 0.0f)
        return Fail("key %d has the time %f, before the start", m_nNextKey, static_cast<double>(key.m_fTime));
    if (m_nNextKey == 0)
        return true;
    // With times 0, 2 and 1.5 the third key is compared with 2 and refused. Comparing neighbours
    // is enough, since the earlier keys are already in order.
    const float fPrevious = m_aKeys[m_nNextKey - 1].m_fTime;
    if (key.m_fTime <= fPrevious)
        return Fail("key %d has the time %f, not after key %d at %f", m_nNextKey,
                    static_cast<double>(key.m_fTime), m_nNextKey - 1, static_cast<double>(fPrevious));
    return true;
}

bool CAnimationSequenceReader::ReadFloat(const char* pszName, const TXMLAttribute* attributes, int count,
                                         float& fValue)
{
    const TXMLAttribute* pAttribute = FindXMLAttribute(pszName, attributes, count);
    const EAttributeRead result = ReadDecimalFloat(pAttribute, fValue);
    if (result == EAttributeRead::Ok)
        return true;
    // Dereferencing the attribute relies on a missing one being read as 0 with the result Ok, so a
    // failure implies that it was found. The quoted text is a temporary that lives until Fail has
    // returned.
    return Fail("%s=\"%s\" %s", pszName, QuoteValue(*pAttribute).c_str(), DescribeProblem(result));
}

bool CAnimationSequenceReader::ReadInt(const char* pszName, const TXMLAttribute* attributes, int count,
                                       int& nValue)
{
    const TXMLAttribute* pAttribute = FindXMLAttribute(pszName, attributes, count);
    const EAttributeRead result = ReadDecimalInt(pAttribute, nValue);
    if (result == EAttributeRead::Ok)
        return true;
    return Fail("%s=\"%s\" %s", pszName, QuoteValue(*pAttribute).c_str(), DescribeProblem(result));
}

bool CAnimationSequenceReader::CheckComplete()
{
    if (!m_bSequenceSeen)
        return Fail("no AnimationSequence element");
    // Surplus keys were refused during the parse, so only a shortage is left to find, such as 2
    // elements for a count of 3.
    if (m_nNextKey < m_aKeys.GetSize())
        return Fail("%d KeyFrame elements where NumKeyFrames is %d", m_nNextKey, m_aKeys.GetSize());
    return true;
}

bool CAnimationSequenceReader::Fail(const char* pszFormat, ...)
{
    // One fault can be reported again on the way out; only the first message, the one nearest the
    // cause, reaches the log.
    if (m_bFailed)
        return false;
    m_bFailed = true;
    char szProblem[512];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szProblem, sizeof(szProblem), pszFormat, args);
    va_end(args);
    char szWhere[32] = "";
    if (m_bParsing)
        std::snprintf(szWhere, sizeof(szWhere), " (line %d)", GetLine());
    DebugLogAt("CAnimationSequence::LoadXML", __FILE__, __LINE__,
               "AnimationSequence file \"%s\" not loaded%s: %s", m_pszFileName, szWhere, szProblem);
    return false;
}
