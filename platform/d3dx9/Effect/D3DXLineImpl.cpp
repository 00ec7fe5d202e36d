/*
 * Draws polylines by turning each segment into two triangles on the CPU, in viewport pixels, which
 * a small GLSL program maps to clip space and shades. D3DXCreateLine makes the program and the
 * vertex declaration and hands both to the line object. Begin saves the caller's device state and
 * sets the line's own, Draw rebuilds the vertex list and submits it from memory, and End restores
 * what was saved. The flag begun_ ties these together: it tells Draw whether it must open and
 * close the state itself.
 */
#include "platform/d3d9/D3D9GLExtras.h"
#include "platform/d3dx9/Effect/ComObject.h"
#include "platform/d3dx9/Effect/D3DXLine.h"
#include "platform/d3dx9/Effect/DeviceStateSnapshot.h"

#include <cmath>
#include <new>
#include <vector>

namespace
{
// x, y: viewport pixels; z: signed distance across the line from its middle.
struct LineVertex
{
    // The three floats are read as one FLOAT3 position, with the colour at byte 12. The
    // declaration in D3DXCreateLine repeats this layout, so both must change together.
    float x, y, across;
    D3DCOLOR colour;
};

// Maps pixels to clip space and flips y. In a viewport 800 wide LineFrame.x is 0.0025, so x = 0
// gives -1, 400 gives 0 and 800 gives 1. The distance across the line travels in position.z and is
// interpolated for the pixel stage.
constexpr const char* kVertexSource = R"(
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_COLOR0) in vec4 colour;
uniform vec4 LineFrame; // 2 / viewport width, 2 / viewport height, half width, soft edge
out vec4 vColour;
out float vAcross;
void main()
{
    gl_Position = vec4(position.x * LineFrame.x - 1.0, 1.0 - position.y * LineFrame.y, 0.0, 1.0);
    vColour = colour;
    vAcross = position.z;
}
)";

// With the soft edge, alpha falls from full to zero over one pixel centred on the nominal edge.
// For width 3 (half width 1.5) coverage is 1 at distance 1.0 from the middle, 0.5 at 1.5 and 0 at
// 2.0, where the quad ends.
constexpr const char* kPixelSource = R"(
uniform vec4 LineFrame;
in vec4 vColour;
in float vAcross;
void main()
{
    float coverage = LineFrame.w > 0.5 ? clamp(LineFrame.z + 0.5 - abs(vAcross), 0.0, 1.0) : 1.0;
    d3d9_FragColor = vec4(vColour.rgb, vColour.a * coverage);
}
)";

// The states Begin sets; End puts the caller's values back.
const std::vector<D3DRENDERSTATETYPE> kChangedStates = {D3DRS_ALPHABLENDENABLE,
                                                        D3DRS_SRCBLEND,
                                                        D3DRS_DESTBLEND,
                                                        D3DRS_BLENDOP,
                                                        D3DRS_ZENABLE,
                                                        D3DRS_ZWRITEENABLE,
                                                        D3DRS_CULLMODE,
                                                        D3DRS_ALPHATESTENABLE,
                                                        D3DRS_FILLMODE,
                                                        D3DRS_STENCILENABLE,
                                                        D3DRS_SEPARATEALPHABLENDENABLE,
                                                        D3DRS_COLORWRITEENABLE};

class LineImpl final : public d3dxfx::ComObject<ID3DXLine>
{
public:
    // Takes over the caller's references to the program and declaration, but adds its own to the
    // device.
    LineImpl(IDirect3DDevice9* device, ID3D9ShaderProgram* program, IDirect3DVertexDeclaration9* declaration)
        : device_(device), program_(program), declaration_(declaration),
          frameUniform_(program->GetUniformIndex("LineFrame"))
    {
        device_->AddRef();
    }

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override
    {
        if (!ppDevice)
            return D3DERR_INVALIDCALL;
        device_->AddRef();
        *ppDevice = device_;
        return D3D_OK;
    }

