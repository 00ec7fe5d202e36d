#pragma once

// The numbers the online layer reports with; callers compare against them.
inline constexpr int kOnlineDone = 0;
// Bad arguments, busy, or the item was not found.
inline constexpr int kOnlineBadRequest = 1;
// Nothing to return (no data, bad pointers).
inline constexpr int kOnlineNothingToReturn = 12;
// A shared-file transfer failed.
inline constexpr int kOnlineTransferFailed = 88;
// The request started; its result comes later.
inline constexpr int kOnlinePending = 997;
inline constexpr int kOnlineNotLoggedOn = 1229;
// The operation failed or is not available.
inline constexpr int kOnlineFailed = 1627;
