#pragma once

#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"

class CPowderGroup;
class CTempSprite;

// The camera's mode that shows a group in action close up.
inline constexpr int kCameraModeAction = 3;

// The level's floating camera as far as the level world calls it so far; built with the visual
// effects. The calls are virtual so that tests can note what the game asked of the camera.
class CFloatingCamera
{
public:
    CFloatingCamera() = default;
    virtual ~CFloatingCamera() = default;
    CFloatingCamera(const CFloatingCamera&) = delete;
    CFloatingCamera& operator=(const CFloatingCamera&) = delete;

    // Picks a new drift offset.
    virtual void RandomizeDrift();
    // A round starts: the counters and the value the camera keeps per round go back to 0.
    virtual void ResetForRound();
    // Forgets a group that leaves the scene (stops following it).
    virtual void OnGroupRemoved(CPowderGroup* pGroup);
    // Stops following the group it follows.
    virtual void ReleaseTarget();
    // Follows the group for the given seconds.
    virtual void FollowGroup(CPowderGroup* pGroup, float fSeconds);
    // A shake of the view: strength, seconds, oscillations and kind.
    virtual void AddShake(float fStrength, float fSeconds, int nOscillations, int nKind);
    // Goes close to the group in action (the last bomb of an event is lit).
    virtual void StartActionCam(CPowderGroup* pGroup, int nKind);
    // The closing shot on the group that now holds the struck last bomb.
    virtual void StartFinalShotCam(CPowderGroup* pGroup);
    // True while the scene time is at most 1.6 s past the last start of the action camera.
    virtual bool IsActionCamRecent() const;
    // The current mode (kCameraModeAction among them) and the seconds spent in it.
    virtual int GetMode() const;
    virtual float GetModeClock() const;
    // Orbits the sprite (camera mode 4).
    virtual void FocusOnSprite(CTempSprite* pSprite);
    // The sum of the two values that set the orbit's distance.
    virtual float GetOrbitReach() const;
    virtual void SetOrbitDistance(float fDistance);
    // The camera focuses on a point (the event end waits for a strong enough focus), and how strongly.
    virtual bool IsInFocusMode() const;
    virtual float GetFocusWeight() const;
    // A level restart: the camera's per-attempt state words go back to their start; then, once the
    // level is set up again, the camera is told that a restart happened.
    virtual void ResetForRestart();
    virtual void MarkRestarted();
    // The camera's special mode is set (it silences the Clear Screen cheer).
    virtual bool IsInSpecialMode() const;

    bool IsFollowing(const CPowderGroup* pGroup) const { return pGroup && m_pTarget == pGroup; }

    // Once per frame: the view and projection of the camera. Until the camera's moves are built it
    // holds the overview, the level's main layer (or play area) filling the view's height.
    virtual void Update();
    const D3DXMATRIX& GetViewMatrix() const { return m_matView; }
    const D3DXMATRIX& GetProjectionMatrix() const { return m_matProjection; }
    const D3DXVECTOR3& GetEyePosition() const { return m_vEye; }
    const D3DXVECTOR3& GetLookAt() const { return m_vLookAt; }

protected:
    D3DXMATRIX m_matView;
    D3DXMATRIX m_matProjection;
    D3DXVECTOR3 m_vEye{0.0f, 0.0f, 1000.0f};
    D3DXVECTOR3 m_vLookAt{0.0f, 0.0f, 0.0f};
    int m_nMode = 0;
    float m_fModeClock = 0.0f;

    // The group the camera follows; null when none.
    CPowderGroup* m_pTarget = nullptr;
};
