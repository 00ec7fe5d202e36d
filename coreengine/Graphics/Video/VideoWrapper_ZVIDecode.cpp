// Moving the decoder to the current frame and decoding it: synchronously for the first frame and
// until the loader has finished, then as one worker job at a time that the next draw waits for.

#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"

#include "coreengine/ThreadWork/ThreadWorkManager.h"

int CVideoWrapper_ZVI::DecodeJob(void* pUser)
{
    static_cast<CVideoWrapper_ZVI*>(pUser)->RunDecode();
    return 1;
}

void CVideoWrapper_ZVI::RunDecode()
{
    VidDecodeFrame(m_pDecoder);
    StageDecodedPlanes();
    m_bPlanesReady.store(1, std::memory_order_release);
}

int CVideoWrapper_ZVI::DecodeFrame(int frame)
{
    (void)frame;
    if (!m_pDecoder)
        return 0;
    if (m_bFirstFrame)
    {
        WaitForDecode(0);
        RunDecode();
        UploadPlanes();
        m_bFirstFrame = 0;
        return 1;
    }
    if (m_bJobInFlight && m_nJobFrame != m_nCurrentFrame)
        WaitForDecode(0);
    const auto current = static_cast<std::uint32_t>(m_nCurrentFrame);
    if (m_bJobInFlight || m_nDecoderPosition == current)
        return 1;
    m_bPlanesReady.store(0, std::memory_order_relaxed);
    m_bJobInFlight = 1;
    if (current == m_nDecoderPosition + 1)
    {
        VidAdvance(m_pDecoder);
        ++m_nDecoderPosition;
        ++m_nAdvances;
    }
    else
    {
        VidSeek(m_pDecoder, current, 0);
        m_nDecoderPosition = current;
        ++m_nSeeks;
    }
    m_nJobFrame = static_cast<int>(m_nDecoderPosition);
    CThreadWorkManager& pool = GetThreadWorkManager();
    if (gVideoAsyncDecode.load(std::memory_order_acquire) && m_hDecodeDone)
    {
        pool.ResetWorkEvent(m_hDecodeDone);
        // A job the pool refuses (it is not running) decodes here and now, so no wait hangs on it.
        if (pool.AddWork(&CVideoWrapper_ZVI::DecodeJob, this, m_hDecodeDone))
            return 1;
    }
    RunDecode();
    m_bJobInFlight = 0;
    return 1;
}

void CVideoWrapper_ZVI::WaitForDecode(int poll)
{
    if (!m_pDecoder || !m_bJobInFlight)
        return;
    if (poll && !IsEventSignaled(m_hDecodeDone))
        return;
    if (!poll)
        GetThreadWorkManager().WaitForEvents(1, &m_hDecodeDone);
    m_bJobInFlight = 0;
}
