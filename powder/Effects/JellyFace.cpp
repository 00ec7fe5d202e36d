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

void CJellyFace::OnLostDevice()
{
    NOT_BUILT_YET("CJellyFace::OnLostDevice");
}

void CJellyFace::OnResetDevice()
{
    NOT_BUILT_YET("CJellyFace::OnResetDevice");
}
