/*
 * Checks that DrawInEveryPass runs a draw function once inside each pass of an effect, and not at
 * all when Begin fails. The draw function writes to the effect's own journal, so one list shows
 * the order of effect calls and draws together.
 */
#include "coreengine/Graphics/EffectPasses.h"

#include "testkit/graphics/RecordingEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using testkit::RecordingEffect;

// An effect whose Begin fails, as one does while another Begin is still open on it.
class RefusingEffect : public RecordingEffect
{
public:
    RefusingEffect() : RecordingEffect({}, 2) {}
    int Begin(UINT*, DWORD) override
    {
        // Returning 0 reports the failure; the pass count is left unwritten, so a caller must not
        // use it.
        journal.push_back("Begin refused");
        return 0;
    }
};

TEST(DrawInEveryPass, DrawsOnceInsideEachPassThenEndsTheEffect)
{
    RecordingEffect effect({}, 3);
    EXPECT_TRUE(DrawInEveryPass(effect, 0x5u, [&] { effect.journal.push_back("Draw"); }));
    const std::vector<std::string> expected = {"Begin",       "BeginPass 0", "Draw",    "EndPass",
                                               "BeginPass 1", "Draw",        "EndPass", "BeginPass 2",
                                               "Draw",        "EndPass",     "End"};
    EXPECT_EQ(expected, effect.journal);
    EXPECT_EQ(std::vector<DWORD>{0x5u}, effect.beginFlags);
}

TEST(DrawInEveryPass, AnEffectThatDoesNotBeginIsNeitherDrawnNorEnded)
{
    RefusingEffect effect;
    EXPECT_FALSE(DrawInEveryPass(effect, 0, [&] { effect.journal.push_back("Draw"); }));
    EXPECT_EQ(std::vector<std::string>{"Begin refused"}, effect.journal);
}

} // namespace
