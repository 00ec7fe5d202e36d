/*
 * Builds animation keys and animation XML for the tests and looks after the log they read. Key and
 * SetKeys fill a sequence directly in memory, while the text helpers nest: key elements go into a
 * sequence element, which goes into a whole file. The fixture writes such files into its temporary
 * folder and reads the log back from there.
 */
#include "powder/Animation/tests/AnimationTestSupport.h"

#include "coreengine/Diagnostics/DebugLogFile.h"
#include "platform/d3dx9/D3DXQuaternionFunctions.h"

namespace animation_test
{

CKeyFrame Key(float fTime, const D3DXVECTOR3& vPosition, float fAngle, float fScale, int nStopFrame)
{
    const D3DXVECTOR3 vAxis(0.0f, 0.0f, 1.0f);
    D3DXQUATERNION qRotation;
    D3DXQuaternionRotationAxis(&qRotation, &vAxis, fAngle);
    CKeyFrame key(D3DXVECTOR3(fScale, fScale, fScale), vPosition, qRotation);
    key.m_fTime = fTime;
    key.m_nStopFrame = nStopFrame;
    return key;
}

void SetKeys(CAnimationSequence& sequence, std::initializer_list<CKeyFrame> keys)
{
    DynArray<CKeyFrame> array;
    for (const CKeyFrame& key : keys)
        array.Add(key);
    sequence.SetKeys(std::move(array));
}

D3DXVECTOR3 Translation(const D3DXMATRIX& m)
{
    return D3DXVECTOR3(m._41, m._42, m._43);
}

std::string KeyFrameText(const char* pszTime, const char* pszTx)
{
    return std::string("  <KeyFrame Time=\"") + pszTime +
           "\" StopFrame=\"0\" Qx=\"0\" Qy=\"0\" Qz=\"0\" Qw=\"1\" Sx=\"1\" Sy=\"1\" Sz=\"1\" Tx=\"" + pszTx +
           "\" Ty=\"0\" Tz=\"0\"/>\n";
}

std::string SequenceElement(const char* pszCount, const std::string& keyFrames, const char* pszMode)
{
    // The duration is fixed at 1 whatever the keys say. Tests with later keys rely on the reader
    // using the last key's time instead.
    return std::string("<AnimationSequence Duration=\"1\" AnimationMode=\"") + pszMode +
           "\" NumKeyFrames=\"" + pszCount + "\">\n" + keyFrames + "</AnimationSequence>\n";
}

std::string SequenceText(const char* pszCount, const std::string& keyFrames, const char* pszMode)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + SequenceElement(pszCount, keyFrames, pszMode);
}

void AnimationFiles::SetUp()
{
    // The fixture's members are built before SetUp runs, so the working folder is already the
    // fresh one when the log restarts.
    RestartDebugLogFile();
}

void AnimationFiles::TearDown()
{
    RestartDebugLogFile();
}

std::string AnimationFiles::LogText() const
{
    return testkit::ReadWholeFile(m_Dir.Path() / "debug.txt");
}

void AnimationFiles::WriteFile(const std::string& relative, const std::string& text) const
{
    m_Dir.WriteFile(relative, text);
}

} // namespace animation_test
