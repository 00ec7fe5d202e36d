#pragma once

// Shared by the animation tests: keys built in code, and a fixture that runs each test in a fresh
// working folder with a fresh "debug.txt".

#include "platform/d3dx9/D3DXMatrix.h"
#include "powder/Animation/AnimationSequence.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace animation_test
{

// A key at `fTime`, turned by `fAngle` radians about z and scaled evenly by `fScale`.
CKeyFrame Key(float fTime, const D3DXVECTOR3& vPosition, float fAngle = 0.0f, float fScale = 1.0f,
              int nStopFrame = 0);
void SetKeys(CAnimationSequence& sequence, std::initializer_list<CKeyFrame> keys);
D3DXVECTOR3 Translation(const D3DXMATRIX& m);
// A KeyFrame element with the given time and x position; the other fields are those of a rest pose.
std::string KeyFrameText(const char* pszTime, const char* pszTx = "0");
// An AnimationSequence element with the given count and mode around the given KeyFrame elements, and
// the same as a whole file with its XML declaration.
std::string SequenceElement(const char* pszCount, const std::string& keyFrames, const char* pszMode = "2");
std::string SequenceText(const char* pszCount, const std::string& keyFrames, const char* pszMode = "2");

class AnimationFiles : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string LogText() const;
    void WriteFile(const std::string& relative, const std::string& text) const;

    testkit::TempDir m_Dir;
    testkit::ScopedWorkingDir m_InDir{m_Dir.Path()};
};

} // namespace animation_test
