#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/XML/SAXCallback.h"
#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Effects/CamShake.h"

class CGameScene;
class CMySound;
class CPowderGroup;
class CTempSprite;
class ICameraFocusSprite;

// The camera's modes. Mode 1 (a snap to a group) is only set by SnapToGroup, which nothing calls, and
// has no step of its own in the update.
inline constexpr int kCameraModeDefault = 0;
inline constexpr int kCameraModeSnap = 1;
inline constexpr int kCameraModeFollow = 2;
inline constexpr int kCameraModeAction = 3;
inline constexpr int kCameraModeSpriteFocus = 4;
inline constexpr int kCameraModeReturn = 5;

// The group state the automatic action camera clusters.
inline constexpr int kAutoShotGroupState = 6;

// The level's 3D camera. Every mode only chooses where the eye and the look-at point should be and how
// strongly to pull them there; two damped springs, integrated in 50 substeps a frame, move the real
// points, so the view never jumps. The modes: the default overview (from "CamPosition.XML" of the
// event), following a launched group, the slow-motion action shot around a bomb or the last group
// (the final shot of a won level is its strongest form), an orbit around an on-screen sprite, and a
// timed return to the overview. Shakes kick the springs; the level's main layer keeps the framing on
// the level. Right-handed look-at view, perspective projection; the scene copies both every frame.
//
// The operations gameplay calls are virtual so that tests can note what the game asked of the camera
// (testkit's CRecordingCamera).
class CFloatingCamera : public ISAXCallback
{
public:
    // Reads "CamPosition.XML" of the current event (a missing file leaves the default position at 0).
    CFloatingCamera();
    ~CFloatingCamera() override;
    CFloatingCamera(const CFloatingCamera&) = delete;
    CFloatingCamera& operator=(const CFloatingCamera&) = delete;

    // "DefaultPos" X, Y, Z, names without regard to case; the first attribute of a name counts, a
    // missing or empty one is 0.
    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override;

    // --- Called by the scene
    // Once per frame: the mode's targets, the springs, the shakes, the view and projection.
    virtual void Update();
    // A group leaves the scene; when it is the followed target in mode 2 the camera lingers 0.5 s
    // without it. The previous target.
    virtual CPowderGroup* OnGroupRemoved(CPowderGroup* pGroup);
    // Stops following: in mode 2 lingers 0.5 s without a target, otherwise back to mode 0.
    virtual void ReleaseTarget();
    // A new drift offset of 150 units in a random direction.
    virtual void RandomizeDrift();
    const D3DXMATRIX& GetViewMatrix() const { return m_matView; }
    const D3DXMATRIX& GetProjectionMatrix() const { return m_matProjection; }
    const D3DXVECTOR3& GetEyePosition() const { return m_vEye; }
    const D3DXVECTOR3& GetLookAt() const { return m_vLookAt; }

    // --- Called by gameplay, overlays and boards
    // Only in modes 0 and 5: follows the group (mode 2).
    virtual void FollowGroup(CPowderGroup* pGroup, float fSeconds);
    // Outside modes 0 and 5: a 1.5 s return to the overview (mode 5). The previous mode.
    virtual int BeginReturn();
    // Orbits the temporary sprite (mode 4), the sprite read through its camera view.
    virtual void FocusOnSprite(CTempSprite* pSprite);
    // The same for the sprite's camera view itself.
    void FocusOnSpriteView(const ICameraFocusSprite* pSprite);
    // The sprite goes: the camera no longer reads it (an orbit around it returns).
    void ForgetFocusSprite(const ICameraFocusSprite* pSprite)
    {
        if (m_pFocusSprite == pSprite)
            m_pFocusSprite = nullptr;
    }
    virtual void SetOrbitDistance(float fDistance);
    // The default eye height: distance + DefaultPos Z (callers set orbit distances relative to it).
    virtual float GetOrbitReach() const;
    // The slow-motion shot of the group (mode 3); the second argument is the caller's kind, which the
    // shot does not use.
    virtual void StartActionCam(CPowderGroup* pGroup, int nKind);
    // The final shot of a won level: the action shot, held, with the music slowed and the crowd cheering.
    virtual void StartFinalShotCam(CPowderGroup* pGroup);
    // While the scene time is at most 1.6 s past the last start of the action camera.
    virtual bool IsActionCamRecent() const;
    virtual void AddShake(float fAmplitude, float fDuration, int nCount, int bLookAt);
    // Aim at a point, blended towards the level's centre by d, at the default eye height times e
    // (AimAtPoint), at a given height (AimAtPointAtDistance), or at a group's centre (AimAtObject).
    void AimAtPoint(const D3DXVECTOR3& vPoint, float d, float e);
    void AimAtPointAtDistance(const D3DXVECTOR3& vPoint, float d, float fDistance);
    void AimAtObject(const CPowderGroup* pGroup, float d, float e);
    // AimAtPoint at the orbited sprite (the score boards' bar swings the orbit with it); nothing without
    // one.
    virtual void AimAtFocusSprite(float d, float e);
    // The overview's eye and look-at point.
    void ComputeDefaultView(D3DXVECTOR3& vEye, D3DXVECTOR3& vLookAt) const;

