// Results of the service arrive only inside SteamAPI_RunCallbacks, after the configured number of
// pumps, in the order of their requests; a cancelled call, or one the service never answers, gives
// nothing.

#include "LocalServiceFixture.h"

#include <string>
#include <vector>

namespace
{

class Receiver
{
public:
    void OnStats(UserStatsReceived_t* pResult, bool bIOFailure)
    {
        log.push_back(std::string("stats ") + (bIOFailure                          ? "io"
                                               : pResult->m_eResult == k_EResultOK ? "ok"
                                                                                   : "fail"));
    }
    void OnStored(UserStatsStored_t* pResult)
    {
        log.push_back(pResult->m_eResult == k_EResultOK ? "stored" : "not stored");
    }
    void OnOverlay(GameOverlayActivated_t* pActivated)
    {
        log.push_back(pActivated->m_bActive ? "overlay on" : "overlay off");
    }

    std::vector<std::string> log;
    CCallResult<Receiver, UserStatsReceived_t> statsCall;
};

class CallbackDeliveryTest : public LocalServiceTest
{
protected:
    Receiver receiver;
    CCallback<Receiver, UserStatsStored_t> stored{&receiver, &Receiver::OnStored};
    CCallback<Receiver, GameOverlayActivated_t> overlay{&receiver, &Receiver::OnOverlay};
};

TEST_F(CallbackDeliveryTest, ResultsArriveInTheirPumpInTheOrderOfTheirRequests)
{
    for (const int latency : {1, 3})
    {
        SCOPED_TRACE(latency);
        config.nLatency = latency;
        ASSERT_TRUE(Start());
        receiver.log.clear();
        const CSteamID self = SteamUser()->GetSteamID();
        receiver.statsCall.Set(SteamUserStats()->RequestUserStats(self), &receiver, &Receiver::OnStats);
        ASSERT_TRUE(SteamUserStats()->StoreStats());
        EXPECT_TRUE(receiver.log.empty()) << "nothing is delivered by the call itself";
        Pump(latency - 1);
        EXPECT_TRUE(receiver.log.empty());
        Pump();
        EXPECT_EQ((std::vector<std::string>{"stats ok", "stored"}), receiver.log);
        EXPECT_FALSE(receiver.statsCall.IsActive());
        Pump(5);
        EXPECT_EQ(2u, receiver.log.size()) << "each result once";
    }
}

// Each way a call can fail, on the call result of RequestUserStats.
TEST_F(CallbackDeliveryTest, InjectedFailuresOfAnAsynchronousCall)
{
    struct Case
    {
        EOnlineFailure failure;
        bool bHandle;
        std::vector<std::string> delivered;
    };
    const Case cases[] = {
        {EOnlineFailure::None, true, {"stats ok"}},        {EOnlineFailure::IOFailure, true, {"stats io"}},
        {EOnlineFailure::BadResult, true, {"stats fail"}}, {EOnlineFailure::NoCall, false, {}},
        {EOnlineFailure::NeverDelivered, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.failure));
        config.failures = {{"userstats", c.failure}};
        ASSERT_TRUE(Start());
        receiver.log.clear();
        const SteamAPICall_t call = SteamUserStats()->RequestUserStats(SteamUser()->GetSteamID());
        EXPECT_EQ(c.bHandle, call != k_uAPICallInvalid);
        receiver.statsCall.Set(call, &receiver, &Receiver::OnStats);
        Pump(10);
        EXPECT_EQ(c.delivered, receiver.log);
        receiver.statsCall.Cancel();
    }
}

TEST_F(CallbackDeliveryTest, ACancelledCallGivesNothingAndAStoppedServiceDropsWhatWaits)
{
    ASSERT_TRUE(Start());
    receiver.statsCall.Set(SteamUserStats()->RequestUserStats(SteamUser()->GetSteamID()), &receiver,
                           &Receiver::OnStats);
    receiver.statsCall.Cancel();
    Pump(3);
    EXPECT_TRUE(receiver.log.empty());

    ASSERT_TRUE(SteamUserStats()->StoreStats());
    EXPECT_EQ(1, GetQueuedOnlineResults());
    ASSERT_TRUE(Start());
    EXPECT_EQ(0, GetQueuedOnlineResults());
    Pump(3);
    EXPECT_TRUE(receiver.log.empty());
}

// A receiver made before the service starts (as the game's client is) hears it once it runs; the
// overlay opened by a page closes again on its own.
TEST_F(CallbackDeliveryTest, AReceiverMadeBeforeTheServiceHearsItAndTheOverlayClosesAgain)
{
    Pump();
    ASSERT_TRUE(Start());
    SteamFriends()->ActivateGameOverlay("Achievements");
    Pump();
    EXPECT_EQ((std::vector<std::string>{"overlay on"}), receiver.log);
    Pump();
    EXPECT_EQ((std::vector<std::string>{"overlay on", "overlay off"}), receiver.log);
    ASSERT_TRUE(SetRunningOverlayActive(true));
    Pump();
    EXPECT_EQ("overlay on", receiver.log.back());
}

} // namespace
