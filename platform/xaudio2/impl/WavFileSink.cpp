/*
 * Streams buffers into a WAV file: the constructor writes a header with empty sizes, Write
 * appends, and the destructor completes the header and closes the file.
 */
#include "platform/xaudio2/impl/WavFileSink.h"

#include "platform/win32/DebugOutput.h"
#include "platform/xaudio2/WavFileFormat.h"

namespace xaudio2impl
{

WavFileSink::WavFileSink(const std::string& path) : m_file(std::fopen(path.c_str(), "wb"))
{
    // A file without a full header is closed and forgotten, so IsOpen answers false and CreateSink
    // returns null.
    if (m_file && !WriteWavHeader(m_file))
    {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_file)
        OutputDebugStringA(("audio: cannot write the WAV output \"" + path + "\"\n").c_str());
}

WavFileSink::~WavFileSink()
{
    if (!m_file)
        return;
    if (!FinishWavHeader(m_file, kWavDataSizeOffset))
        OutputDebugStringA("audio: the WAV output could not be finished\n");
    std::fclose(m_file);
}

void WavFileSink::Write(const std::uint8_t* data, std::uint32_t bytes)
{
    if (m_file && std::fwrite(data, 1, bytes, m_file) != bytes)
        OutputDebugStringA("audio: a write to the WAV output failed\n");
}

} // namespace xaudio2impl
