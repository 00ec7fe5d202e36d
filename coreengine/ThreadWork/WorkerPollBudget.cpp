#include "coreengine/ThreadWork/WorkerPollBudget.h"

#include <algorithm>

namespace
{

// Growth from nothing starts here; shrinking below it ends at nothing.
constexpr std::chrono::nanoseconds kSmallest = std::chrono::microseconds(4);

} // namespace

void CWorkerPollBudget::Learn(std::chrono::nanoseconds waited)
{
    if (waited <= kLongest)
        m_Current = std::min(kLongest, std::max(kSmallest, 2 * m_Current));
    else if (m_Current > kSmallest)
        m_Current /= 2;
    else
        m_Current = std::chrono::nanoseconds(0);
}
