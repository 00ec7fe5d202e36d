/*
 * Hands work from other threads to the owner thread: Run queues a pointer to its own stack item
 * and sleeps until Serve has run it.
 */
#include "powder/App/MainThreadWork.h"

#include <cassert>

void CMainThreadWork::Run(const std::function<void()>& work)
{
    if (IsOwnerThread())
    {
        work();
        return;
    }
    TItem item;
    item.pWork = &work;
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Queue.push_back(&item);
    m_Done.wait(lock, [&item] { return item.bDone; });
}

int CMainThreadWork::Serve()
{
    // Graphics calls belong to the owner thread alone.
    assert(IsOwnerThread());
    int served = 0;
    for (;;)
    {
        TItem* item = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Queue.empty())
                return served;
            item = m_Queue.front();
            m_Queue.pop_front();
        }
        (*item->pWork)();
        ++served;
        {
            // Once bDone is set and the lock released, the waiting caller may return and destroy
            // the item, so it is not touched again.
            std::lock_guard<std::mutex> lock(m_Mutex);
            item->bDone = true;
        }
        m_Done.notify_all();
    }
}
