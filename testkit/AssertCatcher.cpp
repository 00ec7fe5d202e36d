/*
 * Swaps the runtime's assert handler for one that throws, and puts the earlier handler back on
 * destruction. That handler sits in a single file-wide slot, so the lifetimes of two catchers must
 * not overlap.
 */
#include "testkit/AssertCatcher.h"

#include "platform/win32/AssertReport.h"

namespace testkit
{

AssertionFired::AssertionFired(std::string expr, std::string srcFile, int srcLine)
    : std::runtime_error("runtime check failed: " + expr), expression(std::move(expr)),
      file(std::move(srcFile)), line(srcLine)
{
}

namespace
{
[[noreturn]] void ThrowAssertion(const char* expression, const char* file, int line)
{
    // A null text becomes an empty one, because a std::string must not be built from a null
    // pointer.
    throw AssertionFired(expression ? expression : "", file ? file : "", line);
}
RuntimeAssertHandler gPreviousHandler = nullptr;
} // namespace

AssertCatcher::AssertCatcher()
{
    gPreviousHandler = SetRuntimeAssertHandler(&ThrowAssertion);
}

AssertCatcher::~AssertCatcher()
{
    SetRuntimeAssertHandler(gPreviousHandler);
}

} // namespace testkit