    // --- Read by others
    virtual int GetMode() const { return m_nMode; }
    virtual float GetModeClock() const { return m_fModeTime; }
    CPowderGroup* GetTarget() const { return m_pTarget; }
    bool IsFollowing(const CPowderGroup* pGroup) const { return pGroup && m_pTarget == pGroup; }
    bool IsActionCamUsed() const { return m_bActionCamUsed != 0; }
    bool IsFinalShot() const { return m_bFinalShot != 0; }
    // The orbit was entered for a sprite of kind 6 (the special focus).
    virtual bool IsInSpecialMode() const;
    // The attention step's key lock and weight; nothing in the game's frame runs the attention step.
    virtual bool IsInFocusMode() const;
    virtual float GetFocusWeight() const;
    float GetFieldOfView() const { return m_fFovY; }
    float GetAspect() const { return m_fAspect; }
    const D3DXVECTOR3& GetDefaultPosition() const { return m_vDefaultPos; }
    int GetRefit() const { return m_bRefit; }
    void SetRefit(int bRefit) { m_bRefit = bRefit; }

    // --- Written by others
    // A round starts or a shot resets: the action-camera-used and final-shot flags clear, the action
    // start time goes back to 0.
    virtual void ResetForRound();
    // A level restart: both flags clear, mode 0, and the next update places the camera anew; then,
    // once the level is set up again, the camera is told that the restart happened (the same reset,
    // which a restart that reloaded the camera's world needs once more).
    virtual void ResetForRestart();
    virtual void MarkRestarted();

    // --- The default position, for the developer
    // The developer keys move the default position (and the drift); Ctrl+S saves it. Nothing in the
    // game's frame calls it.
    void EditDefaultPosition();
    // Writes "CamPosition.XML" of the current event into the editors' overlay; 1 when it was written.
    int SaveCamPosition();
    // Reads "CamPosition.XML" of the current event into the default position and the fit distance.
    void LoadCamPosition();

    // --- Framing (the level bounds, the fit to the main layer, the look-at correction, the
    // background, the roll)
    void ComputeLevelBounds();
    void FitToMainLayer();
    void ConstrainLookAtTarget();
    void PlaceBackgroundLayer();
    void UpdateUpVector(D3DXVECTOR3& vUp);
    D3DXVECTOR3 GetBoundsCentre() const { return (m_vBoundsMin + m_vBoundsMax) * 0.5f; }
    bool AreBoundsValid() const { return m_bBoundsValid != 0; }

    // --- Shakes and attention
    void SumShakeOffsets(D3DXVECTOR3& vLookAtOffset, D3DXVECTOR3& vEyeOffset);
    int GetShakeCount() const { return m_Shakes.GetSize(); }
    // The attention step (the "F" key locks onto the first player's group); nothing calls it in play.
    void UpdateAttention();

    // --- Operations of the class that nothing in the game calls
    // Puts the camera on a group at once (mode 1).
    void SnapToGroup(const CPowderGroup* pGroup);
    // In mode 2 with a target: 4 t up to t = 0.25 s, then 1 - 2 (t - 0.25) within [0, 1]; else 0.
    float GetFollowBlend() const;
    // The distance again by the screen's shape.
    void RecomputeDistance();

    // --- Spring state, for the level tools and tests
    const D3DXVECTOR3& GetEyeTarget() const { return m_vEyeTarget; }
    const D3DXVECTOR3& GetLookAtTarget() const { return m_vLookAtTarget; }
    const D3DXVECTOR3& GetConstrainedLookAt() const { return m_vConstrainedLookAt; }
    const D3DXVECTOR3& GetDrift() const { return m_vDrift; }
    float GetEyeStrength() const { return m_fEyeStrength; }
    float GetLookAtStrength() const { return m_fLookAtStrength; }
    float GetDistance() const { return m_fDistance; }
    float GetFitDistance() const { return m_fFitDistance; }
    float GetOrbitDistance() const { return m_fOrbitDistance; }
    float GetBlend() const { return m_fBlend; }
    float GetTilt() const { return m_fTilt; }
    float GetTiltTarget() const { return m_fTiltTarget; }
    const D3DXVECTOR3& GetUp() const { return m_vUp; }
    bool IsFirstUpdatePending() const { return m_bFirstUpdate != 0; }
    const D3DXVECTOR3& GetActionPoint() const { return m_vActionPoint; }
    int GetActionColor() const { return m_nActionColor; }
    float GetActionStartTime() const { return m_fActionStartTime; }
    CMySound* GetActionSound() const { return m_pActionSound; }
    const ICameraFocusSprite* GetFocusSprite() const { return m_pFocusSprite; }

protected:
    // Update, step by step.
    void PlaceFirstTime();
    void UpdateProjection();
    void UpdateMode(float fStep);
    void UpdateFollowMode(float fStep);
    void UpdateSpriteFocusMode(float fStep);
    void EaseStrengths();
    void IntegrateSprings(float dt);
    void ApplyShakeImpulses(float dt);
    void UpdateActionCam(float fStep);
    void CheckAutoActionCam();
    // The default view's targets (modes 0 and 5).
    void AimAtDefaultView();
    // The eye and look-at targets for a point and a height (AimAtPoint's swing included).
    void AimAtPointAtHeight(const D3DXVECTOR3& vPoint, float d, float h);
    // Stops and lets go of the whoosh of the action shot.
    void DropActionSound();

