#pragma once

#include <mutex>
#include <set>
#include <string>

// Names met so far, for the reports a run gives once per name. Callable from any thread.
class COnceByName
{
public:
    // True the first time the name is met.
    bool FirstTime(const char* pszName)
    {
        const std::lock_guard<std::mutex> guard(m_Lock);
        return m_Names.insert(pszName).second;
    }
    bool WasMet(const char* pszName)
    {
        const std::lock_guard<std::mutex> guard(m_Lock);
        return m_Names.count(pszName) != 0;
    }

private:
    std::mutex m_Lock;
    std::set<std::string> m_Names;
};
