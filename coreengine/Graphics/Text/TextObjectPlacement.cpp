/*
 * Turns a position, a direction and the size of the text rectangle into the four corners of the
 * object's quad. SetPosition works in a fixed order: half axes, layout around the position, zoom,
 * clipping, yaw, then the vertices. SetPixelPosition and SetScrollOffset compute a position and
 * pass it to SetPosition, which stores it. The vertices are flagged as changed when a corner moved
 * or when there is no four-vertex quad to write to.
 */
#include "coreengine/Graphics/Text/TextObject.h"

#include "coreengine/Graphics/Text/KeptGlyphs.h"
#include "coreengine/Graphics/Text/TextGameServices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;
constexpr float kTiny = 0.000001f;

D3DXVECTOR3 Along(const D3DXVECTOR3& p, const D3DXVECTOR3& x, float kx, const D3DXVECTOR3& y, float ky)
{
    return D3DXVECTOR3(p.x + x.x * kx + y.x * ky, p.y + x.y * kx + y.y * ky, p.z + x.z * kx + y.z * ky);
}

D3DXVECTOR3 Mean(const D3DXVECTOR3 corners[4])
{
    D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i)
    {
        sum.x += corners[i].x;
        sum.y += corners[i].y;
        sum.z += corners[i].z;
    }
    return D3DXVECTOR3(sum.x * 0.25f, sum.y * 0.25f, sum.z * 0.25f);
}
} // namespace