    D3DXMATRIX m_matView;
    D3DXMATRIX m_matProjection;
    D3DXVECTOR3 m_vUp{0.0f, 1.0f, 0.0f};
    D3DXVECTOR3 m_vEye{0.0f, 0.0f, 1000.0f};
    D3DXVECTOR3 m_vEyeVelocity;
    D3DXVECTOR3 m_vLookAt;
    D3DXVECTOR3 m_vLookAtVelocity;
    // "DefaultPos": the offset of the overview from the level's centre, and its extra height.
    D3DXVECTOR3 m_vDefaultPos;
    // Added to the eye target (x, y random, z 0).
    D3DXVECTOR3 m_vDrift;
    D3DXVECTOR3 m_vEyeTarget;
    D3DXVECTOR3 m_vLookAtTarget;
    float m_fEyeStrength = 0.0f;
    float m_fEyeAxialDamping = 0.0f;
    float m_fEyeDamping = 0.0f;
    float m_fLookAtStrength = 0.0f;
    float m_fLookAtAxialDamping = 0.0f;
    float m_fLookAtDamping = 0.0f;
    // What the current mode asks of the two strengths this frame.
    float m_fEyeRequest = 0.0f;
    float m_fLookAtRequest = 0.0f;
    D3DXVECTOR3 m_vConstrainedLookAt;
    // The roll spring.
    float m_fTiltSign = 0.0f;
    float m_fTilt = 0.0f;
    float m_fTiltVelocity = 0.0f;
    float m_fTiltTarget = 0.0f;
    float m_fTiltStiffness = 0.0f;
    float m_fTiltDamping = 0.0f;
    // Scene time of the last start of the action camera.
    float m_fActionStartTime = 0.0f;
    int m_bActionCamUsed = 0;
    int m_bFinalShot = 0;
    // The colour index the automatic action camera examines.
    int m_nActionColor = 0;
    D3DXVECTOR3 m_vActionPoint;
    int m_nMode = kCameraModeDefault;
    // Seconds in the current mode (game frame steps).
    float m_fModeTime = 0.0f;
    // The return mode's length; the follow operation stores its argument here as well.
    float m_fModeDuration = 0.0f;
    // Seconds the follow mode survives the loss of its target.
    float m_fLinger = 0.0f;
    float m_fDistance = 1000.0f;
    // Seconds since the default position last changed.
    float m_fSettleTime = 1.0f;
    // The whoosh of the action shot; one reference held.
    CMySound* m_pActionSound = nullptr;
    DynArray<CamShake> m_Shakes;
    DynArray<CamAttention> m_Attention;
    float m_fAttentionDistance = 0.0f;
    int m_bFirstUpdate = 1;
    int m_bAttentionLock = 0;
    // Every update fits the camera to the main layer again before it builds the view.
    int m_bRefit = 0;
    // 0..1: scales both spring pulls; rises with the scene's time.
    float m_fBlend = 0.0f;
    // The eye height at which the main layer fills the view.
    float m_fFitDistance = 0.0f;
    // The followed group (modes 2 and 3); not owned.
    CPowderGroup* m_pTarget = nullptr;
    // The orbited sprite (mode 4); not owned.
    const ICameraFocusSprite* m_pFocusSprite = nullptr;
    float m_fOrbitDistance = 500.0f;
    int m_bSpecialFocus = 0;
    D3DXVECTOR3 m_vAttentionPoint;
    float m_fAttentionWeight = 0.0f;
    int m_bBoundsValid = 0;
    D3DXVECTOR3 m_vBoundsMin;
    D3DXVECTOR3 m_vBoundsMax;
    // The shake sums of the last update.
    D3DXVECTOR3 m_vPrevEyeShake;
    D3DXVECTOR3 m_vPrevLookAtShake;
    float m_fFovY = 0.78539819f;
    float m_fAspect = 16.0f / 9.0f;
};
