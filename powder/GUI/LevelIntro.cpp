#include "powder/GUI/LevelIntro.h"

#include "powder/NotBuiltYet.h"
#include "powder/NotDrawnYet.h"

void CLevelIntro::Start()
{
    NOT_DRAWN_YET("CLevelIntro::Start");
}

void CLevelIntro::Update()
{
    NOT_BUILT_YET("CLevelIntro::Update");
}

void CLevelIntro::Render()
{
    NOT_DRAWN_YET("CLevelIntro::Render");
}

void CLevelIntro::Stop()
{
    NOT_BUILT_YET("CLevelIntro::Stop");
}

void CLevelIntro::PlaySoundCue(int)
{
    NOT_BUILT_YET("CLevelIntro::PlaySoundCue");
}
