#pragma once

#include <optional>
#include <string>

namespace testkit
{

// Sets an environment variable for the lifetime of the object, then puts the old value back (or
// removes it when it had none). Tests point HOME and the XDG folders at temporary folders with it.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* pszName, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_Name;
    std::optional<std::string> m_Previous;
};

} // namespace testkit
