#pragma once

// The timed presentation that opens every attempt at an event: the crowd shot and the event's title
// clip, the announcer's title line, the scene fading in from black, the camera's overview of the whole
// level, the HUD held back, the level music cued and a confetti burst at the end. During Freestyle and
// Combo Rush play it also keeps the announcer's comments going. One per loaded level: the level world
// makes and starts it when it loads the level, updates it every step, draws it every frame, stops
// (rewinds) it at every restart and completes a requested skip at the middle of the switch wipe. It
// never hands control over by itself: the level world reads its ready flag and duration, and the
// menu manager its clock (game timer 60), to decide when play may proceed.

class CGUILayer;
class CMySound;

class CLevelIntro
{
public:
    CLevelIntro() = default;
    // Lets go of both voices and destroys both layers.
    virtual ~CLevelIntro();
    CLevelIntro(const CLevelIntro&) = delete;
    CLevelIntro& operator=(const CLevelIntro&) = delete;

    // Builds the layers of the current event's type and sets the duration; the scene is black and the
    // next update starts the run.
    virtual void Start();
    // One step of the run's timeline (training or Freestyle by the event type).
    virtual void Update();
    // The crowd clip, then the title clip, each while it plays.
    virtual void Render();
    // Rewinds for a level restart: the next update replays the whole timeline.
    virtual void Stop();
    // Plays one announcer line unless one is held.
    virtual void PlaySoundCue(int nCue);

    // The intro's clock has started and less than two seconds of it are left.
    int IsNearEnd() const;
    // The skip request (Escape during the run): the switch cue plays, and its wipe's middle completes
    // the skip.
    void TriggerStartCue();
    // Completes a requested skip: every remaining step of the timeline fires at the next update.
    void SkipToEnd();

    CGUILayer* m_pCrowdLayer = nullptr;
    CGUILayer* m_pTitleLayer = nullptr;
    // Set when the timeline reaches its ready mark; the first round waits for it.
    int m_bDone = 0;
    // Seconds the intro runs; its clock is game timer 60.
    float m_fDuration = 0.0f;
    int m_bSkipRequested = 0;
    // The event-title announcer line (Freestyle and Combo Rush) and the announcer line held now.
    CMySound* m_pTitleLine = nullptr;
    CMySound* m_pAnnouncerLine = nullptr;

private:
    // The timeline of training, Master Shots and Diz Eduvor Oruzivoz events, and the one of Freestyle,
    // Combo Rush and Pro Qualification events.
    void Update_Training();
    void Update_Freestyle();
    void DestroyLayers();
    void CheckSkip();
    void CueLevelMusic(float fStart, const char* pszFunction);
    void UpdateLayersAndClock();
    int EventType() const;
};
