/*
 * Pins the numeric error codes, their HRESULT form, the translation from errno and the last-error
 * slot, so that a changed constant or mapping shows up as a failed test.
 */
#include "platform/win32/WinErrors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace
{

TEST(ErrorCodes, KeepTheirWindowsValues)
{
    // These numbers are written to logs and compared by the package reader.
    EXPECT_EQ(1617u, ERROR_DEVICE_REMOVED);
    EXPECT_EQ(1392u, ERROR_FILE_CORRUPT);
    EXPECT_EQ(1393u, ERROR_DISK_CORRUPT);
    EXPECT_EQ(996u, ERROR_IO_INCOMPLETE);
    EXPECT_EQ(1627u, ERROR_FUNCTION_FAILED);
    EXPECT_EQ(88u, ERROR_NET_WRITE_FAULT);
    EXPECT_EQ(258u, WAIT_TIMEOUT);
}

TEST(ErrorCodes, HresultFromWin32MatchesWindows)
{
    // Success has to pass through as 0; adding the 0x80070000 prefix would turn it into a failure
    // code.
    EXPECT_EQ(S_OK, HRESULT_FROM_WIN32(ERROR_SUCCESS));
    EXPECT_EQ(static_cast<HRESULT>(0x80070008u), HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(E_INVALIDARG, HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
    // The low 16 bits hold the Win32 code: 1617 is 0x651, which gives 0x80070651.
    EXPECT_EQ(static_cast<HRESULT>(0x80070651u), HRESULT_FROM_WIN32(ERROR_DEVICE_REMOVED));
    EXPECT_TRUE(FAILED(E_FAIL));
    // S_FALSE is a success code although it is not S_OK, so results should be tested with
    // SUCCEEDED rather than compared with S_OK.
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

TEST(ErrorCodes, ErrnoMapsToTheFileErrorsTheReadersTest)
{
    // ENODEV and ENXIO both become ERROR_DEVICE_REMOVED, so the original errno cannot be recovered
    // from the result.
    const struct
    {
        int errnoValue;
        DWORD expected;
    } cases[] = {
        {0, ERROR_SUCCESS},
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},
        {ENOSPC, ERROR_DISK_FULL},
        {ENODEV, ERROR_DEVICE_REMOVED},
        {ENXIO, ERROR_DEVICE_REMOVED},
        {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
        {EXDEV, ERROR_INVALID_FUNCTION},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Win32ErrorFromErrno(c.errnoValue)) << "errno " << c.errnoValue;
}

TEST(ErrorCodes, LastErrorKeepsWhatWasSet)
{
    SetLastError(ERROR_FILE_CORRUPT);
    EXPECT_EQ(ERROR_FILE_CORRUPT, GetLastError());
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(ERROR_SUCCESS, GetLastError());
}

} // namespace
