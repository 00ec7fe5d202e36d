/*
 * Plays PCM bytes through SDL's audio queue and lets a clock-driven drain stand in whenever no
 * device is open. m_device is the switch between the two: non-zero means SDL holds the queued
 * bytes, zero means m_drain counts them down. Write and QueuedBytes both begin with CheckDevice,
 * which notices a loss or tries to open the device again. There is no thread or timer here, so
 * recovery moves on only while those two are being called.
 */
#include "platform/xaudio2/impl/SdlSink.h"

#include "platform/win32/DebugOutput.h"
#include "platform/xaudio2/impl/OutputControl.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace xaudio2impl
{

namespace
{

// A lost device is tried again soon; each try that fails waits twice as long as the last, up to the
// longest wait: on a machine without sound every try costs a device scan, and some audio back ends
// print their complaints on each.
constexpr std::int64_t kRetryIntervalNs = 250'000'000;
constexpr std::int64_t kLongestRetryIntervalNs = 8'000'000'000;
constexpr int kDeviceSamples = 512;

std::int64_t Now()
{
    return OutputControl::Get().NowNanoseconds();
}

// One line for the whole run, however often the device stays away.
void LogNoDeviceOnce(const char* reason)
{
    static std::atomic<bool> logged{false};
    // exchange returns the old value, so a single caller sees false and prints, even when two
    // threads arrive together.
    if (!logged.exchange(true))
    {
        OutputDebugStringA(
            (std::string("audio: no output device (") + reason + "); playing into silence\n").c_str());
    }
}

} // namespace

SdlSink::SdlSink()
{
    OutputControl::Get().SetDeviceOpen(false);
    if (!TryOpen())
        m_nextRetryNs = Now() + m_retryIntervalNs;
}

SdlSink::~SdlSink()
{
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device);
    OutputControl::Get().SetDeviceOpen(false);
    // SDL counts the users of a subsystem, so the quit must match one successful init.
    if (m_subsystemUp)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The subsystem stays up after a failed open, so later tries go straight to opening the device.
bool SdlSink::TryOpen()
{
    if (!m_subsystemUp)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        {
            LogNoDeviceOnce(SDL_GetError());
            return false;
        }
        m_subsystemUp = true;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceSamples;
    SDL_AudioSpec have{};
    // The null name picks the default device. With no changes allowed (the last 0), SDL converts
    // to the wanted format itself, so have needs no check.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0)
    {
        LogNoDeviceOnce(SDL_GetError());
        return false;
    }
    OutputControl::Get().SetDeviceOpen(true);
    m_drain.Flush();
    m_starved = false;
    // SDL opens a device paused, so a sink that was started earlier must be set playing here.
    if (m_started)
        SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlSink::LoseDevice()
{
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    OutputControl::Get().SetDeviceOpen(false);
    OutputControl::Get().CountLoss();
    m_retryIntervalNs = kRetryIntervalNs;
    m_nextRetryNs = Now() + m_retryIntervalNs;
    // What was queued on the lost device is gone; the clock takes over from an empty queue.
    m_drain.Flush();
    if (m_started)
        m_drain.Start(Now());
}

void SdlSink::CheckDevice()
{
    if (m_device != 0)
    {
        if (OutputControl::Get().TakeInjectedRemoval() ||
            (m_started && SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED))
        {
            LoseDevice();
        }
        return;
    }
    const std::int64_t now = Now();
    if (now < m_nextRetryNs)
        return;
    OutputControl::Get().CountRetry();
    if (TryOpen())
    {
        OutputControl::Get().CountReopen();
        m_retryIntervalNs = kRetryIntervalNs;
        return;
    }
    // A try that fails after the 250 ms wait sets 500 ms; at the top, 16 s is cut back to 8 s.
    m_retryIntervalNs = std::min(m_retryIntervalNs * 2, kLongestRetryIntervalNs);
    m_nextRetryNs = now + m_retryIntervalNs;
}

void SdlSink::Start()
{
    m_started = true;
    if (m_device != 0)
        SDL_PauseAudioDevice(m_device, 0);
    else
        m_drain.Start(Now());
}

void SdlSink::Stop()
{
    m_started = false;
    if (m_device != 0)
        SDL_PauseAudioDevice(m_device, 1);
    m_drain.Stop(Now());
}

void SdlSink::Write(const std::uint8_t* data, std::uint32_t bytes)
{
    CheckDevice();
    if (m_device != 0 && SDL_QueueAudio(m_device, data, bytes) == 0)
    {
        m_fed = true;
        m_starved = false;
        return;
    }
    // A failed queue call counts as a loss. LoseDevice flushes the drain, so it must run before
    // this buffer is put there.
    if (m_device != 0)
        LoseDevice();
    m_drain.Write(bytes, Now());
}

std::uint64_t SdlSink::QueuedBytes()
{
    CheckDevice();
    if (m_device == 0)
        return m_drain.Queued(Now());
    const std::uint32_t queued = SDL_GetQueuedAudioSize(m_device);
    NoteQueueLevel(queued);
    return queued;
}

// Counts one underrun per dry spell: m_starved stays set until Write queues to the device again,
// and an empty queue before the first such write is not counted.
void SdlSink::NoteQueueLevel(std::uint32_t queued)
{
    if (queued > 0 || !m_started || !m_fed)
        return;
    if (!m_starved)
    {
        m_starved = true;
        OutputControl::Get().CountUnderrun();
    }
}

void SdlSink::Flush()
{
    if (m_device != 0)
        SDL_ClearQueuedAudio(m_device);
    m_drain.Flush();
}

} // namespace xaudio2impl
