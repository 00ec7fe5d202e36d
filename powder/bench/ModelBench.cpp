// The text model reader on a generated 5 MB scene against a plain strtok_r and strtof pass over the
// same bytes, and the skinned mesh's Deform of a 10,000-vertex grid held by 16 bones each against a
// plain loop of the same sums, each in the same run.

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/WindowDesc.h"
#include "platform/d3d9/D3D9.h"
#include "powder/Effects/SkinnedMesh2D.h"
#include "powder/Effects/TextModel.h"
#include "powder/bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// 5 × 1,048,576 = 5,242,880 bytes, which sets how many position lines the scene gets; the text
// around them comes on top.
constexpr std::size_t kSceneBytes = 5u << 20;
// The two ratios run opposite ways. This one is a floor on speed, so the reader may take up to
// twice the bare pass's time; kDeformGoalRatio is a ceiling on time. Missing a goal changes only
// the printed word and does not fail the run.
constexpr double kReaderGoal = 0.5;
constexpr unsigned kGridSide = 100;
constexpr unsigned kBones = 16;
constexpr double kDeformGoalMs = 1.0;
constexpr double kDeformGoalRatio = 1.5;

// One model with a mesh whose ordered shape holds positions until the text reaches 5 MB, and a curve.
std::string FiveMegabyteScene()
{
    std::string text =
        "SI_Scene { 0.0, 30.0, 30.0, }\nSI_Model MDL-Big {\n  XSI_Transform { 1, 1, 1, 0, 0, 0, "
        "\"MATRIX\"";
    for (int i = 0; i < 37; ++i)
        text += ", 0.5";
    text += "\n    SI_FCurve { \"Big\", \"posx\", \"LINEAR\", 1, 1, 3, 0, 0.0, 15, 40.0, 30, 0.0, }\n  }\n";
    text += "  XSI_Mesh MSH-Big {\n    XSI_Shape SHP-Big { \"ORDERED\",\n"
            "      XSI_SubComponentAttributeList position { \"POSITION\", \"FLOAT3\", ";
    // The sample line is 33 bytes long, so 5,242,880 / 33 gives 158,875 positions. It must keep
    // the same width as the snprintf format below, or the text misses its size.
    const std::size_t nPerPosition = std::strlen("        -123.456, 78.901, 2.345,\n");
    const std::size_t nPositions = kSceneBytes / nPerPosition;
    // The list states its length ahead of its values, so the count has to be known before the
    // first line is written.
    text += std::to_string(nPositions) + ",\n";
    char line[64];
    for (std::size_t i = 0; i < nPositions; ++i)
    {
        // The field widths keep each line at 33 bytes: x runs from -123.456 to -27.456 and is
        // padded to 8 characters, y stays between 66.901 and 78.901. The remainders vary the
        // digits from line to line.
        std::snprintf(line, sizeof(line), "        %8.3f, %6.3f, %5.3f,\n",
                      -123.456 + static_cast<double>(i % 97), 78.901 - static_cast<double>(i % 13), 2.345);
        text += line;
    }
    text += "      }\n    }\n  }\n}\n";
    return text;
}

// The bare pass: every token split off with strtok_r, every one converted with strtof.
float BarePass(std::string copy)
{
    // strtok_r writes terminators into its input, hence the parameter by value; the caller's text
    // survives for the next iteration. Names and quoted words are converted too and add 0. The sum
    // gives the conversions a result that is used.
    float fSum = 0.0f;
    char* pSave = nullptr;
    for (char* pToken = strtok_r(copy.data(), ", \n\t\r", &pSave); pToken;
         pToken = strtok_r(nullptr, ", \n\t\r", &pSave))
        fSum += std::strtof(pToken, nullptr);
    return fSum;
}

