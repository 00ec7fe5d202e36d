#pragma once

#include <stdexcept>
#include <string>

namespace testkit
{

// Thrown in place of the runtime's abort while an AssertCatcher is alive.
struct AssertionFired : std::runtime_error
{
    AssertionFired(std::string expr, std::string srcFile, int srcLine);
    std::string expression;
    std::string file;
    int line;
};

// Turns failed runtime checks into AssertionFired exceptions for the lifetime of the object,
// so a test can show that a precondition is checked without the process ending.
class AssertCatcher
{
public:
    AssertCatcher();
    ~AssertCatcher();
    AssertCatcher(const AssertCatcher&) = delete;
    AssertCatcher& operator=(const AssertCatcher&) = delete;
};

} // namespace testkit

// Expects `statement` to fail the runtime check whose expression text is `exprText`.
#define EXPECT_RUNTIME_ASSERT(statement, exprText)                                                           \
    do                                                                                                       \
    {                                                                                                        \
        ::testkit::AssertCatcher catcher_;                                                                   \
        try                                                                                                  \
        {                                                                                                    \
            statement;                                                                                       \
            ADD_FAILURE() << "expected the check \"" << (exprText) << "\" to fire";                          \
        }                                                                                                    \
        catch (const ::testkit::AssertionFired& fired_)                                                      \
        {                                                                                                    \
            EXPECT_EQ(std::string(exprText), fired_.expression);                                             \
        }                                                                                                    \
    } while (0)
