/*
 * Adds records to the draw log and keeps it bounded.
 */
#include "platform/d3d9/core/DrawLog.h"

namespace d3d9core
{
namespace
{
constexpr size_t kMaxRecords = 65536;
}

void DrawLog::Add(D3D9DrawRecord record)
{
    // Dropping the older half at once makes the costly shift rare; it also renumbers the remaining
    // entries.
    if (records_.size() >= kMaxRecords)
        records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(kMaxRecords / 2));
    records_.push_back(std::move(record));
}

} // namespace d3d9core
