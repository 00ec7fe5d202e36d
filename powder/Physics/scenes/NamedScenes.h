#pragma once

#include "powder/Physics/scenes/NamedScene.h"

#include <memory>
#include <string_view>
#include <vector>

// Scenes built in code, known by name to the tests and the benchmarks.
//   "FreeBall"            one ball thrown up and falling (no lines)
//   "SpringPair"          two balls on a stretched undamped spring, no gravity, no contacts
//   "AreaRing"            a ring body of area elements and springs dropped on a floor
//   "BallOnRotatingLine"  a ball laid on a line that rocks about its centre (looping animation)
//   "Playground"          a walled box with a rocking paddle, a ramp, two ring bodies, a spring chain
//                         and a row of free balls: the determinism scene
namespace NamedScenes
{

// The spring pair: balls of mass 35 at kSpringPairStart apart on the x axis, rest length kSpringPairRest.
inline constexpr float kSpringPairK = 1000.0f;
inline constexpr float kSpringPairRest = 40.0f;
inline constexpr float kSpringPairStart = 50.0f;

// Ring bodies: a centre ball and kRingBalls around it.
inline constexpr int kRingBalls = 8;
inline constexpr float kRingRadius = 6.0f;
inline constexpr float kBallRadius = 2.5f;
inline constexpr float kBodySpringK = 400000.0f;
inline constexpr float kBodySpringD = 2500.0f;
inline constexpr float kBodyAreaK = 400000.0f;

// Null for an unknown name.
std::unique_ptr<CNamedScene> Build(std::string_view name);
const std::vector<std::string_view>& Names();

// Adds a ring body (centre ball first, then the ring counter-clockwise from angle 0) as one group;
// its elements are (centre, ring k-1, ring k). Returns the group (balls may be missing when a pool
// ran out: the build stops there).
CSceneGroup* AddRingBody(CNamedScene& scene, const D3DXVECTOR2& vCentre, const D3DXVECTOR2& vVelocity);
// A layer point (0..1, y down) of the scene's frame for a level point.
D3DXVECTOR2 LayerPointOf(const CNamedScene& scene, const D3DXVECTOR2& vLevel);

} // namespace NamedScenes
