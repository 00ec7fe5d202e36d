/*
 * Keeps a list of polylines and draws them through one D3DX line object. Circles and rectangles
 * are turned into point lists and go through AddPolygon, which copies the points into a shape the
 * list owns. Render walks the list, opening a new Begin/End batch when width or antialiasing
 * changes, and removes draw-once shapes as it goes. A line object from Create or AttachLine is
 * needed before Render, but shapes can be added without one.
 */
#include "coreengine/Graphics/Render/DebugDraw.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/HeldDraws.h"
#include "platform/d3dx9/Effect/D3DXLine.h"
#include "platform/win32/ReleaseAndClear.h"

#include <cmath>
#include <new>

namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kThinRectangleWidth = 2.0f;

// A shape owns its point array, so both are freed together.
void DeleteShape(CDebugDraw::LINE_NODE* pShape)
{
    delete[] pShape->pPoints;
    delete pShape;
}
} // namespace

CDebugDraw::~CDebugDraw()
{
    Release();
    m_Shapes.RemoveAll();
}

HRESULT CDebugDraw::Create(CWGraphicsDevice* pDevice)
{
    if (!pDevice)
    {
        CGraphicsDevice* graphics = GetGraphicsDevice();
        pDevice = graphics ? graphics->GetDeviceWrapper() : nullptr;
    }
    m_pDevice = pDevice ? pDevice->GetD3DDevice() : nullptr;
    // Lets Create be called again without leaking the earlier line object; the shapes are kept.
    ReleaseAndClear(m_pLine);
    return D3DXCreateLine(m_pDevice, &m_pLine);
}

void CDebugDraw::AttachLine(ID3DXLine* pLine)
{
    if (m_pLine)
        m_pLine->Release();
    m_pLine = pLine;
}

HRESULT CDebugDraw::AddPolygon(DWORD* pId, const float* points, DWORD count, D3DCOLOR color, float width,
                               float scale, BOOL antialias, BOOL drawOnce)
{
    // Written as !(width > 0) because a NaN fails every comparison and is thus refused too;
    // isfinite refuses infinity.
    if (!points || count < 2 || !(width > 0.0f) || !std::isfinite(width))
        return E_INVALIDARG;
    auto* shape = new (std::nothrow) LINE_NODE{};
    D3DXVECTOR2* copy = shape ? new (std::nothrow) D3DXVECTOR2[count] : nullptr;
    // Covers both failed allocations: without a shape no points are allocated, and deleting a null
    // shape does nothing.
    if (!copy)
    {
        delete shape;
        return E_OUTOFMEMORY;
    }
    // The points are copied, so the caller may free its array at once, as AddCircle does. Scale is
    // applied here and not stored: (10, 20) at scale 2 is kept as (20, 40).
    for (DWORD i = 0; i < count; ++i)
        copy[i] = D3DXVECTOR2(points[i * 2] * scale, points[i * 2 + 1] * scale);
    *shape = LINE_NODE{m_dwNextId++,
                       color,
                       width,
                       static_cast<BYTE>(antialias ? 1 : 0),
                       copy,
                       count,
                       static_cast<BYTE>(drawOnce ? 1 : 0)};
    if (m_Shapes.Add(shape) < 0)
    {
        // The list did not take the shape, so nothing else would free it.
        DeleteShape(shape);
        return E_OUTOFMEMORY;
    }
    if (pId)
        *pId = shape->dwId;
    return S_OK;
}

HRESULT CDebugDraw::AddCircle(DWORD* pId, const D3DXVECTOR2& centre, float radius, DWORD segments,
                              D3DCOLOR color, float width, BOOL antialias, BOOL drawOnce)
{
    if (segments == 0)
        return E_INVALIDARG;
    float* points = new (std::nothrow) float[(static_cast<std::size_t>(segments) + 1) * 2];
    if (!points)
        return E_OUTOFMEMORY;
    // With 4 segments, radius 10 and centre (100, 100), the points are (100, 90), (110, 100),
    // (100, 110) and (90, 100), then (100, 90) again to close.
    const float step = kTwoPi / static_cast<float>(segments);
    float angle = 0.0f;
    for (DWORD i = 0; i < segments; ++i, angle += step)
    {
        points[i * 2] = centre.x + std::sin(angle) * radius;
        points[i * 2 + 1] = centre.y - std::cos(angle) * radius;
    }
    // The closing point is copied, not computed, because the summed float steps need not land
    // exactly on the start.
    points[segments * 2] = points[0];
    points[segments * 2 + 1] = points[1];
    const HRESULT result = AddPolygon(pId, points, segments + 1, color, width, 1.0f, antialias, drawOnce);
    delete[] points;
    return result;
}

HRESULT CDebugDraw::AddRectangle(DWORD* pId, int left, int top, int right, int bottom, D3DCOLOR color,
                                 float width, float scale, BOOL antialias, BOOL drawOnce)
{
    const float x0 = static_cast<float>(left);
    const float y0 = static_cast<float>(top);
    const float x1 = static_cast<float>(right);
    const float y1 = static_cast<float>(bottom);
    if (width <= kThinRectangleWidth)
    {
        // Five points: the four corners and the first one again to close the outline.
        const float outline[] = {x0, y0, x0, y1, x1, y1, x1, y0, x0, y0};
        return AddPolygon(pId, outline, 5, color, width, scale, antialias, drawOnce);
    }
    const float half = width * 0.5f;
    // For corners (10, 10) and (50, 30) at width 4, half is 2. The left edge runs from (10, 8) to
    // (10, 32), the bottom edge lies at y 29.5, the right edge runs from (50, 32) to (50, 8), and
    // the top edge returns at y 10.
    const float outline[] = {x0, y0 - half, x0, y1 + half, x0, y1 - 0.5f, x1, y1 - 0.5f,
                             x1, y1 + half, x1, y0 - half, x1, y0,        x0, y0};
    return AddPolygon(pId, outline, 8, color, width, scale, antialias, drawOnce);
}