void BM_TextModelAgainstStrtok(benchmark::State& state)
{
    const std::string text = FiveMegabyteScene();
    std::vector<double> reader;
    std::vector<double> bare;
    for (auto _ : state)
    {
        // Each iteration takes one sample of either side, back to back. The scene is built anew
        // each time and destroyed only after both samples are taken, so its teardown is in
        // neither.
        auto start = std::chrono::steady_clock::now();
        CTextModelScene scene;
        scene.LoadText(text);
        benchmark::DoNotOptimize(scene.root.mesh.baseShape.positions.GetSize());
        reader.push_back(MillisecondsSince(start));
        start = std::chrono::steady_clock::now();
        // The copy of the text made for the by-value parameter falls inside the bare pass's time.
        benchmark::DoNotOptimize(BarePass(text));
        bare.push_back(MillisecondsSince(start));
    }
    const double fReader = Percentile(reader, 0.5);
    const double fBare = Percentile(bare, 0.5);
    // Speed against the bare pass: its time over the reader's.
    const double fSpeed = fReader > 0.0 ? fBare / fReader : 0.0;
    state.counters["reader_ms"] = fReader;
    state.counters["bare_ms"] = fBare;
    state.counters["speed_of_bare"] = fSpeed;
    std::printf(
        "Text model reader %.2f ms, strtok_r + strtof %.2f ms over %zu bytes (medians): %.2fx the bare "
        "pass's speed, goal at least %.1fx: %s\n",
        fReader, fBare, text.size(), fSpeed, kReaderGoal, fSpeed >= kReaderGoal ? "met" : "missed");
}
// The framework's own time spans both passes; the counters hold the separate medians of the 15
// samples.
BENCHMARK(BM_TextModelAgainstStrtok)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

LRESULT NoWindowProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// One bone's pull on one vertex, with the bone as an index instead of a pointer, so that the plain
// loop reads a compact array.
struct TPlainInfluence
{
    unsigned nBone;
    float fAxial;
    float fLateral;
    float fWeight;
};

