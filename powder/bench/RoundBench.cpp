// The round's speed goals, each against its comparator in the same run (the two alternate, medians
// compared):
// - reading a round of 500 Drobbles (4,000 balls) against a parse of the same text that ignores every
//   element: read_to_parse is the parse's share of the read's time (goal: at least 0.5);
// - writing that round from its records against the bare XML writer writing the same elements and
//   attributes from text made beforehand: write_speed is the writer's share of the round's time
//   (goal: at least 0.5);
// - spawning the 500 Drobbles of the round against building them with the shape builders:
//   spawn_to_builders (goal: at most 1.5);
// - the level CRC over rounds that feed 1 MiB against CRC-32 over a 1 MiB buffer: level_crc_speed
//   (goal: at least 0.8).
#include "coreengine/Checksum/Crc32.h"
#include "coreengine/XML/SAXCallback.h"
#include "coreengine/XML/XMLParser.h"
#include "coreengine/XML/XMLText.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundFileIO.h"
#include "powder/scenes/CollisionScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kDrobbles = 500;
constexpr int kShapeRing = 0;
constexpr int kRowLength = 50;
constexpr int kLevelRounds = 4;
constexpr int kPowdersPerRound = 512;
constexpr int kBallsPerPowder = 8;
constexpr std::size_t kMebibyte = 1u << 20;

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

template <typename F> double Nanoseconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    const auto stop = std::chrono::steady_clock::now();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count());
}

// 500 Drobbles in rows, as the shape builders make them.
void BuildDrobbles(CCollisionScene& world)
{
    for (int i = 0; i < kDrobbles; ++i)
    {
        const float x = 100.0f + 34.0f * static_cast<float>(i % kRowLength);
        const float y = 100.0f + 34.0f * static_cast<float>(i / kRowLength);
        world.AddShape(D3DXVECTOR2(x, y), JELLY_DROBBLE, kShapeRing);
    }
}

void ClearScene(CGameScene& scene)
{
    scene.RemoveAllPowderGroups();
    scene.RecycleRemovedPowders();
}

// A scratch file: the writer's memory output holds only 256 KiB, less than the round's text.
std::string ScratchPath(const char* pszName)
{
    return (std::filesystem::temp_directory_path() / pszName).string();
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteToFile(const CGameRound& round, const std::string& path)
{
    CXMLWriter writer(path.c_str());
    WriteRoundElements(writer, round);
    writer.Close();
}

// The document's element tree with its attribute values as text, for the bare writer to write.
struct TElementEvent
{
    bool bStart = true;
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
};

class CTreeRecorder final : public ISAXCallback
{
public:
    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override
    {
        TElementEvent event;
        event.name = XMLTextToUtf8(name, nameLength);
        for (int i = 0; i < count; ++i)
            event.attributes.emplace_back(
                XMLTextToUtf8(attributes[i].m_pName, attributes[i].m_nNameLength),
                XMLTextToUtf8(attributes[i].m_pValue, attributes[i].m_nValueLength));
        m_Events.push_back(std::move(event));
        return 0;
    }
    int OnElementEnd(const char16_t*, int) override
    {
        TElementEvent event;
        event.bStart = false;
        m_Events.push_back(std::move(event));
        return 0;
    }
    std::vector<TElementEvent> m_Events;
};

// The round of 500 Drobbles and its file text.
struct TDrobbleRound
{
    std::unique_ptr<CCollisionScene> world = std::make_unique<CCollisionScene>(CCollisionScene::kGameFrames);
    CGameRound round;
    std::string text;

    TDrobbleRound()
    {
        BuildDrobbles(*world);
        round.CaptureScene();
        const std::string path = ScratchPath("re_bench_round.XML");
        WriteToFile(round, path);
        text = FileText(path);
        std::filesystem::remove(path);
    }
};

void BM_ReadRound(benchmark::State& state)
{
    TDrobbleRound drobbles;
    ISAXCallback ignoreAll;
    std::vector<double> readSamples;
    std::vector<double> parseSamples;
    int nBalls = 0;
    for (auto _ : state)
    {
        // Reading is timed; making and freeing the round are not.
        auto pRound = std::make_unique<CGameRound>();
        readSamples.push_back(Nanoseconds(
            [&]
            {
                const TRoundFileProblem problem =
                    ReadRoundBuffer(*pRound, drobbles.text.data(), drobbles.text.size(), "bench.XML");
                benchmark::DoNotOptimize(problem);
            }));
        nBalls = 0;
        for (const PowderLoadInfo& powder : pRound->m_Powders)
            nBalls += powder.m_nBallCount;
        pRound.reset();
        parseSamples.push_back(Nanoseconds(
            [&]
            {
                CXMLParser parser;
                parser.SetCallback(&ignoreAll);
                benchmark::DoNotOptimize(parser.ParseBuffer(drobbles.text.data(), drobbles.text.size()));
            }));
    }
    const double fRead = Median(readSamples);
    const double fParse = Median(parseSamples);
    state.counters["balls"] = nBalls;
    state.counters["bytes"] = static_cast<double>(drobbles.text.size());
    state.counters["read_ms"] = fRead * 1e-6;
    state.counters["parse_ms"] = fParse * 1e-6;
    state.counters["read_to_parse"] = fParse / fRead;
}

void BM_WriteRound(benchmark::State& state)
{
    TDrobbleRound drobbles;
    CTreeRecorder tree;
    CXMLParser parser;
    parser.SetCallback(&tree);
    parser.ParseBuffer(drobbles.text.data(), drobbles.text.size());
    const std::string roundPath = ScratchPath("re_bench_write_round.XML");
    const std::string barePath = ScratchPath("re_bench_write_bare.XML");
    std::vector<double> roundSamples;
    std::vector<double> bareSamples;
    for (auto _ : state)
    {
        roundSamples.push_back(Nanoseconds([&] { WriteToFile(drobbles.round, roundPath); }));
        bareSamples.push_back(Nanoseconds(
            [&]
            {
                CXMLWriter writer(barePath.c_str());
                for (const TElementEvent& event : tree.m_Events)
                {
                    if (!event.bStart)
                    {
                        writer.EndElement();
                        continue;
                    }
                    writer.StartElement(event.name.c_str());
                    for (const auto& attribute : event.attributes)
                        writer.AddAttribute(attribute.first.c_str(), attribute.second.c_str());
                }
                writer.Close();
            }));
    }
    const double fRound = Median(roundSamples);
    const double fBare = Median(bareSamples);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(roundPath));
    state.counters["same_bytes"] = FileText(roundPath) == FileText(barePath) ? 1 : 0;
    state.counters["write_ms"] = fRound * 1e-6;
    state.counters["bare_writer_ms"] = fBare * 1e-6;
    state.counters["write_speed"] = fBare / fRound;
    std::filesystem::remove(roundPath);
    std::filesystem::remove(barePath);
}

