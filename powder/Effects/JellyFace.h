#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "platform/d3d9/D3D9Structs.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Effects/JellyClipOn.h"

#include <vector>

class CFaceFeatureBatch;
class CFaceProp;
class CFaceType;
class CPowderBall;
class CPowderGroup;
class CVideoWrapper;

// A prop the face wears: its kind, centre, unit x axis and size (mirroring its clip-on), the box it
// was put on with, and the clip-on that pins it.
struct TFacePropPlacement
{
    const CFaceProp* pKind = nullptr;
    D3DXVECTOR2 vCenter = D3DXVECTOR2(0.0f, 0.0f);
    D3DXVECTOR2 vAxis = D3DXVECTOR2(1.0f, 0.0f);
    float fSize = 0.0f;
    COrientedBoundingBox2D box;
    CJellyClipOn* pClipOn = nullptr;
};

// Mouth states.
inline constexpr int kMouthIdle = 0;
inline constexpr int kMouthSmileIn = 1;
inline constexpr int kMouthSmileHeld = 2;
inline constexpr int kMouthSmileOut = 3;
inline constexpr int kMouthTalking = 4;

// How RenderAll draws the eyes and mouths: sharing draws where they can, or each by itself.
enum class EFaceFeatureDraw
{
    Batched,
    OneByOne
};

// Gaze modes.
inline constexpr int kGazeAhead = 0;
inline constexpr int kGazePlayerGroup = 1;
inline constexpr int kGazeNearestGroup = 2;
inline constexpr int kGazeChosen = 3;

// How many placements, refits and give-ups the faces made since the last reset (the tools report them).
struct TFaceTally
{
    int nPlaced = 0;
    int nRefitted = 0;
    int nGivenUp = 0;
};
TFaceTally& FaceTally();

// The edge of a face in world units, until a stored placement or a tool says otherwise.
inline constexpr float kJellyFaceSize = 50.0f;

// A face on a soft body: eyes and mouth (video clips of the face type) and props, each a clip-on pinned
// to the body's triangles. It blinks, looks about, smiles and talks, checks every step that it still
// sits on solid body, is fitted again once when it keeps failing and then given up. Faces come from the
// game manager's pool of 30; the calls a group makes are virtual so that tests can note them.
class CJellyFace
{
public:
    CJellyFace();
    virtual ~CJellyFace();
    CJellyFace(const CJellyFace&) = delete;
    CJellyFace& operator=(const CJellyFace&) = delete;

    // Makes the two videos and the eyes and mouth clip-ons (once per face).
    void CreateClipOns();
    // Gives back clip-ons and videos and forgets the group; every pointer is cleared, so a face taken
    // again builds fresh ones, and its size and mirrored placement go back to a new face's, so the next
    // body is not fitted at the last one's size.
    void Clear();
    void ForgetGazeTarget(CPowderGroup* pGroup);
    // Finds the place on the group for the face and puts it there. False when the face was given up
    // (it is back in the pool and the group has no face).
    virtual bool InitFromGroup(CPowderGroup* pGroup);
    // Places the face on the group from a stored placement: the eyes' centre and axis X, whose length
    // is the face's size. False when the face was given up.
    virtual bool Load(CPowderGroup* pGroup, float fCenterX, float fCenterY, float fDirX, float fDirY);
    // Binds the eyes and mouth to the group with the face box; false (face given up) when the eyes find
    // no triangle near the box centre and fewer than 3 anchors.
    bool PlaceOnGroup();
    // Puts on prop [nProp] of the face type at the centre, with the x axis (its length the size).
    virtual void AddProp(int nProp, float fCenterX, float fCenterY, float fAxisX, float fAxisY);
    // Takes the prop off the face and gives its clip-on back to the pool.
    void RemoveProp(CJellyClipOn* pProp);
    // The box a worn prop was put on with; null when the clip-on is none of this face's props. The
    // editor reshapes it and then pins the prop again (RebindProp).
    COrientedBoundingBox2D* FindPropBox(const CJellyClipOn* pProp);
    // Pins the worn prop to the body again with its box and follows the new placement at once, so
    // that a capture in the same update keeps what was edited.
    void RebindProp(CJellyClipOn* pProp);
    // The box the face was placed with; the editor reshapes it and then places the face again
    // (PlaceAgain).
    COrientedBoundingBox2D& EditableFaceBox() { return m_FaceBox; }
    // PlaceOnGroup with the face box as it stands, the eyes and mouth following it at once. False when
    // the face was given up.
    bool PlaceAgain();
    void OnLostDevice() {}
    void OnResetDevice();

