#pragma once

// The crowd of the arena as gameplay feeds it; built with the sound of the game. The game manager
// holds it once loading has made it (null before and in headless runs).
class ICrowdSoundManager
{
public:
    virtual ~ICrowdSoundManager() = default;
    // Raises the crowd's excitement by the amount.
    virtual void AddScore(float fAmount) = 0;
    // The crowd's reactions, once per update step after loading.
    virtual void Update() {}
    // The crowd cheers: an impressed murmur for a performed stunt.
    virtual void CueCheer() = 0;
    // A disappointed groan (nonzero) or laughter (zero).
    virtual void CueReaction(int) {}
    // Fades out every crowd reaction that plays (a round starts, launches, menus). Crowds without
    // reactions have none.
    virtual void FadeOutPlaying() {}
    // The scene's render calls it once per frame; it has no effect.
    virtual void DoNothing() {}
};