    HRESULT Begin() override
    {
        // A second Begin would save the line's own states over the caller's, and End could no
        // longer bring those back.
        if (begun_)
            return D3DERR_INVALIDCALL;
        saved_.CaptureRenderStates(device_, kChangedStates);
        saved_.CaptureProgram(device_);
        saved_.CaptureVertexInput(device_);
        // Every state set here must also be listed in kChangedStates, or End leaves it altered.
        // Blending by source alpha is what makes the soft edge visible.
        const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {{D3DRS_ALPHABLENDENABLE, TRUE},
                                                               {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                                               {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                                               {D3DRS_BLENDOP, D3DBLENDOP_ADD},
                                                               {D3DRS_ZENABLE, D3DZB_FALSE},
                                                               {D3DRS_ZWRITEENABLE, FALSE},
                                                               {D3DRS_CULLMODE, D3DCULL_NONE},
                                                               {D3DRS_ALPHATESTENABLE, FALSE},
                                                               {D3DRS_FILLMODE, D3DFILL_SOLID},
                                                               {D3DRS_STENCILENABLE, FALSE},
                                                               {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
                                                               {D3DRS_COLORWRITEENABLE, 0xF}};
        for (const auto& [state, value] : states)
            device_->SetRenderState(state, value);
        D3D9SetShaderProgram(device_, program_);
        device_->SetVertexDeclaration(declaration_);
        begun_ = true;
        return D3D_OK;
    }

    HRESULT Draw(const D3DXVECTOR2* pVertexList, DWORD dwVertexListCount, D3DCOLOR Color) override
    {
        if (!pVertexList || dwVertexListCount < 2)
            return D3DERR_INVALIDCALL;
        if (!begun_)
        {
            // Begin sets begun_, so the inner Draw takes the direct path below and the recursion
            // goes one level deep. The caller gets the draw's result, not End's.
            const HRESULT begun = Begin();
            const HRESULT drawn = SUCCEEDED(begun) ? Draw(pVertexList, dwVertexListCount, Color) : begun;
            End();
            return drawn;
        }
        BuildQuads(pVertexList, dwVertexListCount, Color);
        // Every segment had coinciding ends: a success with nothing to submit.
        if (vertices_.empty())
            return D3D_OK;
        D3DVIEWPORT9 viewport{};
        device_->GetViewport(&viewport);
        // Computed at each Draw, so a viewport, width or antialias change between Begin and End
        // counts from the next Draw. A zero viewport size becomes 1 to avoid dividing by zero.
        const float frame[4] = {2.0f / static_cast<float>(viewport.Width ? viewport.Width : 1),
                                2.0f / static_cast<float>(viewport.Height ? viewport.Height : 1),
                                width_ * 0.5f, antialias_ ? 1.0f : 0.0f};
        program_->SetUniform(static_cast<UINT>(frameUniform_), 0, 1, frame);
        // Three points make two segments, 12 vertices and so 4 triangles.
        return device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices_.size() / 3),
                                        vertices_.data(), sizeof(LineVertex));
    }

    HRESULT End() override
    {
        if (!begun_)
            return D3DERR_INVALIDCALL;
        begun_ = false;
        saved_.Restore();
        return D3D_OK;
    }

    HRESULT SetWidth(float fWidth) override
    {
        // The negated comparison also turns away NaN, which would otherwise spread into every
        // corner.
        if (!(fWidth > 0.0f) || !std::isfinite(fWidth))
            return D3DERR_INVALIDCALL;
        width_ = fWidth;
        return D3D_OK;
    }
    float GetWidth() override { return width_; }
    HRESULT SetAntialias(BOOL bAntialias) override
    {
        antialias_ = bAntialias != FALSE;
        return D3D_OK;
    }
    BOOL GetAntialias() override { return antialias_ ? TRUE : FALSE; }

    HRESULT OnLostDevice() override
    {
        if (begun_)
            End();
        return D3D_OK;
    }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    // Releases the two references taken over at construction and the one added on the device.
    ~LineImpl() override
    {
        saved_.Discard();
        declaration_->Release();
        program_->Release();
        device_->Release();
    }

    // Two triangles per segment, reaching half the width to each side (half a pixel more with
    // the soft edge, which fades there).
    void BuildQuads(const D3DXVECTOR2* points, DWORD count, D3DCOLOR colour)
    {
        vertices_.clear();
        // Width 1 reaches 0.5 to each side, or 1.0 with the soft edge, leaving room for the fade.
        const float reach = width_ * 0.5f + (antialias_ ? 0.5f : 0.0f);
        for (DWORD i = 0; i + 1 < count; ++i)
        {
            const D3DXVECTOR2 a = points[i];
            const D3DXVECTOR2 b = points[i + 1];
            const float dx = b.x - a.x;
            const float dy = b.y - a.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            // Skipped before the division by length below; the negated test catches NaN as well.
            if (!(length > 0.0f))
                continue;
            // The segment's unit normal scaled to the reach. From (0,0) to (10,0) with reach 1 it
            // is (0,1), giving corners (0,1), (0,-1), (10,-1) and (10,1).
            const float nx = -dy / length * reach;
            const float ny = dx / length * reach;
            const LineVertex corners[4] = {{a.x + nx, a.y + ny, reach, colour},
                                           {a.x - nx, a.y - ny, -reach, colour},
                                           {b.x - nx, b.y - ny, -reach, colour},
                                           {b.x + nx, b.y + ny, reach, colour}};
            // Both triangles share the diagonal from corner 0 to corner 2.
            for (int index : {0, 1, 2, 2, 3, 0})
                vertices_.push_back(corners[index]);
        }
    }

    IDirect3DDevice9* device_;
    ID3D9ShaderProgram* program_;
    IDirect3DVertexDeclaration9* declaration_;
    INT frameUniform_;
    float width_ = 1.0f;
    bool antialias_ = false;
    bool begun_ = false;
    // Holds the caller's state between Begin and End.
    d3dxfx::DeviceStateSnapshot saved_;
    // Scratch list, refilled by each Draw.
    std::vector<LineVertex> vertices_;
};
} // namespace

HRESULT D3DXCreateLine(LPDIRECT3DDEVICE9 pDevice, LPD3DXLINE* ppLine)
{
    if (!pDevice || !ppLine)
        return D3DERR_INVALIDCALL;
    ID3D9ShaderProgram* program = nullptr;
    HRESULT hr = D3D9CreateShaderProgram(pDevice, kVertexSource, kPixelSource, &program);
    if (FAILED(hr))
        return hr;
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    hr = pDevice->CreateVertexDeclaration(elements, &declaration);
    // Until the line object exists this function owns the program and declaration, so each failure
    // path releases what was made so far.
    if (FAILED(hr))
    {
        program->Release();
        return hr;
    }
    auto* line = new (std::nothrow) LineImpl(pDevice, program, declaration);
    if (!line)
    {
        declaration->Release();
        program->Release();
        return E_OUTOFMEMORY;
    }
    *ppLine = line;
    return D3D_OK;
}
