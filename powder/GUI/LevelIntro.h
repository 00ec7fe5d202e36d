#pragma once

// The timed level intro, as far as the level world calls it so far; built with the front end.
class CLevelIntro
{
public:
    CLevelIntro() = default;
    virtual ~CLevelIntro() = default;
    CLevelIntro(const CLevelIntro&) = delete;
    CLevelIntro& operator=(const CLevelIntro&) = delete;

    virtual void Start();
    virtual void Update();
    virtual void Render();
    // Cuts the intro short and stops its video.
    virtual void Stop();
    // Plays one of the intro's sound cues.
    virtual void PlaySoundCue(int nCue);

    // Set once the intro has played to its end; the first round waits for it.
    int m_bDone = 0;
    // Seconds the intro runs (3 s in training and Master Shots); its clock is game timer 60.
    float m_fDuration = 8.6f;
};
