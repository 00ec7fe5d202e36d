/*
 * Turns the bytes of a game clip into a filled CEventRecorder, or returns a text saying why the
 * clip was refused; an empty string means success. ReadClip passes one CClipSource through
 * ReadHeader and then ReadRecords, so each step starts where the last one stopped. Counts found in
 * the bytes are held against the bytes left before memory is sized by them. The recorder is filled
 * along the way, so after a failure it holds only part of the clip.
 */
#include "powder/Clips/ClipReader.h"

#include "powder/Clips/ClipFormat.h"
#include "powder/Clips/EventRecorder.h"

#include <bit>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "clips are stored in this platform's byte order");
// Positions and event words are copied straight from the bytes, so their sizes must match the
// file: two floats, and ten words (3 of record head, 7 of payload).
static_assert(sizeof(D3DXVECTOR2) == 8 && sizeof(CRecorderEvent) == 40);

namespace
{

std::string Reason(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Reason(const char* pszFormat, ...)
{
    char szText[160];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szText, sizeof szText, pszFormat, args);
    va_end(args);
    return szText;
}

// The clip's bytes with a read position; every read is checked against the bytes left.
class CClipSource
{
public:
    CClipSource(const std::uint8_t* pData, std::size_t nSize) : m_pAt(pData), m_pEnd(pData + nSize) {}

