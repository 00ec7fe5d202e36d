#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "platform/d3dx9/D3DXMatrix.h"
#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

class CBaseEmitter;

// A named outline picture (a star, a bird ...) that a burst of confetti draws in the air: pieces start
// at a centre and fly outward with velocities that carry them to points spaced evenly along the
// outline in half a second, so for a moment the confetti forms the shape. The game manager keeps the
// table of shapes; a user writes the transform and colour, adjusts the emitter and then emits. The
// emission is virtual so that tests can note it.
class CConfettiShape
{
public:
    // Identity transform, empty outline, colour white, no emitter.
    CConfettiShape();
    // Deletes the emitter.
    virtual ~CConfettiShape();
    CConfettiShape(const CConfettiShape&) = delete;
    CConfettiShape& operator=(const CConfettiShape&) = delete;

    // Reads "Shapes/<name>0.XML", "Shapes/<name>1.XML" ... of the data folder, one outline each
    // (2 points at least), until one is missing, and then makes the emitter. A 1024 x 1024 drawing maps
    // onto [-scale, scale] with y up. Without the picture "Shapes/<name>.JPG" and the first outline the
    // shape stays empty; false then, and when it has no segment.
    bool Load(const String& dataFolder, const char* pszName, float fScale);
    // One outline file's points (pixels of a 1024 x 1024 drawing, y down) appended as the next outline,
    // scaled; then, after the last, the total length and the emitter.
    void AppendOutlinePixels(const DynArray<D3DXVECTOR2>& pixels, float fScale);
    void FinishOutlines();
    // The two outlines no content needs, built in place: a 32-point circle of radius 1 and a
    // five-pointed star of 11 points.
    void BuildCircle();
    void BuildStar();
    // The shape's confetti emitter into the confetti slice (replacing one it had).
    void CreateEmitter();
    // The outline scaled by fScale and moved to vAt.
    void PlaceAt(const D3DXVECTOR3& vAt, float fScale);
    // Life and life spread of the particles the shape throws; nothing for a shape without emitter.
    void SetParticleLife(float fLife, float fSpread);
    // Throws nCount pieces from the centre along the outline, each started fOffset along its way; the
    // last emission's result. -1 for a shape that has nothing to throw along (no emitter, no length)
    // or a count below 1.
    virtual int Emit(const D3DXVECTOR3& vCentre, int nCount, float fOffset);
    bool IsEmpty() const { return !m_pEmitter || !(m_fTotalLength > 0.0f); }

    // Placement of the outline in the world.
    D3DXMATRIX m_Transform;
    // The points of all the outlines in file order; z = 0.
    DynArray<D3DXVECTOR3> m_Points;
    // Outline length at the end of each segment, one entry fewer than points. The segment that joins
    // one outline to the next adds nothing.
    DynArray<float> m_Lengths;
    float m_fTotalLength = 0.0f;
    std::uint32_t m_Color = 0xFFFFFFFFu;
    // The shape's own confetti emitter; owned; null for a shape that has no outline.
    CBaseEmitter* m_pEmitter = nullptr;

private:
    // Appends points of one outline; the first one joins the previous outline without length.
    void AppendOutline(const D3DXVECTOR3* pPoints, int nCount);
    // The shape's colour, varied and lightened at random, for one piece.
    std::uint32_t PieceColor() const;
};

// The names of the game's shapes, in table order; each is the base of its file names.
inline constexpr const char* kConfettiShapeNames[] = {
    "RoundThing", "Circle", "Star",      "Flower", "Bird",     "YinYang",  "Shape_1", "Tree",
    "Snow",       "Cloud",  "Pointy",    "V-Mark", "Rects",    "Puzzle",   "Paw",     "Curved",
    "Crown",      "Car",    "Butterfly", "Trophy", "Umbrella", "Burrfinch"};
inline constexpr int kConfettiShapeCount =
    static_cast<int>(sizeof(kConfettiShapeNames) / sizeof(kConfettiShapeNames[0]));

// Builds the table of the 22 shapes from the data folder, in the order of the names (each loaded with
// scale 1). A shape whose files are missing stays in the table, empty.
void LoadConfettiShapeTable(const String& dataFolder, DynArray<CConfettiShape*>& table);
// A shape of the table picked by the free random generator; null for an empty table.
CConfettiShape* GetRandomConfettiShape(const DynArray<CConfettiShape*>& table);
// Deletes every shape and empties the table.
void DeleteConfettiShapeTable(DynArray<CConfettiShape*>& table);
