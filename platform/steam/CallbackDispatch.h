#pragma once

#include "platform/steam/SteamCallbackObjects.h"

#include <memory>
#include <unordered_map>
#include <vector>

// The receivers registered for callbacks and call results, and the results waiting for their pump.
// The receivers outlive the service (a receiver may be made before the service starts); the queue
// belongs to the running service and is emptied when it stops. Main thread only.
class CCallbackDispatch
{
public:
    void RegisterCallback(CCallbackBase* pCallback, int iCallback);
    void UnregisterCallback(CCallbackBase* pCallback);
    void RegisterCallResult(CCallbackBase* pCallback, SteamAPICall_t hAPICall);
    void UnregisterCallResult(CCallbackBase* pCallback, SteamAPICall_t hAPICall);

    // A new handle for an asynchronous call (never k_uAPICallInvalid).
    SteamAPICall_t NewCall() { return ++m_LastCall; }
    // Queues a callback for every receiver of its number, or the result of one call, to be delivered
    // in the nLatency-th pump from now (at least the next).
    template <class P> void QueueCallback(const P& value, int nLatency)
    {
        Queue(k_uAPICallInvalid, P::k_iCallback, std::make_shared<P>(value), false, nLatency);
    }
    template <class P>
    void QueueCallResult(SteamAPICall_t hAPICall, const P& value, bool bIOFailure, int nLatency)
    {
        Queue(hAPICall, P::k_iCallback, std::make_shared<P>(value), bIOFailure, nLatency);
    }
    // One pump: counts every waiting result down and delivers those that are due, oldest first.
    // Results queued while delivering wait for later pumps.
    void Pump();
    void DropQueued() { m_Queue.clear(); }
    int GetQueuedCount() const { return static_cast<int>(m_Queue.size()); }

private:
    struct TQueued
    {
        SteamAPICall_t hAPICall;
        int iCallback;
        std::shared_ptr<void> payload;
        bool bIOFailure;
        int nPumpsLeft;
    };
    void Queue(SteamAPICall_t hAPICall, int iCallback, std::shared_ptr<void> payload, bool bIOFailure,
               int nLatency);
    void Deliver(const TQueued& result);
    bool IsRegistered(const CCallbackBase* pCallback) const;

    struct TRegistration
    {
        CCallbackBase* pCallback;
        int iCallback;
    };
    std::vector<TRegistration> m_Callbacks;
    std::unordered_map<SteamAPICall_t, CCallbackBase*> m_CallResults;
    std::vector<TQueued> m_Queue;
    SteamAPICall_t m_LastCall = k_uAPICallInvalid;
};

CCallbackDispatch& GetCallbackDispatch();
