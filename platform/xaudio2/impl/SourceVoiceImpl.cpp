/*
 * Takes PCM buffers, passes their bytes straight to the sink and works out later which of them
 * have been played. The sink tells only how many bytes it still holds, so the voice keeps the
 * submitted sizes in order and retires them from the front. The sink runs only while both the
 * voice and the engine are started. m_mutex guards this state.
 */
#include "platform/xaudio2/impl/SourceVoiceImpl.h"

#include "platform/xaudio2/impl/OutputControl.h"
#include "platform/xaudio2/impl/XAudio2EngineImpl.h"

namespace xaudio2impl
{

SourceVoiceImpl::SourceVoiceImpl(XAudio2EngineImpl* engine, std::shared_ptr<AudioSink> sink)
    : m_engine(engine), m_sink(std::move(sink))
{
}

void SourceVoiceImpl::DestroyVoice()
{
    // Called before m_mutex is taken: the engine locks itself first and then the voice, so the
    // reverse order here could deadlock.
    m_engine->ForgetSourceVoice(this);
    {
        // The inner scope releases the lock before the delete, which destroys the mutex.
        std::lock_guard lock(m_mutex);
        if (m_sinkRunning)
            m_sink->Stop();
    }
    delete this;
}

// The caller holds m_mutex. The sink hears only of changes, so a second Start in a row does not
// reach it.
void SourceVoiceImpl::UpdateSinkRunning()
{
    const bool run = m_started && m_engineRunning;
    if (run == m_sinkRunning)
        return;
    m_sinkRunning = run;
    if (run)
        m_sink->Start();
    else
        m_sink->Stop();
}

HRESULT SourceVoiceImpl::Start(UINT32 Flags, UINT32 OperationSet)
{
    if (Flags != 0 || OperationSet != XAUDIO2_COMMIT_NOW)
        return XAUDIO2_E_INVALID_CALL;
    std::lock_guard lock(m_mutex);
    m_started = true;
    UpdateSinkRunning();
    return S_OK;
}

HRESULT SourceVoiceImpl::Stop(UINT32 Flags, UINT32 OperationSet)
{
    if (Flags != 0 || OperationSet != XAUDIO2_COMMIT_NOW)
        return XAUDIO2_E_INVALID_CALL;
    std::lock_guard lock(m_mutex);
    m_started = false;
    UpdateSinkRunning();
    return S_OK;
}

void SourceVoiceImpl::SetEngineRunning(bool running)
{
    std::lock_guard lock(m_mutex);
    m_engineRunning = running;
    UpdateSinkRunning();
}

HRESULT SourceVoiceImpl::SubmitSourceBuffer(const XAUDIO2_BUFFER* pBuffer,
                                            const XAUDIO2_BUFFER_WMA* pBufferWMA)
{
    if (!pBuffer || pBufferWMA || !pBuffer->pAudioData || pBuffer->AudioBytes == 0 ||
        pBuffer->AudioBytes % kOutputFrameBytes != 0 || pBuffer->PlayBegin != 0 || pBuffer->PlayLength != 0 ||
        pBuffer->LoopCount != 0)
    {
        return XAUDIO2_E_INVALID_CALL;
    }
    std::lock_guard lock(m_mutex);
    // Frees the slots of buffers played since the last call before the limit is tested.
    RetirePlayedBuffers();
    if (m_pendingSizes.size() >= XAUDIO2_MAX_QUEUED_BUFFERS)
        return XAUDIO2_E_INVALID_CALL;
    m_sink->Write(pBuffer->pAudioData, pBuffer->AudioBytes);
    m_pendingSizes.push_back(pBuffer->AudioBytes);
    m_pendingBytes += pBuffer->AudioBytes;
    OutputControl::Get().CountSubmit(pBuffer->AudioBytes);
    OutputControl::Get().SpendBudget();
    return S_OK;
}

HRESULT SourceVoiceImpl::FlushSourceBuffers()
{
    std::lock_guard lock(m_mutex);
    m_sink->Flush();
    // Flushed buffers are not added to m_playedBytes, so SamplesPlayed leaves them out.
    m_pendingSizes.clear();
    m_pendingBytes = 0;
    return S_OK;
}

void SourceVoiceImpl::RetirePlayedBuffers()
{
    const UINT64 stillQueued = m_sink->QueuedBytes();
    // With four buffers of 2048 bytes pending and 6100 bytes still queued, 2092 are played: the
    // first buffer goes, and the 44 left over do not cover the second. The comparison keeps the
    // unsigned subtraction from wrapping.
    UINT64 played = m_pendingBytes > stillQueued ? m_pendingBytes - stillQueued : 0;
    while (!m_pendingSizes.empty() && m_pendingSizes.front() <= played)
    {
        played -= m_pendingSizes.front();
        m_pendingBytes -= m_pendingSizes.front();
        m_playedBytes += m_pendingSizes.front();
        m_pendingSizes.pop_front();
    }
}

void SourceVoiceImpl::GetState(XAUDIO2_VOICE_STATE* pVoiceState)
{
    if (!pVoiceState)
        return;
    std::lock_guard lock(m_mutex);
    RetirePlayedBuffers();
    pVoiceState->pCurrentBufferContext = nullptr;
    pVoiceState->BuffersQueued = static_cast<UINT32>(m_pendingSizes.size());
    if (OutputControl::Get().BudgetSpent())
        pVoiceState->BuffersQueued = XAUDIO2_MAX_QUEUED_BUFFERS;
    pVoiceState->SamplesPlayed = m_playedBytes / kOutputFrameBytes;
}

} // namespace xaudio2impl
