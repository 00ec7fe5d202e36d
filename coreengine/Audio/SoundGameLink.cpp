/*
 * Keeps one atomic pointer to the installed link and falls back to a constant default object while
 * it is null, so callers use the result without a test.
 */
#include "coreengine/Audio/SoundGameLink.h"

#include <atomic>

namespace
{

class CDefaultSoundGameLink final : public ISoundGameLink
{
public:
    float GetRunningTime() const override { return 0.0f; }
    int IsWindowActive() const override { return 1; }
    float GetMusicTempo() const override { return kDefaultMusicTempo; }
    // 110 beats per minute times 0.016666668 is about 1.83 beats per second.
    float GetMusicBeatsPerSecond() const override { return kDefaultMusicTempo * kBeatsPerSecondPerTempo; }
    float GetMusicBeatOffset() const override { return 0.0f; }
};

const CDefaultSoundGameLink gDefaultLink;
std::atomic<ISoundGameLink*> gSoundGameLink{nullptr};

} // namespace

ISoundGameLink* SetSoundGameLink(ISoundGameLink* pLink)
{
    // The exchange hands back the old link in the same step, so an installer can put it back
    // later. Its release side pairs with the acquire in GetSoundGameLink, which therefore sees a
    // fully built link.
    return gSoundGameLink.exchange(pLink, std::memory_order_acq_rel);
}

const ISoundGameLink& GetSoundGameLink()
{
    // Read once into a local, so the null test and the returned reference concern the same link.
    const ISoundGameLink* link = gSoundGameLink.load(std::memory_order_acquire);
    return link ? *link : gDefaultLink;
}