void BM_DeformAgainstPlainLoop(benchmark::State& state)
{
    // The backend is chosen before the device is initialized, so no real graphics device is
    // needed.
    SetD3D9Backend(D3D9Backend::Null);
    CGraphicsDevice device;
    TWindowDesc desc;
    desc.pfnWndProc = NoWindowProcedure;
    if (!device.Initialize(&desc))
    {
        state.SkipWithError("no null device");
        return;
    }
    auto* pMesh = new CSkinnedMesh2D();
    pMesh->CreateGrid(kGridSide, kGridSide, D3DXVECTOR3(50, 50, 0), D3DXVECTOR3(50, 0, 0),
                      D3DXVECTOR3(0, 50, 0));
    pMesh->SetBoneCount(kBones);
    // Sixteen bones fanned out from the grid's middle, each reaching the whole grid.
    for (unsigned b = 0; b < kBones; ++b)
    {
        // Even steps around the circle: bone 4 of 16 gets 6.2831853 × 4 / 16 = 1.5708, a quarter
        // turn, and so points along (0, 1).
        const float fAngle = 6.2831853f * static_cast<float>(b) / kBones;
        SkinBone2D& bone = pMesh->Bone(b);
        bone.fOriginX = 50.0f;
        bone.fOriginY = 50.0f;
        bone.fDirectionX = std::cos(fAngle);
        bone.fDirectionY = std::sin(fAngle);
        bone.fLength = 40.0f;
        bone.fRadius = 30.0f;
    }
    pMesh->BindSkin();
    // The plain loop's copy of the same binding.
    const unsigned nVertices = pMesh->GetVertexCount();
    // All vertices' influences lie end to end in vertex order, and counts tells where one vertex
    // stops. With counts 16 and 16, the second vertex starts at entry 16.
    std::vector<TPlainInfluence> influences;
    std::vector<unsigned> counts;
    unsigned nMostInfluences = 0;
    for (unsigned v = 0; v < nVertices; ++v)
    {
        const CSkinnedMesh2D::TSkinRecord& record = pMesh->GetSkinRecords()[v];
        counts.push_back(record.nInfluences);
        nMostInfluences = std::max(nMostInfluences, record.nInfluences);
        for (unsigned i = 0; i < record.nInfluences; ++i)
        {
            const SkinInfo2D& info = record.aInfluences[i];
            // The distance from bone 0 is the index, which relies on the bones lying in one
            // contiguous array.
            influences.push_back({static_cast<unsigned>(info.pBone - &pMesh->Bone(0)), info.fAxial,
                                  info.fLateral, info.fNormalisedWeight});
        }
    }
    std::vector<float> plainXY(2 * static_cast<std::size_t>(nVertices));
    std::vector<double> deform;
    std::vector<double> plain;
    float fTurn = 0.0f;
    for (auto _ : state)
    {
        // The pose turns by 0.01 radians before either clock starts, so both sides work on the
        // same new directions. Only directions change, so the influences copied after binding
        // still hold.
        fTurn += 0.01f;
        for (unsigned b = 0; b < kBones; ++b)
        {
            pMesh->Bone(b).fDirectionX = std::cos(fTurn + 6.2831853f * static_cast<float>(b) / kBones);
            pMesh->Bone(b).fDirectionY = std::sin(fTurn + 6.2831853f * static_cast<float>(b) / kBones);
        }
        auto start = std::chrono::steady_clock::now();
        pMesh->Deform();
        deform.push_back(MillisecondsSince(start));
        start = std::chrono::steady_clock::now();
        // Back to the first influence for each iteration; from there the pointer only moves
        // forward, in step with counts.
        const TPlainInfluence* pInfluence = influences.data();
        for (unsigned v = 0; v < nVertices; ++v)
        {
            float x = 0.0f;
            float y = 0.0f;
            for (unsigned i = 0; i < counts[v]; ++i, ++pInfluence)
            {
                const SkinBone2D& bone = pMesh->Bone(pInfluence->nBone);
                // The vertex sits fAxial along the bone and fLateral along its left normal (-y,
                // x). With origin (50, 50), direction (0, 1), axial 10 and lateral 5 the bone puts
                // it at (45, 60), and a weight of 0.0625 adds (2.8125, 3.75) to the sum.
                x += pInfluence->fWeight * (bone.fOriginX + pInfluence->fAxial * bone.fDirectionX -
                                            pInfluence->fLateral * bone.fDirectionY);
                y += pInfluence->fWeight * (bone.fOriginY + pInfluence->fAxial * bone.fDirectionY +
                                            pInfluence->fLateral * bone.fDirectionX);
            }
            plainXY[2 * v] = x;
            plainXY[2 * v + 1] = y;
        }
        // Makes the results count as used, so the compiler can't drop the loop.
        benchmark::DoNotOptimize(plainXY.data());
        plain.push_back(MillisecondsSince(start));
    }
    const double fDeform = Percentile(deform, 0.5);
    const double fPlain = Percentile(plain, 0.5);
    // Time over time, so lower is better: 0.6 ms against 0.5 ms gives 1.2 and meets the goal.
    const double fRatio = fPlain > 0.0 ? fDeform / fPlain : 0.0;
    state.counters["deform_ms"] = fDeform;
    state.counters["plain_ms"] = fPlain;
    state.counters["deform_over_plain"] = fRatio;
    std::printf(
        "Deform of %u vertices, up to %u influences each: %.3f ms (goal at most %.1f ms: %s), plain loop "
        "%.3f ms: %.2fx, goal at most %.1fx: %s\n",
        nVertices, nMostInfluences, fDeform, kDeformGoalMs, fDeform <= kDeformGoalMs ? "met" : "missed",
        fPlain, fRatio, kDeformGoalRatio, fRatio <= kDeformGoalRatio ? "met" : "missed");
    // Deleted by hand while the device, a local of this function, still exists.
    delete pMesh;
}
BENCHMARK(BM_DeformAgainstPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
