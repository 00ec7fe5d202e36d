#pragma once

#include "coreengine/Templates/MemoryStream.h"
#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Clips/ClipFormat.h"
#include "powder/Clips/EventRecorder.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/LineObject.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "testkit/game/RecordingClipGameLink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

inline constexpr std::uint32_t kClipTestRoundCRC = 0x5EED1234u;

// A scene with a current round (whose CRC a round clip must carry), balls and lines the test adds,
// and the game link set by the test.
class ClipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = std::make_unique<CGameScene>();
        round = new CGameRound();
        round->m_nRoundNumber = 0;
        round->m_dwCurrentCRC = kClipTestRoundCRC;
        scene->m_Rounds.Add(round);
        scene->m_pCurrentRound = round;
    }
    void TearDown() override
    {
        scene->m_Groups.Resize(0);
        scene.reset();
    }

    // A group of the scene's pool in its active list; the fixture takes it out again at the end.
    CPowderGroup* AddGroup()
    {
        if (scene->m_GroupPool.GetCapacity() == 0)
            scene->m_GroupPool.Init(8, 1);
        CPowderGroup* pGroup = scene->m_GroupPool.Allocate(1);
        pGroup->Reset();
        scene->m_Groups.Add(pGroup);
        return pGroup;
    }

    void AtStep(std::uint32_t dwStep) { scene->m_dwStepCounter = scene->m_dwClipBase + dwStep; }

    CBasicBall* AddBall(float x, float y)
    {
        balls.push_back(std::make_unique<CBasicBall>());
        CBasicBall* pBall = balls.back().get();
        pBall->Init(x, y, 2.5f, 1.0f);
        scene->m_Balls.Add(pBall);
        return pBall;
    }

    // A line of the scene through the points (no points: a line without segments).
    CLineObject* AddLine(std::initializer_list<D3DXVECTOR2> points)
    {
        auto* pLine = new CLineObject();
        if (points.size() >= 2)
            pLine->SetPoints(points.begin(), static_cast<std::uint32_t>(points.size()), 1.0f);
        scene->m_LineObjects.Add(pLine);
        return pLine;
    }

    // An event at the step with the check count, as a recording of this round would hold it.
    static CRecorderEvent Event(std::uint32_t dwType, std::uint32_t dwStep, std::uint32_t dwKey = 0,
                                std::uint32_t dwCheck = 0)
    {
        CRecorderEvent event(dwType, 0u, 0u);
        event.SetWord(CRecorderEvent::kWordFrame, dwStep);
        event.SetWord(CRecorderEvent::kWordCheck, dwCheck);
        event.SetWord(CRecorderEvent::kWordKey, dwKey);
        return event;
    }
    static CRecorderEvent Identity() { return Event(CLIP_EVENT_IDENTITY, 0, kClipTestRoundCRC); }

    CRecordingClipGameLink link;
    // Declared before the scene, so the balls outlive it.
    std::vector<std::unique_ptr<CBasicBall>> balls;
    std::unique_ptr<CGameScene> scene;
    CGameRound* round = nullptr;
};

// A stream holding a copy of the bytes, positioned at 0.
inline void FillStream(CMemoryStream& stream, const std::vector<std::uint8_t>& bytes)
{
    ASSERT_EQ(1, stream.SetSize(bytes.size()));
    if (!bytes.empty())
        std::memcpy(stream.GetData(), bytes.data(), bytes.size());
}

inline void ParseBytes(CEventRecorder& recorder, const std::vector<std::uint8_t>& bytes)
{
    CMemoryStream stream;
    FillStream(stream, bytes);
    recorder.Parse(stream);
}

inline std::vector<std::uint8_t> SerializeToBytes(CEventRecorder& recorder)
{
    CMemoryStream stream;
    recorder.Serialize(stream);
    return std::vector<std::uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// Clip bytes made by hand, little-endian: a header with the given format word and every record the
// test appends; the event count is the number of records unless the test sets another.
class CClipBytesBuilder
{
public:
    explicit CClipBytesBuilder(std::uint32_t dwFormat = kClipFormatWord) : m_Bytes(kClipHeaderSize, 0)
    {
        SetHeaderWord(kClipOffsetFormat, dwFormat);
        SetHeaderWord(kClipOffsetReservedA, 0xFFFFFFFFu);
    }

    CClipBytesBuilder& SetHeaderWord(std::size_t nOffset, std::uint32_t dwValue)
    {
        std::memcpy(&m_Bytes[nOffset], &dwValue, sizeof dwValue);
        return *this;
    }
    CClipBytesBuilder& SetEventCount(std::uint32_t nEvents)
    {
        m_nCountOverride = nEvents;
        m_bCountOverridden = true;
        return *this;
    }
    // A record: type, step, check count, then the payload words as given (the test picks their number).
    CClipBytesBuilder& Record(std::uint32_t dwType, std::uint32_t dwStep, std::uint32_t dwCheck,
                              std::initializer_list<std::uint32_t> payload)
    {
        Words({dwType, dwStep, dwCheck});
        Words(payload);
        ++m_nRecords;
        return *this;
    }
    // The identity record of the test round (28 payload bytes, key last).
    CClipBytesBuilder& Identity(std::uint32_t dwCRC = kClipTestRoundCRC)
    {
        return Record(CLIP_EVENT_IDENTITY, 0, 0, {0, 0, 0, 0, 0, 0, dwCRC});
    }
    // A snapshot record of the balls: positions (x, y) and velocities; each ball free.
    CClipBytesBuilder& Snapshot(std::uint32_t dwStep, const std::vector<float>& positionsAndVelocities)
    {
        const auto n = static_cast<std::uint32_t>(positionsAndVelocities.size() / 4);
        Words({CLIP_EVENT_SNAPSHOT, dwStep, 0, n});
        for (std::uint32_t i = 0; i < 4 * n; ++i)
            Float(positionsAndVelocities[i]);
        for (std::uint32_t i = 0; i < n; ++i)
            Words({kClipNoLine});
        for (std::uint32_t i = 0; i < 3 * n; ++i)
            Words({0});
        ++m_nRecords;
        return *this;
    }
    CClipBytesBuilder& Words(std::initializer_list<std::uint32_t> words)
    {
        for (std::uint32_t dw : words)
            Append(&dw, sizeof dw);
        return *this;
    }
    CClipBytesBuilder& Float(float f)
    {
        Append(&f, sizeof f);
        return *this;
    }

    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> bytes = m_Bytes;
        const std::uint32_t n = m_bCountOverridden ? m_nCountOverride : m_nRecords;
        std::memcpy(&bytes[kClipOffsetEventCount], &n, sizeof n);
        return bytes;
    }

private:
    void Append(const void* p, std::size_t n)
    {
        const auto* pBytes = static_cast<const std::uint8_t*>(p);
        m_Bytes.insert(m_Bytes.end(), pBytes, pBytes + n);
    }

    std::vector<std::uint8_t> m_Bytes;
    std::uint32_t m_nRecords = 0;
    std::uint32_t m_nCountOverride = 0;
    bool m_bCountOverridden = false;
};

inline std::uint32_t FloatWord(float f)
{
    return CRecorderEvent::FloatBits(f);
}
