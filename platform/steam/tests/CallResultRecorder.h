#pragma once

#include "platform/steam/SteamCallbackObjects.h"

#include <optional>

// Hears the one result of a call: its value, its I/O failure flag and how often it came.
template <class P> class CCallResultRecorder
{
public:
    void Set(SteamAPICall_t hAPICall) { m_Call.Set(hAPICall, this, &CCallResultRecorder::OnResult); }

    std::optional<P> value;
    bool bIOFailure = false;
    int count = 0;

private:
    void OnResult(P* pResult, bool bIOFailureFlag)
    {
        value = *pResult;
        bIOFailure = bIOFailureFlag;
        ++count;
    }

    CCallResult<CCallResultRecorder, P> m_Call;
};
