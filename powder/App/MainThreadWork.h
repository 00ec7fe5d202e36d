#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Work that must run on one thread (the graphics device's: every OpenGL call happens there) asked for
// from others. The owner runs the work at once; another thread queues it and waits until the owner
// has served the queue, so the work's results are there when Run returns. The owner serves the queue
// in its frame and in every wait for those threads.
class CMainThreadWork
{
public:
    CMainThreadWork() : m_Owner(std::this_thread::get_id()) {}
    CMainThreadWork(const CMainThreadWork&) = delete;
    CMainThreadWork& operator=(const CMainThreadWork&) = delete;

    // The calling thread becomes the owner.
    void TakeOwnership() { m_Owner = std::this_thread::get_id(); }
    bool IsOwnerThread() const { return std::this_thread::get_id() == m_Owner; }

    void Run(const std::function<void()>& work);
    // Runs every queued piece of work (on the owner thread only); returns how many ran.
    int Serve();

private:
    struct TItem
    {
        const std::function<void()>* pWork = nullptr;
        bool bDone = false;
    };

    std::thread::id m_Owner;
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    std::deque<TItem*> m_Queue;
};
