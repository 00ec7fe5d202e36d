#include "powder/GUI/LevelIntro.h"

#include "powder/NotBuiltYet.h"

void CLevelIntro::Start()
{
    NOT_BUILT_YET("CLevelIntro::Start");
}

void CLevelIntro::Update()
{
    NOT_BUILT_YET("CLevelIntro::Update");
}

void CLevelIntro::Render()
{
    NOT_BUILT_YET("CLevelIntro::Render");
}

void CLevelIntro::Stop()
{
    NOT_BUILT_YET("CLevelIntro::Stop");
}

void CLevelIntro::PlaySoundCue(int)
{
    NOT_BUILT_YET("CLevelIntro::PlaySoundCue");
}
