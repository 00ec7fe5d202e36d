#include "coreengine/Diagnostics/DebugLog.h"

#include "coreengine/Diagnostics/DebugLogFile.h"
#include "platform/win32/DebugOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr std::size_t kTaggedBufferSize = 16384;
constexpr std::size_t kPlainBufferSize = 300;

// The number of bytes a bounded format left in a buffer of `size` bytes.
std::size_t WrittenLength(int formatted, std::size_t size)
{
    if (formatted < 0)
        return 0;
    return std::min(static_cast<std::size_t>(formatted), size - 1);
}

// Sends finished text to the debugger channel and "debug.txt" as it is: no '%' in it is read again.
int EmitLine(const char* text, std::size_t length)
{
    OutputDebugStringA(text);
    int flushResult = 0;
    if (!AppendToDebugFile(text, length, &flushResult))
        return 0;
    return flushResult;
}
} // namespace

int DebugLogAtV(const char* function, const char* file, int line, const char* fmt, va_list args)
{
    char message[kTaggedBufferSize];
    if (std::vsnprintf(message, sizeof(message), fmt ? fmt : "", args) < 0)
        message[0] = '\0';
    char tagged[kTaggedBufferSize];
    const int formatted = std::snprintf(tagged, sizeof(tagged), "%s(%d): %s: %s\n", file ? file : "", line,
                                        function ? function : "", message);
    const std::size_t length = WrittenLength(formatted, sizeof(tagged));
    // A cut line still ends its line, so the next one is not glued to it.
    if (length > 0)
        tagged[length - 1] = '\n';
    return EmitLine(tagged, length);
}

int DebugLogAt(const char* function, const char* file, int line, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int result = DebugLogAtV(function, file, line, fmt, args);
    va_end(args);
    return result;
}

int DebugLog(const char* fmt, ...)
{
    char message[kPlainBufferSize];
    va_list args;
    va_start(args, fmt);
    const int formatted = std::vsnprintf(message, sizeof(message), fmt ? fmt : "", args);
    va_end(args);
    const std::size_t length = WrittenLength(formatted, sizeof(message));
    message[length] = '\0';
    AppendToSecondLogFile(message, length);
    EmitLine(message, length);
    return static_cast<int>(length);
}

int WriteDebugText(const char* text)
{
    if (!text)
        return 1;
    int flushResult = 0;
    return AppendToDebugFile(text, std::strlen(text), &flushResult) ? 1 : 0;
}
