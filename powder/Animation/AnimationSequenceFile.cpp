/*
 * Moves a sequence's keys and play mode between memory and XML. Loading hands the file to a reader
 * that collects and checks everything in its own storage, and only then replaces the mode and the
 * keys, so a refused file changes nothing. Saving writes one root element with the totals and one
 * child element for each key, in key order.
 */
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/Animation/AnimationSequence.h"
#include "powder/Animation/AnimationSequenceReader.h"

#include <cstdio>
#include <utility>

namespace
{

// Float attributes are written "%f", the format the content was made with.
int AddFloat(CXMLWriter& writer, const char* pszName, float fValue)
{
    // The largest float needs 47 characters here: a sign, 39 digits, the point and six decimals.
    // Only those six decimals survive a save, so keys at 0.0000001 and 0.0000002 are both written
    // as 0.000000 and the reader then refuses them as equal times.
    char szValue[64];
    std::snprintf(szValue, sizeof(szValue), "%f", static_cast<double>(fValue));
    return writer.AddAttribute(pszName, szValue);
}

int AddInt(CXMLWriter& writer, const char* pszName, int nValue)
{
    char szValue[16];
    std::snprintf(szValue, sizeof(szValue), "%d", nValue);
    return writer.AddAttribute(pszName, szValue);
}

// Each step runs in order whatever the earlier ones gave; the result tells whether all succeeded.
int WriteKeyFrame(CXMLWriter& writer, const CKeyFrame& key)
{
    // Results are joined bit by bit, so every writer step has to report success with the lowest
    // bit set: 1 & 2 would count as a failure.
    int bWritten = writer.StartElement("KeyFrame");
    bWritten &= AddFloat(writer, "Time", key.m_fTime);
    bWritten &= AddInt(writer, "StopFrame", key.m_nStopFrame);
    bWritten &= AddFloat(writer, "Qx", key.m_qRotation.x);
    bWritten &= AddFloat(writer, "Qy", key.m_qRotation.y);
    bWritten &= AddFloat(writer, "Qz", key.m_qRotation.z);
    bWritten &= AddFloat(writer, "Qw", key.m_qRotation.w);
    bWritten &= AddFloat(writer, "Sx", key.m_vScale.x);
    bWritten &= AddFloat(writer, "Sy", key.m_vScale.y);
    bWritten &= AddFloat(writer, "Sz", key.m_vScale.z);
    bWritten &= AddFloat(writer, "Tx", key.m_vPosition.x);
    bWritten &= AddFloat(writer, "Ty", key.m_vPosition.y);
    bWritten &= AddFloat(writer, "Tz", key.m_vPosition.z);
    bWritten &= writer.EndElement();
    return bWritten;
}

} // namespace

int CAnimationSequence::LoadXML(const char* pszFileName)
{
    CAnimationSequenceReader reader(pszFileName);
    if (!reader.Read())
        return 0;
    m_nAnimationMode = reader.GetAnimationMode();
    // The reader's array is given up here. SetKeys also resets the key cursor and the scale flag,
    // but the current time stays as it was.
    SetKeys(std::move(reader.GetKeys()));
    return 1;
}

int CAnimationSequence::SaveXML(const char* pszFileName) const
{
    CXMLWriter writer(pszFileName);
    int bWritten = writer.StartElement("AnimationSequence");
    // The reader does not look up Duration; after a load the last key gives it again.
    bWritten &= AddFloat(writer, "Duration", GetLastKeyTime());
    bWritten &= AddInt(writer, "AnimationMode", m_nAnimationMode);
    bWritten &= AddInt(writer, "NumKeyFrames", m_aKeyFrames.GetSize());
    for (const CKeyFrame& key : m_aKeyFrames)
        bWritten &= WriteKeyFrame(writer, key);
    bWritten &= writer.EndElement();
    bWritten &= writer.Close();
    if (bWritten == 0)
        DEBUG_LOG_AT("AnimationSequence file \"%s\" could not be written",
                     pszFileName != nullptr ? pszFileName : "");
    return bWritten;
}
