#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/MotionSums.h"

#include <cstdint>

class CBallAreaElement;
class CBallSpring;
class CBaseEmitter;
class CBasicBall;
class CJellyClipOn;
class CPowderGroup;

// m_dwFlags: the body has been hit or is due to pop.
inline constexpr std::uint32_t POWDER_HIT = 1u;
// A body due to pop at once gets a pop time this far in the past.
inline constexpr float kPopAtOnceOffset = 10.0f;

// One soft body: balls held together by springs and area elements. Records live in the scene's
// powder pool and are built in place when the pool is set up; Reset prepares a record for a new body.
// The balls, springs and elements belong to the physics world's pools; the lists hold plain pointers.
class CPowderBall
{
public:
    // Colour 0, empty lists, then Reset.
    CPowderBall();
    // Releases the LED clip-on and the trail emitter, then frees the lists.
    ~CPowderBall();
    CPowderBall(const CPowderBall&) = delete;
    CPowderBall& operator=(const CPowderBall&) = delete;

    // Start state of a new body; frees the ball list's storage.
    void Reset();
    // The group is dissolving: removes the remaining balls through the group, drops clip-on and emitter.
    void Release();
    // Gives back the LED clip-on and the trail emitter (taken out of the particle system first).
    void ReleaseEffects();
    // Releases the LED clip-on and gives it back to the clip-on pool; nothing without one.
    void ReleaseLedClipOn();
    void SetColor(std::uint32_t dwColor);
    void SetColorIndex(int nIndex);
    // Mean position of the first m_dwNumBalls balls into m_vCenter; pads the ball list on first use.
    void UpdateCenter();
    // What the last pre-step summed of the balls for the centre, velocities too (its group's update in
    // the same step takes them when it lists the same balls).
    const TTakenMotion& GetStepMotion() const { return m_StepMotion; }
    void ForgetStepMotion() { m_StepMotion.bSet = false; }
    // Writes 8 copies of the last ball pointer behind the list's entries (count unchanged).
    void PadBallArray();
    void PreStep();
    void Update_Frame();
    void OnGroupRemoved(CPowderGroup* pGroup) { (void)pGroup; }
    // Removes ball [index] and the springs and elements that use it from this body's lists.
    void RemoveBallAt(int nIndex);

    // Shape builders of the editor. Each one takes every record it needs from the physics world's
    // pools and registers it; when a pool runs dry it gives back what it took, leaves the body as it
    // was and returns 0. 1 on success.
    //
    // A new body of the given kind, coloured 0, in a new group that the scene takes into play.
    int BuildShape(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, int nJellyType, int nShapeKind,
                   int nRadiusExtra);
    // The same body in the given group (not one of the scene's pool), which the scene takes into play.
    int BuildShapeInto(CPowderGroup& group, const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, int nJellyType,
                       int nShapeKind, int nRadiusExtra);
    // A centre ball of radius fCentreRadius touched by n ring balls of radius fRingRadius.
    int BuildRing(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, float fCentreRadius, float fRingRadius,
                  int n);
    // Rows of n, n - 1, ... 1 balls stacked into a triangle, centred on vPos.
    int BuildTriangle(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, float fRadius, int n);
    // A rows x columns block of touching balls, centred on vPos.
    int BuildGrid(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, float fRadius, int nRows, int nColumns);
    // n balls outside the edges of a ring of nRingSize - 1 balls built before (list entries 1 and on),
    // their mean moved onto vPos. Does not register the body with the scene.
    int AddOuterRing(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, float fRadius, int nRingSize, int n);
    // One ball of radius 20.
    int BuildSingleBall(const D3DXVECTOR2& vPos, float fVelX, float fVelY);

    bool IsBomb() const { return m_nJellyType == JELLY_BOMB; }
    bool IsCoin() const { return m_nJellyType == JELLY_COIN; }

