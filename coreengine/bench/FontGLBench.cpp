// 2,000 glyphs of the baked SAF 24 font drawn on OpenGL (llvmpipe here) at 1280 x 720, against the
// same quads drawn with plain OpenGL in the same run into the same shown window (goal: median frame
// within 1.15x; the calling thread's processor time per frame is printed beside it).
//
// The quads are the font's own: the text is drawn once on the null device, whose draw log keeps the
// glyph vertices, and the plain side draws exactly those rectangles, 128 a draw as the glyph batch
// does, with its own small texture (one texel fetch and one blend per pixel on both sides). Each
// iteration is one frame of both, so load from elsewhere on the machine falls on both alike.

#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/Font/FontRenderer.h"
#include "coreengine/Graphics/Font/GlyphBatch.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/ProcessMemory.h"
#include "coreengine/bench/BenchClock.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3d9/bench/PlainGLSprites.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using spritebench::SpriteVertex;

constexpr int kGlyphs = 2000;
constexpr DWORD kWordWrap = 0x10;
constexpr UINT kWidth = spritebench::kScreenWidth;
constexpr UINT kHeight = spritebench::kScreenHeight;
const RECT kTextBox{20, 20, 1260, 700};

LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// 2,000 characters of menu-like text with spaces to wrap at.
std::u16string SampleText()
{
    const std::u16string words = u"Launch the Drobbles through the level, chain stunts into combos and keep "
                                 u"the combo timer running: 12,345 points x3 AVATAR WAVE ";
    std::u16string text;
    while (text.size() < kGlyphs)
        text += words;
    text.resize(kGlyphs);
    return text;
}

// A device on the chosen backend with the SAF 24 font, for as long as the object lives.
class CFontDevice
{
public:
    explicit CFontDevice(D3D9Backend backend)
    {
        // The heap as the game sets it at start: a discarding buffer update gives the driver's buffer new
        // storage, which with the C library's defaults is sometimes a fresh mapping a frame (new pages
        // touched and zeroed: twice the calling thread's time in some runs) and sometimes reused heap.
        KeepFreedMemoryForReuse();
        SetD3D9Backend(backend);
        m_Device->SetContentFolders("Data/Shaders/", "Data/Textures/");
        TWindowDesc desc;
        desc.pfnWndProc = WindowProcedure;
        desc.nWidth = kWidth;
        desc.nHeight = kHeight;
        if (!m_Device->Initialize(&desc))
            return;
        const D3DVIEWPORT9 screen{0, 0, kWidth, kHeight, 0.0f, 1.0f};
        m_Device->SetViewport(&screen);
        m_nFont = AddFont("SAF", 24, 24, 0.0f);
    }
    ~CFontDevice()
    {
        DeleteAllFonts();
        m_Device->Shutdown();
    }
    CFontDevice(const CFontDevice&) = delete;
    CFontDevice& operator=(const CFontDevice&) = delete;

    bool Ready() const { return m_nFont >= 0 && GetFontByIndex(m_nFont); }
    CGraphicsDevice& Device() { return *m_Device; }

    // One frame: cleared, the text blended over it; presented and waited for on a real device.
    void DrawText(const std::u16string& text)
    {
        CWGraphicsDevice* device = m_Device->GetDeviceWrapper();
        CFontRenderer* font = GetFontByIndex(m_nFont);
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        font->Begin();
        font->DrawTextW(text.c_str(), static_cast<int>(text.size()), &kTextBox, kWordWrap, 0xFFFFFFFFu);
        font->End();
        device->EndScene();
        m_Device->GetContext()->Present();
        m_Device->GetContext()->WaitForGPU();
    }

private:
    std::unique_ptr<CGraphicsDevice> m_Device = std::make_unique<CGraphicsDevice>();
    int m_nFont = -1;
};

// The glyph quads of one drawing of the text, read from the null device's draw log and turned from
// two triangles (a b c, c b d) into the plain renderer's four corners (a b c d).
std::vector<SpriteVertex> CaptureGlyphQuads(const std::u16string& text)
{
    std::vector<SpriteVertex> quads;
    CFontDevice null(D3D9Backend::Null);
    if (!null.Ready())
        return quads;
    IDirect3DDevice9* d3d = null.Device().GetDeviceWrapper()->GetD3DDevice();
    D3D9TestClearDrawLog(d3d);
    null.DrawText(text);
    for (UINT i = 0; i < D3D9TestDrawLogSize(d3d); ++i)
    {
        const D3D9DrawRecord* record = D3D9TestDrawLogEntry(d3d, i);
        if (record->Kind != D3D9LogKind::DrawPrimitiveUP || record->VertexStride != sizeof(TGlyphVertex))
            continue;
        std::vector<TGlyphVertex> vertices(record->VertexData.size() / sizeof(TGlyphVertex));
        std::memcpy(vertices.data(), record->VertexData.data(), vertices.size() * sizeof(TGlyphVertex));
        for (std::size_t q = 0; q + kGlyphQuadVertices <= vertices.size(); q += kGlyphQuadVertices)
            for (std::size_t corner : {0, 1, 2, 5})
            {
                const TGlyphVertex& v = vertices[q + corner];
                quads.push_back(SpriteVertex{v.x, v.y, v.u, v.v, 0xFFFFFFFFu});
            }
    }
    return quads;
}

void BM_GlyphsAgainstPlainOpenGL(benchmark::State& state)
{
    // The build folder holds the baked fonts and the effects under Data/.
    std::filesystem::current_path(RE_BUILT_DIR);
    const std::u16string text = SampleText();
    const std::vector<SpriteVertex> quads = CaptureGlyphQuads(text);
    if (quads.empty())
    {
        state.SkipWithError("the null device or the baked SAF 24 font could not be had");
        return;
    }
    CFontDevice engine(D3D9Backend::OpenGL);
    std::unique_ptr<spritebench::PlainGLSprites> plain = spritebench::PlainGLSprites::Create(
        static_cast<UINT>(quads.size() / 4), plaingl::PlainWindow::OfCurrentContext);
    if (!engine.Ready() || !plain)
    {
        state.SkipWithError("OpenGL could not start");
        return;
    }
    engine.DrawText(text);
    plain->RenderQuads(quads, kGlyphBatchQuads);
    benchclock::FrameTimes engineTimes;
    benchclock::FrameTimes plainTimes;
    for (auto _ : state)
    {
        engineTimes.Measure([&] { engine.DrawText(text); });
        plainTimes.Measure([&] { plain->RenderQuads(quads, kGlyphBatchQuads); });
    }
    const double font = engineTimes.MedianMs();
    const double opengl = plainTimes.MedianMs();
    state.counters["glyph_quads"] = static_cast<double>(quads.size() / 4);
    state.counters["font_ms"] = font;
    state.counters["opengl_ms"] = opengl;
    state.counters["ratio"] = opengl > 0.0 ? font / opengl : 0.0;
    state.counters["goal_ratio"] = 1.15;
    state.counters["font_cpu_ms"] = engineTimes.MedianCpuMs();
    state.counters["opengl_cpu_ms"] = plainTimes.MedianCpuMs();
    state.counters["font_all_cpu_ms"] = engineTimes.MedianProcessCpuMs();
    state.counters["opengl_all_cpu_ms"] = plainTimes.MedianProcessCpuMs();
}
BENCHMARK(BM_GlyphsAgainstPlainOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
