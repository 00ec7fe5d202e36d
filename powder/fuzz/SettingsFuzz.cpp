// The options file reader's libFuzzer target. The entry point itself is compiled only into the fuzzer
// (RE_FUZZ_ENTRY); the test program replays the corpus through the same body.

#include "powder/fuzz/SettingsFuzz.h"

#include "powder/App/GameSettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

// Unlike assert, this check stays active when NDEBUG is defined, so a release build of the fuzzer
// still stops on a broken rule.
void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "options file reader broke a rule: %s\n", rule);
        std::abort();
    }
}

} // namespace

int SettingsFuzzOne(const std::uint8_t* data, std::size_t size)
{
    CGameSettings settings;
    const CGameSettings before = settings;
    if (!settings.Parse(data, size))
    {
        // LastLBID is compared on its own as well, so a change to it breaks the rule whether or
        // not Equals looks at that field.
        Require(settings.Equals(before) && settings.LastLBID == before.LastLBID,
                "a refused file changes nothing");
        return 0;
    }
    settings.Clamp(1920, 1080);
    // The upper bounds repeat the 1920 by 1080 passed to Clamp, so the two must be changed
    // together.
    Require(settings.ResX >= 640 && settings.ResX <= 1920 && settings.ResY >= 400 && settings.ResY <= 1080,
            "size within the desktop");
    Require(settings.SFXVolume <= 10 && settings.MusicVolume <= 10, "volumes in tenths");
    Require(settings.Detail <= 2, "a known detail level");
    Require(settings.FullScreen <= 1 && settings.VSYNC <= 1 && settings.ColorBlind <= 1 &&
                settings.Vibration <= 1,
            "flags");
    // Infinity would pass the comparison with zero, so finiteness is tested as well.
    Require(std::isfinite(settings.MouseSpeed) && settings.MouseSpeed > 0.0f, "a usable mouse speed");
    Require(settings.LastLBID >= -1, "no board or a board");
    return 0;
}

#ifdef RE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return SettingsFuzzOne(data, size);
}
#endif
