#pragma once

// Receivers of the service's callbacks and call results. A callback (CCallback) hears every
// delivery of its number while it is registered; a call result (CCallResult) hears the one result of
// the asynchronous call it was set to, once. Both are run only inside SteamAPI_RunCallbacks, on the
// thread that calls it.

#include "platform/steam/SteamTypes.h"

class CCallbackBase
{
public:
    CCallbackBase() = default;
    virtual ~CCallbackBase() = default;
    CCallbackBase(const CCallbackBase&) = delete;
    CCallbackBase& operator=(const CCallbackBase&) = delete;

    // A callback's delivery.
    virtual void Run(void* pvParam) = 0;
    // A call result's delivery; bIOFailure when the call could not reach the service.
    virtual void Run(void* pvParam, bool bIOFailure, SteamAPICall_t hSteamAPICall) = 0;
    virtual int GetCallbackSizeBytes() const = 0;
    int GetICallback() const { return m_iCallback; }

protected:
    int m_iCallback = 0;
};

// Registration: a callback under its number; a call result under the call's handle (at most one
// receiver per handle; a later one replaces it). Unregistering something not registered does nothing.
void SteamAPI_RegisterCallback(CCallbackBase* pCallback, int iCallback);
void SteamAPI_UnregisterCallback(CCallbackBase* pCallback);
void SteamAPI_RegisterCallResult(CCallbackBase* pCallback, SteamAPICall_t hAPICall);
void SteamAPI_UnregisterCallResult(CCallbackBase* pCallback, SteamAPICall_t hAPICall);

// The result of one asynchronous call, handed to a member function of T.
template <class T, class P> class CCallResult final : private CCallbackBase
{
public:
    using func_t = void (T::*)(P*, bool);

    CCallResult() { m_iCallback = P::k_iCallback; }
    ~CCallResult() override { Cancel(); }

    // Waits for the call's result (k_uAPICallInvalid waits for nothing); a call still waited for is
    // forgotten first.
    void Set(SteamAPICall_t hAPICall, T* p, func_t func)
    {
        Cancel();
        m_hAPICall = hAPICall;
        m_pObj = p;
        m_Func = func;
        if (hAPICall != k_uAPICallInvalid)
            SteamAPI_RegisterCallResult(this, hAPICall);
    }
    bool IsActive() const { return m_hAPICall != k_uAPICallInvalid; }
    // Forgets the call: its result, when it comes, reaches nobody.
    void Cancel()
    {
        if (m_hAPICall == k_uAPICallInvalid)
            return;
        SteamAPI_UnregisterCallResult(this, m_hAPICall);
        m_hAPICall = k_uAPICallInvalid;
    }

private:
    void Run(void* pvParam) override { Run(pvParam, false, m_hAPICall); }
    void Run(void* pvParam, bool bIOFailure, SteamAPICall_t hSteamAPICall) override
    {
        if (hSteamAPICall != m_hAPICall)
            return;
        // Idle before the handler runs, so that the handler may set it to a new call.
        m_hAPICall = k_uAPICallInvalid;
        (m_pObj->*m_Func)(static_cast<P*>(pvParam), bIOFailure);
    }
    int GetCallbackSizeBytes() const override { return static_cast<int>(sizeof(P)); }

    SteamAPICall_t m_hAPICall = k_uAPICallInvalid;
    T* m_pObj = nullptr;
    func_t m_Func = nullptr;
};

// Every delivery of callback P, handed to a member function of T while the object lives.
template <class T, class P> class CCallback final : private CCallbackBase
{
public:
    using func_t = void (T::*)(P*);

    CCallback(T* pObj, func_t func) : m_pObj(pObj), m_Func(func)
    {
        m_iCallback = P::k_iCallback;
        SteamAPI_RegisterCallback(this, P::k_iCallback);
    }
    ~CCallback() override { SteamAPI_UnregisterCallback(this); }

private:
    void Run(void* pvParam) override { (m_pObj->*m_Func)(static_cast<P*>(pvParam)); }
    void Run(void* pvParam, bool, SteamAPICall_t) override { Run(pvParam); }
    int GetCallbackSizeBytes() const override { return static_cast<int>(sizeof(P)); }

    T* m_pObj;
    func_t m_Func;
};
