#include "platform/steam/CallbackDispatch.h"

#include <algorithm>

void CCallbackDispatch::RegisterCallback(CCallbackBase* pCallback, int iCallback)
{
    if (pCallback && !IsRegistered(pCallback))
        m_Callbacks.push_back(TRegistration{pCallback, iCallback});
}

void CCallbackDispatch::UnregisterCallback(CCallbackBase* pCallback)
{
    std::erase_if(m_Callbacks,
                  [pCallback](const TRegistration& entry) { return entry.pCallback == pCallback; });
}

void CCallbackDispatch::RegisterCallResult(CCallbackBase* pCallback, SteamAPICall_t hAPICall)
{
    if (pCallback && hAPICall != k_uAPICallInvalid)
        m_CallResults[hAPICall] = pCallback;
}

void CCallbackDispatch::UnregisterCallResult(CCallbackBase* pCallback, SteamAPICall_t hAPICall)
{
    const auto found = m_CallResults.find(hAPICall);
    if (found != m_CallResults.end() && found->second == pCallback)
        m_CallResults.erase(found);
}

void CCallbackDispatch::Queue(SteamAPICall_t hAPICall, int iCallback, std::shared_ptr<void> payload,
                              bool bIOFailure, int nLatency)
{
    m_Queue.push_back(TQueued{hAPICall, iCallback, std::move(payload), bIOFailure, std::max(nLatency, 1)});
}

void CCallbackDispatch::Pump()
{
    std::vector<TQueued> due;
    std::vector<TQueued> waiting;
    for (TQueued& result : m_Queue)
    {
        if (--result.nPumpsLeft <= 0)
            due.push_back(std::move(result));
        else
            waiting.push_back(std::move(result));
    }
    m_Queue = std::move(waiting);
    for (const TQueued& result : due)
        Deliver(result);
}

void CCallbackDispatch::Deliver(const TQueued& result)
{
    if (result.hAPICall != k_uAPICallInvalid)
    {
        const auto found = m_CallResults.find(result.hAPICall);
        if (found == m_CallResults.end())
            return;
        CCallbackBase* receiver = found->second;
        m_CallResults.erase(found);
        receiver->Run(result.payload.get(), result.bIOFailure, result.hAPICall);
        return;
    }
    // A receiver may unregister another while it runs: each is looked up again before its turn.
    std::vector<CCallbackBase*> receivers;
    for (const TRegistration& entry : m_Callbacks)
    {
        if (entry.iCallback == result.iCallback)
            receivers.push_back(entry.pCallback);
    }
    for (CCallbackBase* receiver : receivers)
    {
        if (IsRegistered(receiver))
            receiver->Run(result.payload.get());
    }
}

bool CCallbackDispatch::IsRegistered(const CCallbackBase* pCallback) const
{
    return std::any_of(m_Callbacks.begin(), m_Callbacks.end(),
                       [pCallback](const TRegistration& entry) { return entry.pCallback == pCallback; });
}

CCallbackDispatch& GetCallbackDispatch()
{
    static CCallbackDispatch dispatch;
    return dispatch;
}

void SteamAPI_RegisterCallback(CCallbackBase* pCallback, int iCallback)
{
    GetCallbackDispatch().RegisterCallback(pCallback, iCallback);
}

void SteamAPI_UnregisterCallback(CCallbackBase* pCallback)
{
    GetCallbackDispatch().UnregisterCallback(pCallback);
}

void SteamAPI_RegisterCallResult(CCallbackBase* pCallback, SteamAPICall_t hAPICall)
{
    GetCallbackDispatch().RegisterCallResult(pCallback, hAPICall);
}

void SteamAPI_UnregisterCallResult(CCallbackBase* pCallback, SteamAPICall_t hAPICall)
{
    GetCallbackDispatch().UnregisterCallResult(pCallback, hAPICall);
}
