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
    // The crowd cheers.
    virtual void CueCheer() = 0;
    // Fades out every crowd reaction that plays (a round starts). Crowds without reactions have none.
    virtual void FadeOutPlaying() {}
    // The crowd reacts to the round flow: 1 a round failed, 0 it is retried.
    virtual void CueReaction(int) {}
};
