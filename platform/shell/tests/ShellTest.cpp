/*
 * Checks which folder is chosen for given environment variables, and how directory creation
 * reports its errors. Each test sets HOME or the XDG variables through an object that puts the old
 * values back at its end, and works in temporary folders, so the user's real folders are not
 * touched.
 */
#include "platform/shell/Shell.h"
#include "platform/win32/WinErrors.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace
{

// Sets or clears an environment variable for the lifetime of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name)
    {
        // The old value is copied before the change, since setenv may invalidate the pointer
        // getenv returned. An unset variable leaves m_Saved without a value, which differs from
        // one set to an empty string.
        if (const char* old = std::getenv(name))
            m_Saved = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Restores the old value, or removes the variable if it was not set before.
    ~ScopedEnv()
    {
        if (m_Saved)
            setenv(m_Name.c_str(), m_Saved->c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }
    // Not copyable, as a second object would restore the variable a second time.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_Name;
    std::optional<std::string> m_Saved;
};

// Also usable for failing calls: the expected code is checked and the path is returned either way.
std::string FolderOf(int folder, HRESULT expected = S_OK)
{
    // Starts as "x", so an empty result proves that the function cleared the buffer.
    char path[MAX_PATH] = {'x'};
    EXPECT_EQ(expected, SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path));
    return path;
}

struct TXdgCase
{
    const char* value; // null: unset
    bool expectHomeFallback;
};

class AppDataFolderTest : public ::testing::TestWithParam<TXdgCase>
{
};

TEST_P(AppDataFolderTest, TakesAnAbsoluteXdgDataHomeElseTheHomeDefault)
{
    testkit::TempDir home;
    testkit::TempDir data;
    ScopedEnv homeEnv("HOME", home.Path().c_str());
    // The text "<absolute>" is a placeholder for the temporary folder, whose path is not known
    // when the cases are listed. Other values are used as written.
    const std::string value = GetParam().value && std::string(GetParam().value) == "<absolute>"
                                  ? data.Path().string()
                                  : (GetParam().value ? GetParam().value : "");
    // Null is passed on so that the variable is really unset and not merely empty.
    ScopedEnv dataEnv("XDG_DATA_HOME", GetParam().value ? value.c_str() : nullptr);

    const std::string expected =
        GetParam().expectHomeFallback ? (home.Path() / ".local/share").string() : data.Path().string();
    EXPECT_EQ(expected, FolderOf(CSIDL_APPDATA | CSIDL_FLAG_CREATE));
    // The default lies two levels below the temporary home, so this shows that missing parents are
    // created too.
    EXPECT_TRUE(std::filesystem::is_directory(expected));
}

INSTANTIATE_TEST_SUITE_P(XdgDataHome, AppDataFolderTest,
                         ::testing::Values(TXdgCase{"<absolute>", false}, TXdgCase{nullptr, true},
                                           TXdgCase{"", true}, TXdgCase{"relative/data", true}));

TEST(ShellFolders, CacheFolderFollowsXdgCacheHome)
{
    testkit::TempDir cache;
    // The added slash must be gone from the result.
    ScopedEnv cacheEnv("XDG_CACHE_HOME", (cache.Path().string() + "/").c_str());
    EXPECT_EQ(cache.Path().string(), FolderOf(CSIDL_INTERNET_CACHE));
}

TEST(ShellFolders, WithoutAHomeOrForAnUnknownFolderNothingIsReturned)
{
    ScopedEnv homeEnv("HOME", nullptr);
    // Both must be unset: either one alone could still provide a folder.
    ScopedEnv dataEnv("XDG_DATA_HOME", nullptr);
    EXPECT_EQ("", FolderOf(CSIDL_APPDATA, E_FAIL));
    EXPECT_EQ("", FolderOf(0x0005, E_INVALIDARG));
}

TEST(ShellFolders, CreateDirectoryReportsAnExistingFolderAndAMissingParent)
{
    testkit::TempDir root;
    const std::string made = (root.Path() / "made").string();
    EXPECT_TRUE(CreateDirectoryA(made.c_str(), nullptr));
    // The same call a second time must fail, because the folder now exists.
    EXPECT_FALSE(CreateDirectoryA(made.c_str(), nullptr));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    const std::string orphan = (root.Path() / "missing/child").string();
    EXPECT_FALSE(CreateDirectoryA(orphan.c_str(), nullptr));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
}

} // namespace
