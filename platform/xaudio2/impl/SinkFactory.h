#pragma once

#include "platform/xaudio2/impl/AudioSink.h"

#include <memory>
#include <string>

namespace xaudio2impl
{

// The output the name selects ("sdl", "null", "wav:<file>"); null for an unknown name or a WAV file that
// cannot be written.
std::shared_ptr<AudioSink> CreateSink(const std::string& outputName);

} // namespace xaudio2impl
