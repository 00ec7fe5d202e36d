#include "powder/Effects/JellyFace.h"

#include "powder/NotBuiltYet.h"

void CJellyFace::Clear()
{
    NOT_BUILT_YET("CJellyFace::Clear");
}

void CJellyFace::ForgetGazeTarget(CPowderGroup*)
{
    NOT_BUILT_YET("CJellyFace::ForgetGazeTarget");
}

void CJellyFace::InitFromGroup(CPowderGroup*)
{
    NOT_BUILT_YET("CJellyFace::InitFromGroup");
}

void CJellyFace::Load(CPowderGroup*, float, float, float, float)
{
    NOT_BUILT_YET("CJellyFace::Load");
}

void CJellyFace::AddProp(int, float, float, float, float)
{
    NOT_BUILT_YET("CJellyFace::AddProp");
}

void CJellyFace::OnLostDevice()
{
    NOT_BUILT_YET("CJellyFace::OnLostDevice");
}

void CJellyFace::OnResetDevice()
{
    NOT_BUILT_YET("CJellyFace::OnResetDevice");
}

void CJellyFace::Smile()
{
    NOT_BUILT_YET("CJellyFace::Smile");
}

void CJellyFace::Say(const char*, float)
{
    NOT_BUILT_YET("CJellyFace::Say");
}

void CJellyFace::Update()
{
    NOT_BUILT_YET("CJellyFace::Update");
}

void CJellyFace::ReactToExplosion(CPowderBall*)
{
    NOT_BUILT_YET("CJellyFace::ReactToExplosion");
}
