// Text on the null device, without a GPU: measuring and drawing 2,000 glyphs of the baked SAF 24
// font (goal: at most 0.3 ms, and faster than FreeType's advance-and-kerning walk of the same text
// with the face the font was baked from), and a frame of 100 text objects drawn directly and 8
// rendered into the shared text target (goal: at most 0.5 ms).

#include "coreengine/Graphics/Font/FontList.h"
#include "coreengine/Graphics/Font/FontRenderer.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "testkit/graphics/RecordingTextServices.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kGlyphs = 2000;
constexpr DWORD kWordWrap = 0x10;
constexpr int kDirectObjects = 100;
constexpr int kTargetObjects = 8;
const char kBoldFace[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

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

struct DeleteTextObject
{
    void operator()(CTextObject* object) const { delete object; }
};

class CTextBench
{
public:
    CTextBench()
    {
        // The null device's draw log allocates for every vertex; keep its memory in the process.
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        // The build folder holds the baked fonts and the effects under Data/.
        std::filesystem::current_path(RE_BUILT_DIR);
        SetD3D9Backend(D3D9Backend::Null);
        m_Device->SetContentFolders("Data/Shaders/", "Data/Textures/");
        TWindowDesc desc;
        desc.pfnWndProc = WindowProcedure;
        desc.nWidth = 1280;
        desc.nHeight = 720;
        if (!m_Device->Initialize(&desc))
            return;
        m_nFont = AddFont("SAF", 24, 24, 0.0f);
        if (m_nFont < 0)
            return;
        m_Target.Create(1024, 1024, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
        m_Services.target = &m_Target;
        for (int i = 0; i < kDirectObjects + kTargetObjects; ++i)
        {
            std::unique_ptr<CTextObject, DeleteTextObject> object(new CTextObject());
            if (!object)
                return;
            if (i < kDirectObjects)
                object->SetFont(m_nFont);
            else
                object->SetFontWithSharedTarget(4, 2, m_nFont);
            object->SetEffectByName("BasicTextOverlay.fx");
            object->SetTextW(u"Score 12,345");
            object->m_fScale = 1.0f / 720.0f;
            object->SetPosition(D3DXVECTOR3(-0.9f + 0.016f * static_cast<float>(i), 0.0f, 0.0f), nullptr);
            m_Objects.push_back(std::move(object));
        }
        m_bReady = true;
    }
    ~CTextBench()
    {
        m_Objects.clear();
        m_Services.target = nullptr;
        DeleteAllFonts();
    }

    bool Ready() const { return m_bReady; }
    CFontRenderer* Font() const { return GetFontByIndex(m_nFont); }
    CWGraphicsDevice* Wrapper() const { return m_Device->GetDeviceWrapper(); }
    std::vector<std::unique_ptr<CTextObject, DeleteTextObject>>& Objects() { return m_Objects; }
    void ClearLog() { D3D9TestClearDrawLog(Wrapper()->GetD3DDevice()); }

private:
    std::unique_ptr<CGraphicsDevice> m_Device = std::make_unique<CGraphicsDevice>();
    testkit::RecordingTextServices m_Services;
    CBaseRenderTarget m_Target;
    std::vector<std::unique_ptr<CTextObject, DeleteTextObject>> m_Objects;
    int m_nFont = -1;
    bool m_bReady = false;
};

CTextBench& Bench()
{
    static CTextBench bench;
    return bench;
}

void BM_MeasureAndDraw2000Glyphs(benchmark::State& state)
{
    CTextBench& bench = Bench();
    if (!bench.Ready())
    {
        state.SkipWithError("the null device or the baked SAF 24 font could not be had");
        return;
    }
    const std::u16string text = SampleText();
    CFontRenderer* font = bench.Font();
    for (auto _ : state)
    {
        RECT box{20, 20, 1260, 700};
        font->MeasureTextW(text.c_str(), static_cast<int>(text.size()), &box, kWordWrap);
        benchmark::DoNotOptimize(box);
        const RECT rect{20, 20, 1260, 700};
        bench.Wrapper()->BeginScene();
        font->Begin();
        font->DrawTextW(text.c_str(), static_cast<int>(text.size()), &rect, kWordWrap, 0xFFFFFFFFu);
        font->End();
        bench.Wrapper()->EndScene();
        state.PauseTiming();
        bench.ClearLog();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
    state.counters["goal_ms"] = 0.3;
}
BENCHMARK(BM_MeasureAndDraw2000Glyphs)->Unit(benchmark::kMillisecond);

// The comparator: FreeType's advance of every glyph and the kerning between neighbours, unhinted
// (its fast path), for the same text with the face SAF was baked from.
void BM_FreeTypeAdvanceAndKerningWalk(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kBoldFace, 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, 24) != 0)
    {
        state.SkipWithError("FreeType or the DejaVu Sans Bold face could not be had");
        if (library)
            FT_Done_FreeType(library);
        return;
    }
    const std::u16string text = SampleText();
    const bool kerning = FT_HAS_KERNING(face);
    for (auto _ : state)
    {
        FT_Fixed width = 0;
        FT_UInt previous = 0;
        for (char16_t c : text)
        {
            const FT_UInt index = FT_Get_Char_Index(face, c);
            FT_Fixed advance = 0;
            FT_Get_Advance(face, index, FT_LOAD_NO_HINTING, &advance);
            width += advance;
            if (kerning && previous)
            {
                FT_Vector delta{};
                FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta);
                width += delta.x << 10;
            }
            previous = index;
        }
        benchmark::DoNotOptimize(width);
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeAdvanceAndKerningWalk)->Unit(benchmark::kMillisecond);

// One frame: 100 objects drawn directly, 8 whose changed text is rendered into the shared target.
// Argument 1 draws only the direct objects, 2 only those in the target, to show where the time goes.
void BM_TextObjectFrame(benchmark::State& state)
{
    const auto part = state.range(0);
    CTextBench& bench = Bench();
    if (!bench.Ready())
    {
        state.SkipWithError("the null device or the baked SAF 24 font could not be had");
        return;
    }
    int frame = 0;
    for (auto _ : state)
    {
        const std::u16string changed =
            u"Score " + std::u16string(1, static_cast<char16_t>(u'0' + frame++ % 10));
        bench.Wrapper()->BeginScene();
        for (std::size_t i = 0; i < bench.Objects().size(); ++i)
        {
            CTextObject& object = *bench.Objects()[i];
            const bool inTarget = i >= static_cast<std::size_t>(kDirectObjects);
            if ((part == 1 && inTarget) || (part == 2 && !inTarget))
                continue;
            if (inTarget)
                object.SetTextW(changed.c_str());
            object.Draw();
        }
        bench.Wrapper()->EndScene();
        state.PauseTiming();
        bench.ClearLog();
        state.ResumeTiming();
    }
    if (part == 0)
        state.counters["goal_ms"] = 0.5;
}
BENCHMARK(BM_TextObjectFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
