// The downloaded shared clip's libFuzzer target. The entry point itself is compiled only into the
// fuzzer (RE_FUZZ_ENTRY), because the test program links the body to replay the seed corpus.

#include "powder/fuzz/SharedClipFuzz.h"

#include "coreengine/FileIO/ZipCompress.h"
#include "coreengine/Templates/MemoryStream.h"
#include "powder/App/UserInfo.h"
#include "powder/fuzz/ClipFileFuzz.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "shared clip download broke a rule: %s\n", rule);
        std::abort();
    }
}

} // namespace

int SharedClipFuzzOne(const std::uint8_t* data, std::size_t size)
{
    CMemoryStream compressed;
    if (size > 0 && compressed.SetSize(size))
        std::memcpy(compressed.GetData(), data, size);
    CMemoryStream target;
    Require(target.SetSize(CUserInformation::kMaxSharedClipSize) != 0, "the target takes the largest clip");
    const int bInflated = ZipUncompress(target, compressed);
    Require(target.GetSize() <= CUserInformation::kMaxSharedClipSize,
            "the inflation stays within the target");
    if (bInflated)
        ClipFileFuzzOne(target.GetData(), target.GetSize());
    return 0;
}

#if defined(RE_FUZZ_ENTRY)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return SharedClipFuzzOne(data, size);
}
#endif
