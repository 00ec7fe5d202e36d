#pragma once

#include "platform/xaudio2/impl/AudioSink.h"

#include <memory>
#include <string>

namespace xaudio2impl
{

// The output a spec names ("sdl", "null", "wav:<file>"); null for an unknown spec or a WAV file that
// cannot be written.
std::shared_ptr<AudioSink> CreateSink(const std::string& spec);

} // namespace xaudio2impl
