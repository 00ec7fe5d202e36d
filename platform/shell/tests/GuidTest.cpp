// New GUIDs are random version-4 identifiers, written in the registry form.

#include "platform/shell/Guid.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{

// Goes through StringFromCLSID and frees its block. If that call fails the pointer stays null and
// the result is empty. The narrowing loses nothing, as the text is plain ASCII.
std::string Text(const GUID& guid)
{
    LPOLESTR wide = nullptr;
    EXPECT_EQ(S_OK, StringFromCLSID(guid, &wide));
    std::string narrow;
    for (const wchar_t* c = wide; c && *c; ++c)
        narrow += static_cast<char>(*c);
    CoTaskMemFree(wide);
    return narrow;
}

TEST(Guid, NewGuidsDifferAndCarryTheRandomVersionAndVariant)
{
    GUID a{};
    GUID b{};
    ASSERT_EQ(S_OK, CoCreateGuid(&a));
    ASSERT_EQ(S_OK, CoCreateGuid(&b));
    EXPECT_FALSE(IsEqualGUID(a, b));
    EXPECT_EQ(0x4000, a.Data3 & 0xF000);
    // The top two bits must be 10, so the fourth group of the text starts with 8, 9, A or B, as
    // the pattern below demands.
    EXPECT_EQ(0x80, a.Data4[0] & 0xC0);
    EXPECT_TRUE(std::regex_match(
        Text(a), std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})")))
        << Text(a);
}

TEST(Guid, TheTextFormFollowsTheFieldsAndBadArgumentsAreRefused)
{
    // Every field has distinct digits, so a swapped field or byte would show in the text.
    const GUID guid{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ("{01234567-89AB-CDEF-0123-456789ABCDEF}", Text(guid));
    EXPECT_EQ(E_INVALIDARG, CoCreateGuid(nullptr));
    EXPECT_EQ(E_INVALIDARG, StringFromCLSID(guid, nullptr));
    CoTaskMemFree(nullptr);
}

} // namespace
