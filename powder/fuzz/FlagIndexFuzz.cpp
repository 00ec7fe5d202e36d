// The flag index reader's libFuzzer target. The entry point itself is compiled only into the fuzzer
// (RE_FUZZ_ENTRY); the test program replays the corpus through the same body.

#include "powder/fuzz/FlagIndexFuzz.h"

#include "powder/GUI/CountryFlagIndex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "flag index reader broke a rule: %s\n", rule);
        std::abort();
    }
}

} // namespace

int FlagIndexFuzzOne(const std::uint8_t* data, std::size_t size)
{
    const std::vector<_scountry_ID> before = {MakeCountryID('z', 'z')};
    std::vector<_scountry_ID> codes = before;
    std::string why;
    if (!ReadCountryFlagIndex(data, size, codes, &why))
    {
        Require(codes == before, "a refused index stores nothing");
        Require(!why.empty(), "a refusal says why");
        return 0;
    }
    Require(codes.size() <= static_cast<std::size_t>(kFlagAtlasCells), "no more cells than the atlas");
    Require(4 + 2 * codes.size() <= size, "no more codes than bytes");
    const std::vector<std::uint8_t> written = WriteCountryFlagIndex(codes);
    Require(std::memcmp(written.data(), data, written.size()) == 0, "the codes write back as they were read");
    return 0;
}

#ifdef RE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FlagIndexFuzzOne(data, size);
}
#endif
