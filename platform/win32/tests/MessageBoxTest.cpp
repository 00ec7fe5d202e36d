#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageBoxScript.h"

#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{

TEST(MessageBox, ScriptRecordsBoxesAndGivesQueuedAnswers)
{
    MessageBoxScript script;
    script.Answer(IDCANCEL);
    EXPECT_EQ(IDCANCEL, MessageBoxW(nullptr, L"first", L"Caption", MB_OKCANCEL | MB_ICONWARNING));
    EXPECT_EQ(IDOK, MessageBoxA(nullptr, "caf\xC3\xA9", nullptr, MB_OK)) << "IDOK once the script is used up";
    const auto shown = script.Shown();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(L"first", shown[0].text);
    EXPECT_EQ(L"Caption", shown[0].caption);
    EXPECT_EQ(MB_OKCANCEL | MB_ICONWARNING, shown[0].type);
    EXPECT_EQ(L"caf\u00e9", shown[1].text);
}

// Sets or clears an environment variable for the lifetime of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(MessageBox, WithoutADisplayTheBoxGoesToTheLogAndAnswersOk)
{
    testkit::TempDir dir;
    testkit::ScopedWorkingDir inDir(dir.Path());
    dir.WriteFile("debug.txt", "earlier line\n");
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    EXPECT_EQ(IDOK, MessageBoxW(nullptr, L"Disk \u00e9 missing", L"Rozar Ezadeviz", MB_ICONSTOP));
    EXPECT_EQ("earlier line\n[Rozar Ezadeviz] Disk \xC3\xA9 missing\n",
              testkit::ReadWholeFile(dir.Path() / "debug.txt"));
}

// The test program's main answers every box: with a display at hand, a box that no script answers still
// never reaches it (on a desktop it would wait for a click that never comes).
TEST(MessageBox, ABoxRaisedUnderTestNeverReachesTheDisplay)
{
    testkit::TempDir dir;
    testkit::ScopedWorkingDir inDir(dir.Path());
    ScopedEnv display("DISPLAY", ":0");
    ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    const unsigned shownBefore = MessageBoxesShownOnDisplay();
    EXPECT_EQ(IDOK, MessageBoxW(nullptr, L"Continue?", L"Rozar Ezadeviz", MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(shownBefore, MessageBoxesShownOnDisplay());
    EXPECT_EQ("[Rozar Ezadeviz] Continue?\n", testkit::ReadWholeFile(dir.Path() / "debug.txt"));
}

} // namespace
