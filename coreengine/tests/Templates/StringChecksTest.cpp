#include "coreengine/Templates/String.h"

#include "testkit/AssertCatcher.h"

#include <gtest/gtest.h>

// Every precondition check reports through the runtime's assertion routine and leaves the string as
// it was.
TEST(StringChecks, BadRangesAreReportedAndChangeNothing)
{
    String s("abc");
    char* before = s.m_pStr;
    EXPECT_RUNTIME_ASSERT(s.Left(4), "nCount <= Length()");
    EXPECT_RUNTIME_ASSERT(s.Left(-1), "nCount <= Length()");
    EXPECT_RUNTIME_ASSERT(s.Right(4), "nCount <= Length()");
    EXPECT_RUNTIME_ASSERT(s.Mid(2, 2), "nStart + nCount <= Length()");
    EXPECT_RUNTIME_ASSERT(s.Mid(0x7fffffff, 0x7fffffff), "nStart + nCount <= Length()");
    EXPECT_RUNTIME_ASSERT(s.Delete(1, 3), "(nStart + nCount) <= Length()");
    EXPECT_RUNTIME_ASSERT(s.Delete(-1, 1), "(nStart + nCount) <= Length()");
    EXPECT_RUNTIME_ASSERT(s.Find('a', 4), "nStart <= Length()");
    EXPECT_RUNTIME_ASSERT(s.Find("a", 4), "nStart <= Length()");
    EXPECT_RUNTIME_ASSERT(s.FindNoCase("a", 4), "nStart <= Length()");
    EXPECT_RUNTIME_ASSERT(s.FindOneOf("a", -1), "nStart <= Length()");
    EXPECT_RUNTIME_ASSERT(s + static_cast<const char*>(nullptr), "str");
    EXPECT_RUNTIME_ASSERT(s.EqualsNoCase(static_cast<const char*>(nullptr)), "str");
    EXPECT_EQ(before, s.m_pStr);
    EXPECT_STREQ("abc", s.m_pStr);
}

// A destroyed String holds a null text (StringBuffer.DestructorLeavesANullText); every operation
// that reads the text reports it. Calling into a destroyed object is itself undefined, so the state is
// set up on a live string instead.
TEST(StringChecks, NullTextLeftByTheDestructorIsReported)
{
    String dead; // the shared empty text: nothing to free
    dead.m_pStr = nullptr;
    EXPECT_RUNTIME_ASSERT(String copy(dead), "str.m_pStr");
    EXPECT_RUNTIME_ASSERT(dead.Left(0), "m_pStr");
    EXPECT_RUNTIME_ASSERT(dead.Right(0), "m_pStr");
    EXPECT_RUNTIME_ASSERT(dead.Mid(0, 0), "m_pStr");
    EXPECT_RUNTIME_ASSERT(dead + String("x"), "m_pStr");
    EXPECT_RUNTIME_ASSERT(dead + "x", "m_pStr");
    EXPECT_RUNTIME_ASSERT(dead += String("x"), "m_pStr");
    EXPECT_RUNTIME_ASSERT(dead.EqualsNoCase(String("x")), "m_pStr");
    EXPECT_RUNTIME_ASSERT(dead.EqualsNoCase("x"), "m_pStr");
    EXPECT_RUNTIME_ASSERT(dead.MakeLower(), "m_pStr");
    EXPECT_EQ(nullptr, dead.m_pStr);
}

TEST(StringChecks, ReportsNameTheContainerSource)
{
    testkit::AssertCatcher catcher;
    try
    {
        String("ab").Left(3);
        ADD_FAILURE() << "no report";
    }
    catch (const testkit::AssertionFired& fired)
    {
        EXPECT_EQ("coreengine/Templates", fired.file);
        EXPECT_GT(fired.line, 0);
    }
}