    virtual void Smile();
    // Speaks the text (lower-cased) for the given seconds.
    virtual void Say(const char* pszText, float fSeconds);
    // Once per game update, from the group's contact analysis.
    virtual void Update();
    virtual void ReactToExplosion(CPowderBall* pBomb);
    void LookAtGroup(CPowderGroup* pGroup, float fHold);
    void LookAtPoint(const D3DXVECTOR2& vPoint, float fHold);
    // Checks that the mouth still covers solid body; refits or gives the face up when it keeps failing.
    void CheckFit();
    // Draws the face: eyes, mouth, then props.
    void Render();
    // Draws the faces: every face's eyes and mouth in the faces' order, those showing the same frames
    // or pictures in one draw (or, when told, each by itself), then all their props, those that share a
    // picture in one draw. Faces not shown (failing fit checks) are skipped. Returns the draws made.
    static int RenderAll(CJellyFace* const* ppFaces, int nCount,
                         EFaceFeatureDraw how = EFaceFeatureDraw::Batched);
    // The pixels of the view RenderAll's draws of these faces can reach now, with a margin: a
    // rectangle for each eyes, mouth and prop; none when it would draw nothing.
    static std::vector<D3DRECT> ScreenRectsOfAll(CJellyFace* const* ppFaces, int nCount,
                                                 const D3DVIEWPORT9& view);

    // Read by tests and tools.
    CPowderGroup* GetGroup() const { return m_pGroup; }
    CJellyClipOn* GetMouth() const { return m_pMouth; }
    int GetMouthState() const { return m_nMouthState; }
    int GetShownEyeKind() const { return m_nShownEyeKind; }
    int GetGoodChecks() const { return m_nGoodChecks; }
    int GetBadChecks() const { return m_nBadChecks; }
    int GetRefitCount() const { return m_nRefitCount; }
    int GetFitChecks() const { return m_nFitChecks; }
    int GetFittedBall() const { return m_nFittedBall; }
    float GetFitScore() const { return m_fFitScore; }
    const String& GetTalkText() const { return m_TalkText; }
    bool IsBlinking() const { return m_bBlinking != 0; }
    CVideoWrapper* GetEyesVideo() const { return m_pEyesVideo; }
    CVideoWrapper* GetMouthVideo() const { return m_pMouthVideo; }
    const COrientedBoundingBox2D& GetFaceBox() const { return m_FaceBox; }
    // The character spoken at the talk time, and the mouth shape it shows.
    int SpokenCharacter() const;

    // Mirror the eyes clip-on after every placement update: centre, unit axis X, width (the face's
    // size; kJellyFaceSize until a placement says otherwise). The round capture and the floor rule read
    // them.
    D3DXVECTOR2 m_vDirection;
    D3DXVECTOR2 m_vCenter;
    float m_fSize = kJellyFaceSize;
    // The face's kind and the props it offers; not owned, null until the face is placed (and for ever
    // when the game has no face types, as in headless runs).
    const CFaceType* m_pType = nullptr;
    // The eyes' clip-on (the body draws a blob under it) and whether the face is shown (no failing
    // fit checks).
    CJellyClipOn* m_pEyes = nullptr;
    int m_bShown = 1;
    DynArray<TFacePropPlacement> m_Props;

private:
    bool IsDrawn() const;
    // The eyes (with their look and pupils) and the mouth, to be drawn in this order.
    void AddFeaturesTo(CFaceFeatureBatch& batch) const;
    // Pieces of PlaceOnGroup and the fitting.
    bool BindEyes();
    void BindMouth();
    void ResetForPlacement();
    void MirrorEyes();
    // Clears the group's pointer, clears the face and gives it back to the game manager's pool.
    void GiveUp();
    float FitScoreOfBall(int nBall, COrientedBoundingBox2D* pBox);

    // Pieces of Update.
    void UpdateGaze(float dt);
    void RequestEyeKind(int nKind);
    void StartBlink();
    void SwapEyeVideo();
    void UpdateBlinkEnd();
    void UpdateMouth(float dt);
    void UpdateTalking();
    void UpdatePlacements();
    D3DXVECTOR2 LookPoint(const CPowderGroup* pPlayerGroup) const;
    bool AimOfHoldingController(D3DXVECTOR2* pAim) const;
    void WatchPlayerGroup(const CPowderGroup* pPlayerGroup);
    void DrawNewGaze();
    float CoveredMouthArea() const;

    int m_nFaceType = 0;
    int m_nShownEyeKind = 0;
    int m_nWantedEyeKind = 0;
    String m_TalkText;
    float m_fTalkDuration = 0.0f;
    float m_fTalkTime = 0.0f;
    int m_nRefitCount = 0;
    int m_nGraceChecks = 5;
    int m_nGoodChecks = 0;
    int m_nBadChecks = 0;
    int m_bBlinking = 0;
    int m_nMouthState = kMouthIdle;
    float m_fSmileHold = 0.0f;
    CPowderGroup* m_pGroup = nullptr;
    CJellyClipOn* m_pMouth = nullptr;
    int m_nGazeMode = kGazeAhead;
    float m_fGazeHold = 5.0f;
    CPowderGroup* m_pGazeTarget = nullptr;
    D3DXVECTOR2 m_vGazePoint;
    D3DXVECTOR2 m_vLookDirection{1.0f, 0.0f};
    float m_fBlinkTimer = 0.0f;
    CVideoWrapper* m_pEyesVideo = nullptr;
    CVideoWrapper* m_pMouthVideo = nullptr;
    COrientedBoundingBox2D m_FaceBox;
    // What the last fitting chose (for the tools' report): the ball index (-1 none) and its score, and
    // the fit checks made since the placement.
    int m_nFittedBall = -1;
    float m_fFitScore = 0.0f;
    int m_nFitChecks = 0;
};
