/*
 * Turns a recorder into one flat run of bytes in two passes over the same events: ClipByteSize
 * adds up the record sizes, then WriteClip copies the header and each record through a cursor that
 * moves on after every copy. The cursor knows no end, so the sizes counted and the bytes written
 * must agree for every event type, and the recorder must not change between the two calls.
 */
#include "powder/Clips/ClipWriter.h"

#include "powder/Clips/ClipFormat.h"
#include "powder/Clips/EventRecorder.h"

#include <cstring>

namespace
{

// Stores little-endian values (this platform's order) and moves on.
class CClipBytes
{
public:
    explicit CClipBytes(std::uint8_t* pOut) : m_pOut(pOut) {}

    void Words(const void* pWords, std::size_t nWords) { Bytes(pWords, nWords * sizeof(std::uint32_t)); }
    void Word(std::uint32_t dw) { Words(&dw, 1); }
    void Bytes(const void* pData, std::size_t nBytes)
    {
        // memcpy needs valid pointers even for a length of 0, so an empty array or payload never
        // reaches it.
        if (nBytes == 0)
            return;
        std::memcpy(m_pOut, pData, nBytes);
        m_pOut += nBytes;
    }

private:
    std::uint8_t* m_pOut;
};

std::uint64_t SnapshotBalls(const CEventRecorder& recorder, const CRecorderEvent& event)
{
    const TRecorderSnapshot* pSnapshot = recorder.GetSnapshot(event);
    // Widened to 64 bits here so that RecordSize multiplies without wrapping; a missing snapshot
    // counts 0 balls, matching the lone zero count WriteSnapshot stores for it.
    return pSnapshot ? static_cast<std::uint64_t>(pSnapshot->GetBallCount()) : 0;
}

std::uint64_t RecordSize(const CEventRecorder& recorder, const CRecorderEvent& event)
{
    if (event.GetType() == CLIP_EVENT_SNAPSHOT)
        return kClipRecordHeadSize + kClipSnapshotCountSize +
               kClipSnapshotBallSize * SnapshotBalls(recorder, event);
    return kClipRecordHeadSize + ClipPayloadSize(event.GetType());
}

void WriteHeader(const CEventRecorder& recorder, CClipBytes& out)
{
    // The order of these calls is the file layout, and together they must fill exactly
    // kClipHeaderSize bytes.
    out.Word(kClipFormatWord);
    out.Word(recorder.m_nTheme);
    out.Word(recorder.m_nStage);
    out.Word(recorder.m_nEvent);
    out.Word(recorder.m_dwReservedA);
    out.Word(recorder.m_nScore);
    out.Words(recorder.m_HasStunt, kClipStuntFlagCount);
    out.Words(recorder.m_HasTalent, kClipTalentFlagCount);
    out.Word(recorder.m_dwReservedB);
    out.Word(recorder.m_bCinematic);
    out.Word(static_cast<std::uint32_t>(recorder.GetEventCount()));
}

template <typename T> void WriteArray(const DynArray<T>& array, CClipBytes& out)
{
    out.Bytes(array.GetData(), sizeof(T) * static_cast<std::size_t>(array.GetSize()));
}

void WriteSnapshot(const TRecorderSnapshot* pSnapshot, CClipBytes& out)
{
    if (!pSnapshot)
    {
        out.Word(0);
        return;
    }
    out.Word(static_cast<std::uint32_t>(pSnapshot->GetBallCount()));
    // The arrays carry no lengths of their own: the one ball count above stands for all six, which
    // is why they must be equally long.
    WriteArray(pSnapshot->m_Positions, out);
    WriteArray(pSnapshot->m_Velocities, out);
    WriteArray(pSnapshot->m_StickyLines, out);
    WriteArray(pSnapshot->m_StickySegments, out);
    WriteArray(pSnapshot->m_StickyParams, out);
    WriteArray(pSnapshot->m_StickyK, out);
}

void WriteRecord(const CEventRecorder& recorder, const CRecorderEvent& event, CClipBytes& out)
{
    // Every record starts with the same three words. The snapshot's table index is word 5 and is
    // not written; the balls themselves follow the head instead.
    out.Words(event.m_dwWords, 3);
    const std::uint32_t dwType = event.GetType();
    if (dwType == CLIP_EVENT_SNAPSHOT)
        WriteSnapshot(recorder.GetSnapshot(event), out);
    else
        out.Bytes(&event.m_dwWords[CRecorderEvent::kWordValue0], ClipPayloadSize(dwType));
}

} // namespace

std::uint64_t ClipByteSize(const CEventRecorder& recorder)
{
    std::uint64_t nSize = kClipHeaderSize;
    for (const CRecorderEvent& event : recorder.m_Events)
        nSize += RecordSize(recorder, event);
    return nSize;
}

void WriteClip(const CEventRecorder& recorder, std::uint8_t* pOut)
{
    CClipBytes out(pOut);
    WriteHeader(recorder, out);
    for (const CRecorderEvent& event : recorder.m_Events)
        WriteRecord(recorder, event, out);
}
