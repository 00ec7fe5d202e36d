// The clip reader's libFuzzer target. The entry point itself is compiled only into the fuzzer
// (RE_FUZZ_ENTRY), because the test program links the body to replay the seed corpus.

#include "powder/fuzz/ClipFileFuzz.h"

#include "powder/Clips/ClipReader.h"
#include "powder/Clips/ClipWriter.h"
#include "powder/Clips/EventRecorder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "clip reader broke a rule: %s\n", rule);
        std::abort();
    }
}

std::vector<std::uint8_t> Written(const CEventRecorder& recorder)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(ClipByteSize(recorder)));
    WriteClip(recorder, bytes.data());
    return bytes;
}

// A recorder holding a small clip of its own, which a refused input must leave as it was.
void FillWithAClip(CEventRecorder& recorder)
{
    CRecorderEvent identity(CLIP_EVENT_IDENTITY, 0u, 0u);
    recorder.m_Events.Add(identity);
    CRecorderEvent entry(CLIP_EVENT_ENTRY, 1.0f, 2.0f);
    entry.SetWord(CRecorderEvent::kWordFrame, 4);
    recorder.m_Events.Add(entry);
    recorder.m_nScore = 17;
}

// Written back, an accepted clip is the input again but for the format word (always the current one).
void CheckRewrite(const CEventRecorder& read, const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes = Written(read);
    Require(bytes.size() == size, "a read clip writes back to its size");
    Require(std::memcmp(bytes.data() + 4, data + 4, size - 4) == 0, "a read clip writes back to its bytes");
}

// Every snapshot event names a snapshot of the table; the searches stay inside the list.
void CheckPlayback(CEventRecorder& read)
{
    for (const CRecorderEvent& event : read.m_Events)
        Require(event.GetType() != CLIP_EVENT_SNAPSHOT || read.GetSnapshot(event), "snapshots resolve");
    read.StartPlayback();
    read.LimitToSnapshot();
    for (std::uint32_t dwType : {CLIP_EVENT_IDENTITY, CLIP_EVENT_AIM, CLIP_EVENT_SNAPSHOT, CLIP_EVENT_STRIKE})
    {
        read.PlayNextEvent(dwType);
        read.FindEventNow(dwType, 0);
    }
    read.NextStuntEventNow();
    read.HasPendingLaunch();
    read.SkipToSnapshot();
    Require(read.m_nCursor <= static_cast<std::uint32_t>(read.GetEventCount()),
            "the cursor stays in the clip");
}

} // namespace

int ClipFileFuzzOne(const std::uint8_t* data, std::size_t size)
{
    CEventRecorder read(0, 1);
    const std::string reason = ReadClip(data, size, 1, read);
    if (reason.empty())
    {
        CheckRewrite(read, data, size);
        CheckPlayback(read);
    }

    CEventRecorder holder(0, 1);
    FillWithAClip(holder);
    const std::vector<std::uint8_t> before = Written(holder);
    CMemoryStream stream;
    if (size > 0 && stream.SetSize(size))
        std::memcpy(stream.GetData(), data, size);
    holder.Parse(stream);
    if (!reason.empty())
    {
        Require(!holder.GetRefusal().empty(), "Parse refuses what the reader refuses");
        Require(Written(holder) == before, "a refused clip leaves the recorder unchanged");
    }
    return 0;
}

#if defined(RE_FUZZ_ENTRY)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return ClipFileFuzzOne(data, size);
}
#endif
