#pragma once

// Outlines in screen pixels on top of the frame (polylines, closed circles and rectangles) in any
// colour and width, drawn through the D3DX line object. Shapes stay until removed by id, or are drawn
// once and dropped. The graphics device makes the one debug drawing when it starts (through the
// factory the engine installs) and tells it about device loss. Results are HRESULT-style.

#include "coreengine/Graphics/DeviceLossClient.h"
#include "coreengine/Templates/DynArray.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx9/D3DXVector.h"

struct ID3DXLine;
class CWGraphicsDevice;

class CDebugDraw final : public CDeviceLossClient
{
public:
    struct LINE_NODE
    {
        DWORD dwId;
        D3DCOLOR Color;
        float fWidth;
        BYTE bAntialias;
        D3DXVECTOR2* pPoints;
        DWORD dwPointCount;
        BYTE bDrawOnce;
    };

    CDebugDraw() = default;
    // Release, then the list.
    ~CDebugDraw() override;
    CDebugDraw(const CDebugDraw&) = delete;
    CDebugDraw& operator=(const CDebugDraw&) = delete;

    // Makes the line object on that device (null: the graphics device's); its error or 0.
    HRESULT Create(CWGraphicsDevice* pDevice = nullptr);
    // Uses a line object made elsewhere instead, taking over the reference given.
    void AttachLine(ID3DXLine* pLine);
    // `points` holds count (x, y) pairs, each multiplied by scale. E_INVALIDARG for no points, a single
    // point or a width that is not a positive number (the line object could draw none of them);
    // E_OUTOFMEMORY adds nothing. The new id goes to *pId when given.
    HRESULT AddPolygon(DWORD* pId, const float* points, DWORD count, D3DCOLOR color, float width, float scale,
                       BOOL antialias, BOOL drawOnce);
    // A closed polyline of segments + 1 points, starting straight above the centre, clockwise on screen.
    HRESULT AddCircle(DWORD* pId, const D3DXVECTOR2& centre, float radius, DWORD segments, D3DCOLOR color,
                      float width, BOOL antialias, BOOL drawOnce);
    // Above a width of 2 the vertical edges are lengthened by half the width so the corners close.
    HRESULT AddRectangle(DWORD* pId, int left, int top, int right, int bottom, D3DCOLOR color, float width,
                         float scale, BOOL antialias, BOOL drawOnce);
    LINE_NODE* FindShape(DWORD id);
    // Sets the colour and overwrites the shape's points with as many pairs from the array.
    HRESULT SetPolygonPoints(LINE_NODE* pShape, const float* points, D3DCOLOR color);
    HRESULT MovePolygon(LINE_NODE* pShape, const D3DXVECTOR2& offset, D3DCOLOR color);
    // Deletes the shape; the last shape of the list takes its place. Unknown ids are ignored.
    HRESULT Remove(DWORD id);
    HRESULT Clear();
    // Draws every shape in list order, batching neighbours of one width and antialias flag, and drops
    // the draw-once shapes. E_INVALIDARG before Create.
    HRESULT Render();
    void OnLostDevice() override;
    void OnResetDevice() override;
    // Clear, then the line object.
    HRESULT Release();

    int GetShapeCount() const { return m_Shapes.GetSize(); }
    const LINE_NODE* GetShape(int index) const { return m_Shapes[index]; }

private:
    DWORD m_dwNextId = 0;
    DynArray<LINE_NODE*> m_Shapes;
    IDirect3DDevice9* m_pDevice = nullptr;
    ID3DXLine* m_pLine = nullptr;
};

// The graphics device's debug drawing, or null.
CDebugDraw* GetDeviceDebugDraw();
// The factory the graphics device calls as it starts: a created debug drawing on its device.
CDeviceLossClient* CreateDebugDrawForDevice(CWGraphicsDevice* pDevice);