void CTextObject::SetPosition(const D3DXVECTOR3& position, const D3DXVECTOR3* pDirection)
{
    // The quad replaces kept glyph quads: they are laid out again when next drawn.
    if (m_pKept)
        m_pKept->valid = false;
    m_vPosition = position;
    float aspect = 1.0f;
    if (m_bAspectCorrect)
    {
        const D3DVIEWPORT9 viewport = GetTextGameServices().GetViewport();
        // A viewport without height would divide by zero; the aspect then stays 1.
        if (viewport.Height > 0)
            aspect = static_cast<float>(viewport.Width) / static_cast<float>(viewport.Height);
    }
    // The half axes reach scale times pixels to either side, so one pixel of the text rectangle
    // covers twice the scale.
    m_fUnitsPerPixelX = 2.0f * m_fScale * m_fStretchX;
    m_fUnitsPerPixelY = 2.0f * m_fScale;
    // The depth part of the direction is dropped, and null keeps the last direction. The length is
    // not normalised, so it scales the quad too.
    if (pDirection)
        m_vDirection = D3DXVECTOR3(pDirection->x, pDirection->y, 0.0f);

    const float width = static_cast<float>(m_rcText.right - m_rcText.left);
    const float height = static_cast<float>(m_rcText.bottom - m_rcText.top);
    const float dx = m_vDirection.x;
    const float dy = m_vDirection.y;
    const float halfWidth = m_fStretchX * m_fScale * width;
    const float halfHeight = m_fScale * height / aspect;
    // One unit in x spans more pixels than one in y on a wide screen, hence the aspect. At 1280 x
    // 720 a half width of 0.9 is 576 pixels; under direction (0, 1) it becomes 0.9 * 16 / 9 = 1.6
    // in y, again 576 pixels.
    D3DXVECTOR3 axisX(dx * halfWidth, dy * aspect * halfWidth, 0.0f);
    D3DXVECTOR3 axisY(-dy * halfHeight, dx * aspect * halfHeight, 0.0f);
    if (m_dwFlags & kTextMirrorX)
        axisX = D3DXVECTOR3(-axisX.x, -axisX.y, -axisX.z);
    if (m_dwFlags & kTextMirrorY)
        axisY = D3DXVECTOR3(-axisY.x, -axisY.y, -axisY.z);

    // Corners 0 to 3: bottom-left, bottom-right, top-right, top-left of the unturned quad, as
    // multiples of the half axes from the position.
    static constexpr float kCentred[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    static constexpr float kTopMiddle[4][2] = {{-1, -2}, {1, -2}, {1, 0}, {-1, 0}};
    static constexpr float kLeftMiddle[4][2] = {{0, -1}, {2, -1}, {2, 1}, {0, 1}};
    static constexpr float kTopLeft[4][2] = {{0, -2}, {2, -2}, {2, 0}, {0, 0}};
    const bool centreX = (m_dwFlags & kTextCentreX) != 0;
    const bool centreY = (m_dwFlags & kTextCentreY) != 0;
    // The layout decides which point of the quad sits at the position. Top-left with half axes of
    // 0.5 and 0.25 at (-1, 1) covers x from -1 to 0 and y from 0.5 to 1.
    const float(*layout)[2] =
        centreX ? (centreY ? kCentred : kTopMiddle) : (centreY ? kLeftMiddle : kTopLeft);
    D3DXVECTOR3 corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = Along(position, axisX, layout[i][0], axisY, layout[i][1]);

    if (std::fabs(m_fZoom - 1.0f) > kTiny)
    {
        // Scaling about the middle keeps the quad's centre in place whichever layout was chosen.
        const D3DXVECTOR3 middle = Mean(corners);
        for (D3DXVECTOR3& c : corners)
            c = D3DXVECTOR3(middle.x + (c.x - middle.x) * m_fZoom, middle.y + (c.y - middle.y) * m_fZoom,
                            middle.z + (c.z - middle.z) * m_fZoom);
    }
    // Most objects have no clip rectangle (it spans every float); they skip the clamping.
    const bool clipped = m_rcClip.minX > -FLT_MAX || m_rcClip.minY > -FLT_MAX || m_rcClip.maxX < FLT_MAX ||
                         m_rcClip.maxY < FLT_MAX;
    for (D3DXVECTOR3& c : corners)
    {
        if (!clipped)
            break;
        // Corners outside are moved onto the edge: with maxX 1, a corner at 1.2 goes to 1.
        // std::clamp needs each minimum to be no greater than its maximum.
        c.x = std::clamp(c.x, m_rcClip.minX, m_rcClip.maxX);
        c.y = std::clamp(c.y, m_rcClip.minY, m_rcClip.maxY);
    }
    if (std::fabs(m_fYaw) > kTiny)
    {
        const D3DXVECTOR3 middle = Mean(corners);
        const float cosine = std::cos(m_fYaw);
        const float sine = std::sin(m_fYaw);
        for (D3DXVECTOR3& c : corners)
        {
            const float along = (c.x - middle.x) * cosine;
            c.x = middle.x + along;
            c.z = middle.z + along * sine;
        }
    }
    // Without a four-vertex quad the corners are not kept; the stored position and the flag are
    // what remains.
    if (!m_pVertices || m_nVertexCount != 4)
    {
        m_bVerticesChanged = 1;
        return;
    }
    // A quad placed where it already is has nothing new to upload.
    bool moved = false;
    for (int i = 0; i < 4; ++i)
    {
        TRenderVertex& v = m_pVertices[i];
        moved = moved || v.x != corners[i].x || v.y != corners[i].y || v.z != corners[i].z;
        v.x = corners[i].x;
        v.y = corners[i].y;
        v.z = corners[i].z;
    }
    // The flag is raised but not lowered here, so an earlier change still waiting for its upload
    // is not lost.
    if (moved)
        m_bVerticesChanged = 1;
}

void CTextObject::SetPixelPosition(int x, int y, const D3DXVECTOR3* pDirection)
{
    // Pixels count on a 1280 x 720 screen whatever the viewport is, and y is turned to point up:
    // (320, 180) gives (-0.5, 0.5).
    const D3DXVECTOR3 position((static_cast<float>(x) / kReferenceWidth - 0.5f) * 2.0f,
                               (0.5f - static_cast<float>(y) / kReferenceHeight) * 2.0f, 0.0f);
    SetPosition(position, pDirection);
}

void CTextObject::SetScrollOffset(float offset)
{
    const D3DVIEWPORT9 viewport = GetTextGameServices().GetViewport();
    // The shift starts from the stored position and SetPosition stores the result, so repeated
    // calls add up.
    D3DXVECTOR3 position = m_vPosition;
    const float textWidth = static_cast<float>(m_rcText.right - m_rcText.left);
    if (viewport.Width > 0)
        position.x += offset + textWidth * m_fUnitsPerPixelX / static_cast<float>(viewport.Width) * 2.0f;
    else
        position.x += offset;
    SetPosition(position, nullptr);
}
