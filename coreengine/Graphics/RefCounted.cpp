/*
 * Drops one reference; the thread that sees the old count as 1 deletes the object.
 */
#include "coreengine/Graphics/RefCounted.h"

int CMyRefCounted::ReleaseRef()
{
    if (m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return 0;
    delete this;
    return 1;
}
