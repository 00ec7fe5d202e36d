/*
 * Forwards each call to the drain clock with the current time from OutputControl, so a test clock
 * steers it; only the byte count of a buffer matters, never its samples.
 */
#include "platform/xaudio2/impl/NullSink.h"

#include "platform/xaudio2/impl/OutputControl.h"

namespace xaudio2impl
{

void NullSink::Start()
{
    m_drain.Start(OutputControl::Get().NowNanoseconds());
}

void NullSink::Stop()
{
    m_drain.Stop(OutputControl::Get().NowNanoseconds());
}

void NullSink::Write(const std::uint8_t*, std::uint32_t bytes)
{
    m_drain.Write(bytes, OutputControl::Get().NowNanoseconds());
}

std::uint64_t NullSink::QueuedBytes()
{
    return m_drain.Queued(OutputControl::Get().NowNanoseconds());
}

} // namespace xaudio2impl