    std::uint32_t m_dwFlags = 0;
    D3DXVECTOR2 m_vCenter;
    std::uint32_t m_dwNumBalls = 0;
    // Balls bound to a sticky line right now.
    std::uint32_t m_dwNumStuck = 0;
    // Confetti particles that may still stick to the body; 25 once the scene registers it.
    int m_nPaintHits = 0;
    std::uint32_t m_dwColor = 0;
    // The trail emitter; owned, registered with the particle system.
    CBaseEmitter* m_pEmitter = nullptr;
    float m_fSparkAccum = 0.0f;
    float m_fHitTimer = 0.0f;
    // Scene time of the pop; FLT_MAX when none is scheduled (a bomb with a finite value is lit).
    float m_fPopTime = 0.0f;
    int m_nPopShape = -1;
    float m_fPopSize = 1.0f;
    float m_fPopScale = 1.0f;
    D3DXVECTOR3 m_vPopPos;
    // 0 silent, 1 normal, 2 big.
    int m_nPopSound = 1;
    int m_bLeftover = 0;
    float m_fGlow = 0.0f;
    float m_fPhase = 0.0f;
    D3DXVECTOR2 m_vSpinDir;
    CJellyClipOn* m_pLedClipOn = nullptr;
    // Index into the scene's palette.
    int m_nColorID = 0;
    int m_bActionLead = 0;
    int m_bTouchedGroup = 0;
    int m_bTouchedLine = 0;
    CPowderGroup* m_pGroup = nullptr;
    CPowderGroup* m_pHomeGroup = nullptr;
    int m_nJellyType = JELLY_DROBBLE;
    // Confetti stuck this frame; the record goes back to the pool only at 0.
    int m_nConfettiHits = 0;
    // Set while the body is in the scene's powder list: a removed body still listed is not recycled.
    int m_bListed = 0;
    int m_bPadded = 0;
    DynArray<CBasicBall*> m_Balls;
    DynArray<CBallAreaElement*> m_Elements;
    DynArray<CBallSpring*> m_Springs;
    // The body that last hit this one, while its hit timer runs.
    CPowderBall* m_pLastHitter = nullptr;
    // The body has left the scene and waits to go back to the pool.
    int m_bRemoved = 0;
    // Scene time at which its group broke apart and took it out of the scene.
    float m_fRemovalTime = 0.0f;
    // Its position in its group's powder list when the group last burst (the burst greys leftovers
    // in alternating shades by it).
    int m_nListIndex = 0;
    float m_fLaunchTime = 0.0f;
    // Scratch mark of the group's walk over its joints when it looks for its connected parts.
    int m_bVisited = 0;
    // The body's position in the round it was spawned from or captured into; -1 when none.
    int m_nRoundIndex = -1;

    // Read and set by the stunt tracker: while set on any actor a stunt stays open; set every frame on
    // bodies a stored move or open stunt references; a popped body with it set is not counted; the
    // fifth-pop sound plays only while it is set.
    int m_bKeepOpen = 0;
    int m_bTracked = 0;
    int m_bNoCount = 0;
    int m_bPopSound = 1;
    // The particles that belong to the body this update: their count, a flag, and the sum of their
    // positions (their mean once the scene has gathered them; untouched for a body without any).
    int m_nParticleCount = 0;
    int m_bParticleFlag = 0;
    D3DXVECTOR2 m_vParticleSum;

private:
    // The ring of BuildRing without registering the body (the kind-4 shape adds its outer ring first).
    int BuildRingBalls(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, float fCentreRadius,
                       float fRingRadius, int n);
    // The balls, springs and elements of one BuildShape kind; 1 on success.
    int BuildKind(const D3DXVECTOR2& vPos, const D3DXVECTOR2& vVel, int nShapeKind, int nRadiusExtra);
    // Registers the built body with the scene (paint hits, centre, powder list).
    void RegisterWithScene();
    // Takes a ball that its group cannot remove out of this body, the physics world and the scene,
    // with its springs and elements.
    void DiscardBall(CBasicBall* pBall);
    // The per-frame settings of the trail emitter: no trail for coins and entry flights, else a short
    // spray between two random balls.
    void CreateTrailEmitter();
    void UpdateTrailEmitter();
    // The number of balls the centre is taken of (0: none); pads the ball list on first use.
    int CenterBallCount();
    void SetCenter(const TMotionSums& sums, int nCount);

    TTakenMotion m_StepMotion;
};