void BM_SpawnAllGroups(benchmark::State& state)
{
    TDrobbleRound drobbles;
    CGameScene& scene = drobbles.world->Scene();
    ClearScene(scene);
    std::vector<double> spawnSamples;
    std::vector<double> buildSamples;
    int nGroups = 0;
    for (auto _ : state)
    {
        buildSamples.push_back(Nanoseconds([&] { BuildDrobbles(*drobbles.world); }));
        ClearScene(scene);
        drobbles.round.m_nSpawnIndex = 0;
        spawnSamples.push_back(Nanoseconds([&] { drobbles.round.SpawnAllGroups(); }));
        nGroups = scene.m_Groups.GetSize();
        ClearScene(scene);
    }
    const double fSpawn = Median(spawnSamples);
    const double fBuild = Median(buildSamples);
    state.counters["groups"] = nGroups;
    state.counters["spawn_ms"] = fSpawn * 1e-6;
    state.counters["builders_ms"] = fBuild * 1e-6;
    state.counters["spawn_to_builders"] = fSpawn / fBuild;
}

void BM_LevelCRC(benchmark::State& state)
{
    CCollisionScene world(CCollisionScene::kGameFrames);
    CGameScene& scene = world.Scene();
    // Powders of 8 balls feed 8 x 8 x 8 = 512 bytes each: 2,048 of them feed 1 MiB.
    for (int r = 0; r < kLevelRounds; ++r)
    {
        auto* pRound = new CGameRound();
        for (int p = 0; p < kPowdersPerRound; ++p)
        {
            PowderLoadInfo& powder = *pRound->m_Powders.AddNew();
            powder.m_nBallCount = kBallsPerPowder;
            for (int b = 0; b < kBallsPerPowder; ++b)
                powder.m_Positions.Add(D3DXVECTOR2(static_cast<float>(p + b), static_cast<float>(r * b)));
        }
        scene.m_Rounds.Add(pRound);
    }
    const std::vector<unsigned char> buffer(kMebibyte, 0x5A);
    std::vector<double> levelSamples;
    std::vector<double> crcSamples;
    for (auto _ : state)
    {
        levelSamples.push_back(Nanoseconds([&] { scene.CalculateLevelCRC(); }));
        crcSamples.push_back(Nanoseconds(
            [&]
            {
                CRC32Begin();
                CRC32Update(buffer.data(), buffer.size());
                benchmark::DoNotOptimize(CRC32End());
            }));
    }
    const double fLevel = Median(levelSamples);
    const double fCRC = Median(crcSamples);
    state.counters["level_crc_us"] = fLevel * 1e-3;
    state.counters["crc32_1mib_us"] = fCRC * 1e-3;
    state.counters["level_crc_speed"] = fCRC / fLevel;
}

BENCHMARK(BM_ReadRound)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_WriteRound)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SpawnAllGroups)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_LevelCRC)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
