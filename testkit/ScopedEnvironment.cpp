/*
 * Saves a variable's old value, overwrites it and undoes that on destruction, telling an unset
 * variable from an empty one.
 */
#include "testkit/ScopedEnvironment.h"

#include <cstdlib>

namespace testkit
{

ScopedEnvironment::ScopedEnvironment(const char* pszName, const std::string& value) : m_Name(pszName)
{
    // Copied into a string because setenv may invalidate the pointer from getenv.
    if (const char* pszOld = std::getenv(pszName))
        m_Previous = pszOld;
    setenv(pszName, value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_Previous)
        setenv(m_Name.c_str(), m_Previous->c_str(), 1);
    else
        unsetenv(m_Name.c_str());
}

} // namespace testkit
