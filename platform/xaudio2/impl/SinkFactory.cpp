/*
 * Turns an output name into the sink that plays it and records the chosen kind in OutputControl.
 */
#include "platform/xaudio2/impl/SinkFactory.h"

#include "platform/win32/DebugOutput.h"
#include "platform/xaudio2/impl/NullSink.h"
#include "platform/xaudio2/impl/OutputControl.h"
#include "platform/xaudio2/impl/SdlSink.h"
#include "platform/xaudio2/impl/WavFileSink.h"

namespace xaudio2impl
{

std::shared_ptr<AudioSink> CreateSink(const std::string& outputName)
{
    static const std::string kWavPrefix = "wav:";
    if (outputName == "sdl")
    {
        OutputControl::Get().SetKind("sdl");
        return std::make_shared<SdlSink>();
    }
    if (outputName == "null")
    {
        OutputControl::Get().SetKind("null");
        return std::make_shared<NullSink>();
    }
    // rfind from position 0 matches only at the start: "wav:a.wav" gives the path "a.wav", while a
    // bare "wav:" ends up as an unknown output.
    if (outputName.rfind(kWavPrefix, 0) == 0 && outputName.size() > kWavPrefix.size())
    {
        auto sink = std::make_shared<WavFileSink>(outputName.substr(kWavPrefix.size()));
        // Checked before SetKind, so a file that fails to open leaves the recorded kind as it was.
        if (!sink->IsOpen())
            return nullptr;
        OutputControl::Get().SetKind("wav");
        return sink;
    }
    OutputDebugStringA(("audio: unknown output \"" + outputName + "\" (sdl, null or wav:<file>)\n").c_str());
    return nullptr;
}

} // namespace xaudio2impl
