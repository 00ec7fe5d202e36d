#include "platform/xaudio2/impl/SinkFactory.h"

#include "platform/win32/DebugOutput.h"
#include "platform/xaudio2/impl/NullSink.h"
#include "platform/xaudio2/impl/OutputControl.h"
#include "platform/xaudio2/impl/SdlSink.h"
#include "platform/xaudio2/impl/WavFileSink.h"

namespace xaudio2impl
{

std::shared_ptr<AudioSink> CreateSink(const std::string& spec)
{
    static const std::string kWavPrefix = "wav:";
    if (spec == "sdl")
    {
        OutputControl::Get().SetKind("sdl");
        return std::make_shared<SdlSink>();
    }
    if (spec == "null")
    {
        OutputControl::Get().SetKind("null");
        return std::make_shared<NullSink>();
    }
    if (spec.rfind(kWavPrefix, 0) == 0 && spec.size() > kWavPrefix.size())
    {
        auto sink = std::make_shared<WavFileSink>(spec.substr(kWavPrefix.size()));
        if (!sink->IsOpen())
            return nullptr;
        OutputControl::Get().SetKind("wav");
        return sink;
    }
    OutputDebugStringA(("audio: unknown output \"" + spec + "\" (sdl, null or wav:<file>)\n").c_str());
    return nullptr;
}

} // namespace xaudio2impl