    std::size_t Left() const { return static_cast<std::size_t>(m_pEnd - m_pAt); }
    // Copies n bytes and moves on; false, copying nothing, when fewer are left.
    bool Bytes(void* pDst, std::size_t n)
    {
        if (Left() < n)
            return false;
        // An empty array may hand over a null pointer, which memcpy must not get even for zero
        // bytes.
        if (n > 0)
            std::memcpy(pDst, m_pAt, n);
        m_pAt += n;
        return true;
    }
    bool Words(void* pDst, std::size_t nWords) { return Bytes(pDst, nWords * sizeof(std::uint32_t)); }

private:
    const std::uint8_t* m_pAt;
    const std::uint8_t* m_pEnd;
};

// All eight exponent bits set mean infinity or NaN: 0x7F800000 fails, 0x3F800000 (1.0) passes.
bool IsFiniteBits(std::uint32_t dwBits)
{
    return (dwBits & 0x7F800000u) != 0x7F800000u;
}

bool AllFinite(const void* pFloats, std::size_t nFloats)
{
    const auto* pBytes = static_cast<const std::uint8_t*>(pFloats);
    bool bFinite = true;
    for (std::size_t i = 0; i < nFloats; ++i)
    {
        std::uint32_t dwBits;
        std::memcpy(&dwBits, pBytes + i * sizeof dwBits, sizeof dwBits);
        bFinite &= IsFiniteBits(dwBits);
    }
    return bFinite;
}

bool AcceptsFormat(std::uint32_t dwFormat, int bCinematicReader)
{
    return dwFormat == kClipFormatWord || (bCinematicReader && dwFormat == kClipCinematicFormatWord);
}

std::string ReadHeader(CClipSource& in, int bCinematicReader, CEventRecorder& out, std::uint32_t& nEvents)
{
    std::uint32_t adwHeader[kClipHeaderSize / sizeof(std::uint32_t)];
    // A failed read consumes nothing, so Left still gives the clip's whole size for the message.
    if (!in.Bytes(adwHeader, kClipHeaderSize))
        return Reason("cut in its header (%zu of %zu bytes)", in.Left(), kClipHeaderSize);
    // The offsets count bytes and the array holds words: the score at byte 20 is word 5.
    const auto word = [&](std::size_t nOffset) { return adwHeader[nOffset / sizeof(std::uint32_t)]; };
    out.m_dwFormat = word(kClipOffsetFormat);
    if (!AcceptsFormat(out.m_dwFormat, bCinematicReader))
        return Reason("unknown format word 0x%08X", out.m_dwFormat);
    out.m_nTheme = word(kClipOffsetTheme);
    out.m_nStage = word(kClipOffsetStage);
    out.m_nEvent = word(kClipOffsetEvent);
    out.m_dwReservedA = word(kClipOffsetReservedA);
    out.m_nScore = word(kClipOffsetScore);
    // The copy length comes from the recorder's array, which must hold 19 words to end where the
    // talents begin (24 + 76 = 100).
    std::memcpy(out.m_HasStunt, &adwHeader[kClipOffsetStunts / sizeof(std::uint32_t)], sizeof out.m_HasStunt);
    std::memcpy(out.m_HasTalent, &adwHeader[kClipOffsetTalents / sizeof(std::uint32_t)],
                sizeof out.m_HasTalent);
    out.m_dwReservedB = word(kClipOffsetReservedB);
    out.m_bCinematic = word(kClipOffsetCinematic);
    nEvents = word(kClipOffsetEventCount);
    // The product is taken in 64 bits, since 0x40000000 events times 12 would wrap to 0 in 32 bits
    // and pass. The INT_MAX bound is there because the event array is sized with an int.
    const std::uint64_t nLeast = static_cast<std::uint64_t>(nEvents) * kClipRecordHeadSize;
    if (nLeast > in.Left() || nEvents > INT_MAX)
        return Reason("%u events need at least %llu bytes, %zu are left", nEvents,
                      static_cast<unsigned long long>(nLeast), in.Left());
    return std::string();
}

// Fills the array at its present size, so it must be sized beforehand.
template <typename T> bool ReadArray(CClipSource& in, DynArray<T>& array)
{
    return in.Bytes(array.GetData(), sizeof(T) * static_cast<std::size_t>(array.GetSize()));
}

bool SnapshotIsFinite(const TRecorderSnapshot& snapshot)
{
    // Positions and velocities hold two floats per ball, hence 2 * n; the line and segment indices
    // are not floats and are left out.
    const auto n = static_cast<std::size_t>(snapshot.GetBallCount());
    return AllFinite(snapshot.m_Positions.GetData(), 2 * n) &&
           AllFinite(snapshot.m_Velocities.GetData(), 2 * n) &&
           AllFinite(snapshot.m_StickyParams.GetData(), n) && AllFinite(snapshot.m_StickyK.GetData(), n);
}

std::string ReadSnapshot(CClipSource& in, std::uint32_t nEvent, CRecorderEvent& event, CEventRecorder& out)
{
    std::uint32_t nBalls = 0;
    if (!in.Words(&nBalls, 1))
        return Reason("cut in the snapshot of event %u", nEvent);
    if (static_cast<std::uint64_t>(nBalls) * kClipSnapshotBallSize > in.Left() || nBalls > INT_MAX)
        return Reason("the snapshot of event %u claims %u balls, %zu bytes are left", nEvent, nBalls,
                      in.Left());
    auto* pSnapshot = new TRecorderSnapshot();
    const std::uint32_t dwIndex = out.AddSnapshot(pSnapshot);
    if (dwIndex == kClipNoSnapshot || !pSnapshot->SetBallCount(static_cast<int>(nBalls)))
        return Reason("no memory for the snapshot of event %u", nEvent);
    // The event keeps only the table index; the ball data stay in the recorder's snapshot.
    event.SetWord(CRecorderEvent::kWordExtra0, dwIndex);
    // The file stores one whole array after another, not ball by ball, so this order is fixed. The
    // check above covered all six reads at 8 + 8 + 4 * 4 = 32 bytes per ball, so three balls take
    // 96.
    ReadArray(in, pSnapshot->m_Positions);
    ReadArray(in, pSnapshot->m_Velocities);
    ReadArray(in, pSnapshot->m_StickyLines);
    ReadArray(in, pSnapshot->m_StickySegments);
    ReadArray(in, pSnapshot->m_StickyParams);
    ReadArray(in, pSnapshot->m_StickyK);
    if (!SnapshotIsFinite(*pSnapshot))
        return Reason("the snapshot of event %u holds a value that is not a finite number", nEvent);
    return std::string();
}

// The opening events restore the clock and the lines; their float words must be numbers.
class COpeningCheck
{
public:
    // Must see the events in file order, because the first clock event is checked as slow motion
    // (words 3 and 4) and later ones as the clock (words 3 to 7).
    bool IsFinite(const CRecorderEvent& event)
    {
        std::uint32_t dwFloatWords = 0;
        if (event.GetType() == CLIP_EVENT_CLOCK)
            dwFloatWords = m_nClockEvents++ == 0 ? kSlowMotionEventFloatWords : kClockEventFloatWords;
        else if (event.GetType() == CLIP_EVENT_LINE_PHASE)
            dwFloatWords = kLinePhaseEventFloatWords;
        else
            return true;
        for (int i = 0; i < CRecorderEvent::kWordCount; ++i)
        {
            if (((dwFloatWords >> i) & 1u) != 0 && !IsFiniteBits(event.GetWord(i)))
                return false;
        }
        return true;
    }

private:
    int m_nClockEvents = 0;
};

std::string ReadRecord(CClipSource& in, std::uint32_t nEvent, std::uint32_t dwPreviousStep,
                       CRecorderEvent& event, CEventRecorder& out)
{
    if (!in.Words(event.m_dwWords, 3))
        return Reason("cut in event %u", nEvent);
    const std::uint32_t dwType = event.GetType();
    if (!IsKnownClipEventType(dwType))
        return Reason("event %u has the unknown type %u", nEvent, dwType);
    // Equal steps are allowed, as several events may fall in one step.
    if (event.GetFrame() < dwPreviousStep)
        return Reason("event %u goes back from step %u to step %u", nEvent, dwPreviousStep, event.GetFrame());
    if (dwType == CLIP_EVENT_SNAPSHOT)
        return ReadSnapshot(in, nEvent, event, out);
    // A short payload fills only the first words: an aim event writes words 3 and 4 and leaves 5
    // to 9 as they were.
    if (!in.Bytes(&event.m_dwWords[CRecorderEvent::kWordValue0], ClipPayloadSize(dwType)))
        return Reason("cut in event %u", nEvent);
    return std::string();
}

std::string ReadRecords(CClipSource& in, std::uint32_t nEvents, CEventRecorder& out)
{
    DynArray<CRecorderEvent>& events = out.m_Events;
    events.Resize(static_cast<int>(nEvents));
    // A failed Resize is noticed only by the size it leaves.
    if (static_cast<std::uint32_t>(events.GetSize()) != nEvents)
        return Reason("no memory for %u events", nEvents);
    COpeningCheck opening;
    std::uint32_t dwStep = 0;
    for (std::uint32_t i = 0; i < nEvents; ++i)
    {
        CRecorderEvent& event = events[static_cast<int>(i)];
        std::string reason = ReadRecord(in, i, dwStep, event, out);
        if (!reason.empty())
            return reason;
        if (!opening.IsFinite(event))
            return Reason("opening event %u holds a value that is not a finite number", i);
        // This step becomes the lower bound for the next event.
        dwStep = event.GetFrame();
    }
    // Bytes left over mean the event count and the data disagree, so the clip is refused.
    if (in.Left() != 0)
        return Reason("%zu bytes follow the last event", in.Left());
    return std::string();
}

} // namespace

std::string ReadClip(const std::uint8_t* pData, std::size_t nSize, int bCinematicReader, CEventRecorder& out)
{
    CClipSource in(pData, nSize);
    std::uint32_t nEvents = 0;
    std::string reason = ReadHeader(in, bCinematicReader, out, nEvents);
    // The records are read only after an accepted header, which supplies their count.
    if (reason.empty())
        reason = ReadRecords(in, nEvents, out);
    return reason;
}
