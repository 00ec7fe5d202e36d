#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Physics/GridCellRange.h"
#include "powder/Physics/LayerFrame.h"
#include "powder/Physics/LineTrigger.h"

#include <cstdint>
#include <memory>

class GridHolder;
class IAnimationSequence;
class ILineVisual;

// Grid registration of one segment, kept by the grid. A segment marked removed (an outline joined to
// another) stays out of the grid for good.
struct SegmentGridInfo
{
    TCellRange m_Range;
    int m_bRemoved = 0;
};

// What the collision response reads of one segment, kept together: its ends, unit direction and length,
// and where its ends were one animation step before. Worked out with the directions and lengths, so it
// always matches the line's arrays.
struct alignas(64) TSegmentGeometry
{
    D3DXVECTOR2 vStart;
    D3DXVECTOR2 vEnd;
    D3DXVECTOR2 vDirection;
    float fLength = 0.0f;
    D3DXVECTOR2 vPrevStart;
    D3DXVECTOR2 vPrevEnd;
};

// One collision polyline of the level: its points, the derived unit directions and lengths of its
// segments, its surface values, and an optional pivot animation that moves and turns it every physics
// step. Segment i runs from point i to point i + 1; balls collide with it from its front only.
class CLineObject
{
public:
    CLineObject();
    ~CLineObject();
    CLineObject(const CLineObject&) = delete;
    CLineObject& operator=(const CLineObject&) = delete;

    // Takes n >= 2 points (asserts "dwNumPoints >= 2"); current and previous points become equal.
    void SetPoints(const D3DXVECTOR2* pPoints, std::uint32_t dwNumPoints, float fRadius);
    // Sets the points of a closed outline given in pixels of the 1920 x 1080 level picture (y down):
    // the first point is repeated at the end, the points are mapped onto the layer frame, radius 1.
    // With a non-zero offset the outline is placed relative to the line's visual of the given size.
    // False, and nothing changed, when the outline is empty.
    bool SetPointsFromOutline(const D3DXVECTOR2* pPixels, std::uint32_t dwCount, float fOffsetX,
                              float fOffsetY, const D3DXVECTOR2& vVisualSize, const TLayerFrame& layer);
    // Copies the current points to the previous ones and recomputes directions and lengths.
    void RebuildSegments();
    void FreePoints();

    std::uint32_t GetNumPoints() const { return m_pPoints ? m_dwNumLines + 1 : 0; }
    // Segment accessors; each asserts "i<m_dwNumLines".
    const D3DXVECTOR2& GetSegmentStart(std::uint32_t i) const;
    const D3DXVECTOR2& GetSegmentEnd(std::uint32_t i) const;
    const D3DXVECTOR2& GetPrevSegmentStart(std::uint32_t i) const;
    const D3DXVECTOR2& GetPrevSegmentEnd(std::uint32_t i) const;
    // Whether segment i's end points differ in any bit from its previous ones. Unchecked: i must be
    // below m_dwNumLines.
    bool SegmentMoved(std::uint32_t i) const;
    const D3DXVECTOR2& GetDirection(std::uint32_t i) const;
    // Unit normal on the front of segment i, the side balls collide from: the direction turned
    // clockwise. (0, 0) for a bad index.
    D3DXVECTOR2 GetNormal(std::uint32_t i) const;
    float GetLength(std::uint32_t i) const;
    // Unchecked: i must be below m_dwNumLines.
    const TSegmentGeometry& GetSegmentGeometry(std::uint32_t i) const { return m_pGeometry[i]; }
    SegmentGridInfo& GetGridInfo(std::uint32_t i);
    const SegmentGridInfo& GetGridInfo(std::uint32_t i) const;

    // Distance from p to segment i of the current geometry.
    float DistanceToSegment(std::uint32_t i, const D3DXVECTOR2& p) const;
    // Distance between segment i (current geometry) and the motion from vStart along the unit
    // direction vDir over fLength; writes the position along the segment and the fraction of the
    // motion at the closest approach. Below 1e-6 the motion meets the segment.
    float SegmentDistance(std::uint32_t i, const D3DXVECTOR2& vStart, const D3DXVECTOR2& vDir, float fLength,
                          float* pfSegmentPos, float* pfMotionParam) const;

