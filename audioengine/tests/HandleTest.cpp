/*
 * Follows a handle through its states, parameters, mixing and final release. Destroying a handle
 * only marks it: a mix drops it from the mix list, and a later dispatch frees it and takes it out
 * of the dispatch list. Dispatch is also where the finished callback is made. The tests read
 * handles after destroying them, which holds only as long as no dispatch has freed them.
 */
#include "audioengine/tests/AudTestSupport.h"

namespace
{

using audtest::EngineTest;

// Gives each test a stereo mixer with 64-frame buffers and a 100-frame sound, so a playing voice
// ends during its second mix (64 + 36 frames).
class HandleTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        const AudFormat format{44100, 16, 2};
        m_mixer = AudMixerCreate(&format, 64);
        m_sound = audtest::CountingSound(100, 2);
    }
    void TearDown() override
    {
        // The mixer goes before the sound its voices play, and the engine shuts down last, once
        // its objects have been released.
        AudMixerDestroy(m_mixer);
        AudSoundRelease(m_sound);
        EngineTest::TearDown();
    }
    AudHandle* NewHandle() { return AudHandleCreate(m_mixer, m_sound, nullptr, nullptr, nullptr); }
    void Mix()
    {
        // 64 stereo frames take 128 samples.
        std::int16_t out[128];
        AudMixerMix(m_mixer, out);
    }

    AudMixer* m_mixer = nullptr;
    AudSound* m_sound = nullptr;
};

enum class Event
{
    Play,
    Stop,
    Destroy,
    MixToTheEnd,
};

TEST_F(HandleTest, StatesAsATable)
{
    // The events in before bring a new handle into position; only the result of the last event is
    // checked.
    struct Case
    {
        std::vector<Event> before;
        Event event;
        int result; // 0: not checked
        int state;
    };
    // Playing and stopping can alternate freely, but a finished or destroyed handle refuses with
    // -1 and keeps its state. A stopped handle does not advance in a mix, so it stays stopped
    // instead of finishing.
    const Case cases[] = {
        {{}, Event::Play, 1, kAudStatePlaying},
        {{}, Event::Stop, 1, kAudStateStopped},
        {{Event::Play}, Event::Stop, 1, kAudStateStopped},
        {{Event::Stop}, Event::Play, 1, kAudStatePlaying},
        {{Event::Play}, Event::MixToTheEnd, 0, kAudStateFinished},
        {{Event::Stop}, Event::MixToTheEnd, 0, kAudStateStopped},
        {{Event::Play, Event::MixToTheEnd}, Event::Play, -1, kAudStateFinished},
        {{Event::Play, Event::MixToTheEnd}, Event::Stop, -1, kAudStateFinished},
        {{Event::Play}, Event::Destroy, 1, kAudStateDestroyed},
        {{Event::Destroy}, Event::Play, -1, kAudStateDestroyed},
    };
    for (const Case& c : cases)
    {
        AudHandle* handle = NewHandle();
        auto apply = [&](Event event)
        {
            switch (event)
            {
            case Event::Play:
                return AudHandlePlay(handle);
            case Event::Stop:
                return AudHandleStop(handle);
            case Event::Destroy:
                return AudHandleDestroy(handle);
            case Event::MixToTheEnd:
                // Four mixes ask for 256 frames, well past the sound's 100.
                for (int i = 0; i < 4; ++i)
                    Mix();
                return 0;
            }
            return 0;
        };
        for (Event event : c.before)
            apply(event);
        const int result = apply(c.event);
        if (c.result != 0)
        {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(handle->state.load(), c.state);
        // These comparisons rely on the order of the state constants: destroyed lies above
        // finished, and finished above stopped. A destroyed handle must therefore report finished
        // as well.
        EXPECT_EQ(AudHandleIsFinished(handle), c.state > kAudStateStopped ? 1 : 0);
        EXPECT_EQ(AudHandleIsDestroyed(handle), c.state > kAudStateFinished ? 1 : 0);
        EXPECT_EQ(AudHandleIsPlaying(handle), c.state == kAudStatePlaying ? 1 : 0);
        EXPECT_EQ(AudHandleIsStopped(handle), c.state == kAudStateStopped ? 1 : 0);
        // Rows that end destroyed have already given up their handle; the others do so here. No
        // dispatch runs in this test, so the state above could still be read.
        if (c.state != kAudStateDestroyed)
            AudHandleDestroy(handle);
    }
}

TEST_F(HandleTest, ParametersAndQueries)
{
    AudHandle* handle = NewHandle();
    float value = 0.0f;
    ASSERT_EQ(AudHandleGetParam(handle, kAudParamGain, &value), 1);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(AudHandleSetParam(handle, kAudParamPan, -0.5f), 1);
    EXPECT_EQ(AudHandleSetParam(handle, kAudParamPitch, 1.5f), 1);
    // Parameter numbers 4 and 0 lie outside the valid ones, so setting and getting them fails.
    EXPECT_EQ(AudHandleSetParam(handle, 4, 9.0f), -1);
    EXPECT_EQ(AudHandleGetParam(handle, 0, &value), -1);
    AudHandleGetParam(handle, kAudParamPan, &value);
    EXPECT_EQ(value, -0.5f);
    AudHandleGetParam(handle, kAudParamPitch, &value);
    EXPECT_EQ(value, 1.5f);
    std::int32_t integer = 0;
    EXPECT_EQ(AudHandleSetParamInt(handle, 1, 3), -1);
    EXPECT_EQ(AudHandleGetParamInt(handle, 1, &integer), -1);
    // The second argument chooses what is told: 1 the length, 0 the current position; 2 is
    // refused.
    EXPECT_EQ(AudHandleTell(handle, 1), 100);
    EXPECT_EQ(AudHandleSeek(handle, 40), 1);
    EXPECT_EQ(AudHandleTell(handle, 0), 40);
    EXPECT_EQ(AudHandleTell(handle, 2), -1);
    // Only 60 frames remain after the seek to 40, yet asking for 1000 still reports ready.
    EXPECT_EQ(AudHandleReady(handle, 1000), 1);
    AudFormat format{};
    AudHandleGetFormat(handle, &format);
    EXPECT_EQ(format.channels, 2);
    AudHandleDestroy(handle);
}

TEST_F(HandleTest, NeverPlayedHandleOfAnEmptySourceFinishesOnTheFirstMix)
{
    AudSound* empty = audtest::CountingSound(0);
    AudHandle* handle = AudHandleCreate(m_mixer, empty, nullptr, nullptr, nullptr);
    // The handle keeps the empty sound alive through its source, so the test's reference can go
    // before the mix.
    AudSoundRelease(empty);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->state.load(), kAudStateInitial);
    // A new handle is in the mix list before it is ever played, so the mix sees that its source
    // has nothing to give, marks it finished and unlinks it. The null link below shows the
    // removal.
    Mix();
    EXPECT_EQ(handle->state.load(), kAudStateFinished);
    EXPECT_EQ(handle->mixLink.next, nullptr);
    AudHandleDestroy(handle);
}