// Shapes are allocated one by one, so the pointer survives changes to the list. It ends when the
// shape is removed, which Render does to a draw-once shape.
CDebugDraw::LINE_NODE* CDebugDraw::FindShape(DWORD id)
{
    for (LINE_NODE* shape : m_Shapes)
    {
        if (shape->dwId == id)
            return shape;
    }
    return nullptr;
}

// A null shape is accepted, so the result of FindShape can be passed straight in. Null points
// change only the colour. Otherwise the array must hold dwPointCount pairs, which are stored
// without scaling.
HRESULT CDebugDraw::SetPolygonPoints(LINE_NODE* pShape, const float* points, D3DCOLOR color)
{
    if (!pShape)
        return 0;
    pShape->Color = color;
    for (DWORD i = 0; points && i < pShape->dwPointCount; ++i)
        pShape->pPoints[i] = D3DXVECTOR2(points[i * 2], points[i * 2 + 1]);
    return 0;
}

HRESULT CDebugDraw::MovePolygon(LINE_NODE* pShape, const D3DXVECTOR2& offset, D3DCOLOR color)
{
    if (!pShape)
        return 0;
    pShape->Color = color;
    // The offset is added to points already scaled, so it is in screen pixels, and repeated moves
    // add up.
    for (DWORD i = 0; i < pShape->dwPointCount; ++i)
        pShape->pPoints[i] += offset;
    return 0;
}

HRESULT CDebugDraw::Remove(DWORD id)
{
    for (int i = 0; i < m_Shapes.GetSize(); ++i)
    {
        if (m_Shapes[i]->dwId == id)
        {
            DeleteShape(m_Shapes[i]);
            // Filling the gap with the last shape also changes the drawing order, since Render
            // follows the list.
            m_Shapes.RemoveAtSwap(i);
            break;
        }
    }
    return 0;
}

HRESULT CDebugDraw::Clear()
{
    for (LINE_NODE* shape : m_Shapes)
        DeleteShape(shape);
    // Empties the list of pointers just freed. The id counter runs on, so an old id does not match
    // the next shape added.
    m_Shapes.Resize(0);
    return 0;
}

HRESULT CDebugDraw::Render()
{
    if (!m_pLine)
        return E_INVALIDARG;
    // The lines reach the device past its wrapper.
    DrawHeldDraws();
    bool open = false;
    float batchWidth = 0.0f;
    BYTE batchAntialias = 0;
    int i = 0;
    // The index stays put after a draw-once shape. From the list A (draw-once), B, C, A is drawn
    // and removed, C moves to place 0 and is drawn next, then B.
    while (i < m_Shapes.GetSize())
    {
        LINE_NODE* shape = m_Shapes[i];
        // Only neighbours share a batch: widths 1, 1, 3, 1 with equal antialiasing make three
        // batches.
        if (!open || shape->fWidth != batchWidth || shape->bAntialias != batchAntialias)
        {
            if (open)
            {
                if (const HRESULT result = m_pLine->End(); FAILED(result))
                    return result;
            }
            m_pLine->SetWidth(shape->fWidth);
            m_pLine->SetAntialias(shape->bAntialias);
            if (const HRESULT result = m_pLine->Begin(); FAILED(result))
                return result;
            open = true;
            batchWidth = shape->fWidth;
            batchAntialias = shape->bAntialias;
        }
        // A shape whose Draw fails stays in the list, draw-once or not, and is tried again by the
        // next Render.
        if (const HRESULT result = m_pLine->Draw(shape->pPoints, shape->dwPointCount, shape->Color);
            FAILED(result))
        {
            // The batch is closed all the same, or every later Render would fail at its Begin.
            m_pLine->End();
            return result;
        }
        // The shape moved into this place is looked at next.
        if (shape->bDrawOnce)
            Remove(shape->dwId);
        else
            ++i;
    }
    // Closes the last batch; an empty list opened none and gives S_OK.
    return open ? m_pLine->End() : S_OK;
}

void CDebugDraw::OnLostDevice()
{
    // The D3DX line object must let go of its device resources before a reset and take them up
    // again in OnResetDevice.
    if (m_pLine)
        m_pLine->OnLostDevice();
}

void CDebugDraw::OnResetDevice()
{
    if (m_pLine)
        m_pLine->OnResetDevice();
}

// May be called repeatedly. Afterwards Render returns E_INVALIDARG until Create or AttachLine
// supplies a line object.
HRESULT CDebugDraw::Release()
{
    Clear();
    ReleaseAndClear(m_pLine);
    return 0;
}

CDebugDraw* GetDeviceDebugDraw()
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    // The device holds its debug drawing as a general loss client, so the cast gives null if it is
    // of another type.
    return graphics ? dynamic_cast<CDebugDraw*>(graphics->GetDebugDraw()) : nullptr;
}

CDeviceLossClient* CreateDebugDrawForDevice(CWGraphicsDevice* pDevice)
{
    auto* drawing = new (std::nothrow) CDebugDraw();
    // The result of Create is not passed on: the caller gets the drawing either way, and null only
    // when its allocation failed.
    if (drawing)
        drawing->Create(pDevice);
    return drawing;
}