    // Registers every segment that is not removed (cells near the segment only), or takes them all out.
    void RegisterSegments(GridHolder& grid);
    void UnregisterSegments(GridHolder& grid);
    // Takes segment i out of the grid (when given) and keeps it out of every later registration.
    void MarkSegmentRemoved(std::uint32_t i, GridHolder* pGrid);
    bool IsSegmentRemoved(std::uint32_t i) const;

    // Takes ownership of the sequence, maps its keys onto the layer and expresses the points in the
    // animation's own frame. Running it is up to m_bAnimRunning.
    void StartAnimation(IAnimationSequence* pSequence, const TLayerFrame& layer);
    // One physics step of the pivot animation (while running): moves the points, refreshes directions,
    // the mean velocity and the grid registration (when a grid is given), and advances the clock.
    void UpdateAnimation(float fStepTime, GridHolder* pGrid);
    // Moves the visual with the pivot and seeks its video to the animation time.
    void UpdateVisualTransform();
    // Moves every point (current and previous) and re-registers the segments (when a grid is given).
    void Translate(float dx, float dy, GridHolder* pGrid);
    // The visual is drawn with the scene's layers.
    void Draw() {}

    String m_Name;
    std::unique_ptr<D3DXVECTOR3[]> m_pLocalPoints;
    std::unique_ptr<D3DXVECTOR2[]> m_pPoints;
    std::unique_ptr<D3DXVECTOR2[]> m_pPrevPoints;
    std::unique_ptr<D3DXVECTOR2[]> m_pDirections;
    std::unique_ptr<SegmentGridInfo[]> m_pGridInfo;
    std::unique_ptr<float[]> m_pLengths;
    std::unique_ptr<TSegmentGeometry[]> m_pGeometry;
    std::uint32_t m_dwNumLines = 0;
    float m_fRadius = 0.0f;
    D3DXVECTOR2 m_vVelocity;
    std::unique_ptr<IAnimationSequence> m_pAnimation;
    D3DXMATRIX m_matTransform;
    CLineObject* m_pParent = nullptr;
    CLineObject* m_pNextTrigger = nullptr;
    // Not owned: the scene's layer list owns its layers.
    ILineVisual* m_pVisual = nullptr;
    D3DXMATRIX m_matInitialInverse;
    int m_bMoveVideoWithPivot = 1;
    int m_bTriggerOnly = 0;
    DynArray<TriggerAction> m_Triggers;
    int m_nACAction = 0;
    int m_bAnimateOnce = 0;
    int m_bTriggered = 0;
    int m_bAnimated = 0;
    int m_bLoopAnim = 0;
    int m_bAutoStartAnim = 1;
    int m_bAnimRunning = 0;
    int m_bHasColor = 0;
    // Lines switched off for the liquid particles and other readers that honour it.
    int m_bDisabled = 0;
    D3DXMATRIX m_matPrevInverse;
    float m_fAnimTime = 0.0f;
    float m_fAnimSpeed = 1.0f;
    float m_fHitDamping = 0.0f;
    float m_fSFriction = 10.0f;
    float m_fDFriction = 1.0f;
    float m_fGlue = 0.0f;
    float m_fBounce = 0.0f;
    int m_bSpiky = 0;
    int m_bSticky = 1;

private:
    bool CheckSegmentIndex(std::uint32_t i) const;
    void AllocatePoints(std::uint32_t dwNumPoints);
    void BuildLocalPointsOnce();
    void ComputeSegmentGeometry();
    void RefreshDirectionsKeepingLengths();
    // Copies the points, directions and lengths into the segments' geometry records.
    void CacheSegmentGeometry();
    void ReRegisterSegments(GridHolder& grid);
};
