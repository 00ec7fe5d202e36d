/*
 * Keeps an atomic count of CountedObject instances; relaxed ordering is enough because the count
 * is not used to publish other data.
 */
#include "platform/d3d9/core/LiveObjects.h"

#include <atomic>

namespace d3d9core
{
namespace
{
std::atomic<UINT> gLiveObjects{0};
}

CountedObject::CountedObject()
{
    gLiveObjects.fetch_add(1, std::memory_order_relaxed);
}

CountedObject::~CountedObject()
{
    gLiveObjects.fetch_sub(1, std::memory_order_relaxed);
}

UINT LiveObjectCount()
{
    return gLiveObjects.load(std::memory_order_relaxed);
}

} // namespace d3d9core