// Records the finished callbacks. It is passed as the callback's context, so it must live until
// the last dispatch that may call it.
struct Calls
{
    int count = 0;
    AudHandle* last = nullptr;
    static void Finished(AudHandle* handle, void* context)
    {
        auto* calls = static_cast<Calls*>(context);
        ++calls->count;
        calls->last = handle;
    }
};

TEST_F(HandleTest, DispatchCallsBackOnceAndFreesOnlyDestroyedHandlesOutOfTheMixList)
{
    Calls calls;
    AudHandle* finished = AudHandleCreate(m_mixer, m_sound, Calls::Finished, &calls, nullptr);
    AudHandle* destroyedUnmixed = NewHandle();
    AudHandlePlay(finished);
    // Three mixes ask for 192 frames, enough for the 100-frame sound to finish.
    for (int i = 0; i < 3; ++i)
        Mix();
    AudHandleDestroy(destroyedUnmixed);
    AudMixerDispatch(m_mixer);
    // The second dispatch shows that the callback is not repeated for a handle that stays
    // finished.
    AudMixerDispatch(m_mixer);
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(calls.last, finished);
    // Still in the mix list: it waits for a mix to drop it.
    EXPECT_NE(destroyedUnmixed->dispatchLink.next, nullptr);
    // This mix drops the destroyed handle from the mix list, which lets the next dispatch free it.
    Mix();
    AudMixerDispatch(m_mixer);
    int inDispatch = 0;
    for (AudLink* link = m_mixer->dispatchHead.next; link != &m_mixer->dispatchHead; link = link->next)
        ++inDispatch;
    // The one left is the finished handle: finishing alone does not free it, as its owner may
    // still use it.
    EXPECT_EQ(inDispatch, 1);
    AudHandleDestroy(finished);
    // No mix is needed this time, because the handle left the mix list when it finished.
    AudMixerDispatch(m_mixer);
    EXPECT_TRUE(AudListIsEmpty(&m_mixer->dispatchHead));
}

} // namespace
