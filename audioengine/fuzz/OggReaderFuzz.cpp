// The Ogg Vorbis reader's libFuzzer target; seeds: re-audioseeds writes them (tools/audiofiles).
#include "audioengine/fuzz/SoundFromBytes.h"

#ifdef RE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return OggFuzzOne(data, size);
}
#endif
