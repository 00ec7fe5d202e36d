/*
 * Implements the engine's reference counting, the creation of its voices and the CoCreateInstance
 * call that hands the engine out. The steps build on each other: Initialize, then a mastering
 * voice, which opens the sink, then a source voice, which shares that sink. A voice being
 * destroyed reports back through a Forget method, which makes room for a new one. The engine's
 * mutex is taken before a source voice's own.
 */
#include "platform/xaudio2/impl/XAudio2EngineImpl.h"

#include "platform/xaudio2/impl/OutputControl.h"
#include "platform/xaudio2/impl/SinkFactory.h"
#include "platform/xaudio2/impl/SourceVoiceImpl.h"

#include <new>

namespace xaudio2impl
{

namespace
{

// The mastering voice holds the output open; destroying it lets the engine open another.
class MasteringVoiceImpl final : public IXAudio2MasteringVoice
{
public:
    explicit MasteringVoiceImpl(XAudio2EngineImpl* engine) : m_engine(engine) {}
    void DestroyVoice() override
    {
        m_engine->ForgetMasteringVoice();
        delete this;
    }

private:
    ~MasteringVoiceImpl() override = default;
    // Not counted with AddRef, so the voice must be destroyed before the engine's last Release.
    XAudio2EngineImpl* m_engine;
};

// The derived fields must agree as well: 44100 frames of 4 bytes need an nAvgBytesPerSec of
// 176400.
bool IsPlayableFormat(const WAVEFORMATEX* format)
{
    return format && format->wFormatTag == WAVE_FORMAT_PCM && format->nChannels == 2 &&
           format->nSamplesPerSec == kOutputRate && format->wBitsPerSample == 16 &&
           format->nBlockAlign == kOutputFrameBytes &&
           format->nAvgBytesPerSec == kOutputRate * kOutputFrameBytes;
}

} // namespace

HRESULT XAudio2EngineImpl::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IXAudio2))
    {
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    *ppvObject = static_cast<IXAudio2*>(this);
    // The caller receives its own reference and must release it.
    AddRef();
    return S_OK;
}

ULONG XAudio2EngineImpl::AddRef()
{
    return ++m_refs;
}

ULONG XAudio2EngineImpl::Release()
{
    // The count is kept in a local because m_refs is gone after the delete.
    const ULONG count = --m_refs;
    if (count == 0)
        delete this;
    return count;
}

HRESULT XAudio2EngineImpl::Initialize(UINT32 Flags, XAUDIO2_PROCESSOR)
{
    if (Flags != 0)
        return XAUDIO2_E_INVALID_CALL;
    std::lock_guard lock(m_mutex);
    m_initialized = true;
    return S_OK;
}

HRESULT XAudio2EngineImpl::CreateMasteringVoice(IXAudio2MasteringVoice** ppMasteringVoice,
                                                UINT32 InputChannels, UINT32 InputSampleRate, UINT32 Flags,
                                                UINT32 DeviceIndex, const XAUDIO2_EFFECT_CHAIN* pEffectChain)
{
    if (!ppMasteringVoice)
        return XAUDIO2_E_INVALID_CALL;
    *ppMasteringVoice = nullptr;
    std::lock_guard lock(m_mutex);
    if (!m_initialized || m_hasMasteringVoice || InputChannels != 2 || InputSampleRate != kOutputRate ||
        Flags != 0 || DeviceIndex != 0 || pEffectChain)
    {
        return XAUDIO2_E_INVALID_CALL;
    }
    m_sink = CreateSink(OutputControl::Get().OutputSpec());
    if (!m_sink)
        return XAUDIO2_E_DEVICE_INVALIDATED;
    // Set only once the sink is open, so after a failed output the caller can simply try again.
    m_hasMasteringVoice = true;
    *ppMasteringVoice = new MasteringVoiceImpl(this);
    return S_OK;
}

HRESULT XAudio2EngineImpl::CreateSourceVoice(IXAudio2SourceVoice** ppSourceVoice,
                                             const WAVEFORMATEX* pSourceFormat, UINT32 Flags,
                                             float MaxFrequencyRatio, IXAudio2VoiceCallback* pCallback,
                                             const XAUDIO2_VOICE_SENDS* pSendList,
                                             const XAUDIO2_EFFECT_CHAIN* pEffectChain)
{
    if (!ppSourceVoice)
        return XAUDIO2_E_INVALID_CALL;
    *ppSourceVoice = nullptr;
    std::lock_guard lock(m_mutex);
    // One voice plays straight into the output: there is no mixing here, so a second one is refused.
    if (!m_hasMasteringVoice || m_sourceVoice || !IsPlayableFormat(pSourceFormat) ||
        (Flags & ~XAUDIO2_VOICE_NOPITCH) != 0 || MaxFrequencyRatio < 1.0f || pCallback || pSendList ||
        pEffectChain)
    {
        return XAUDIO2_E_INVALID_CALL;
    }
    m_sourceVoice = new SourceVoiceImpl(this, m_sink);
    // A new voice takes the engine to be stopped; without this call, one created after StartEngine
    // would stay silent.
    m_sourceVoice->SetEngineRunning(m_running);
    *ppSourceVoice = m_sourceVoice;
    return S_OK;
}

HRESULT XAudio2EngineImpl::StartEngine()
{
    std::lock_guard lock(m_mutex);
    if (!m_initialized)
        return XAUDIO2_E_INVALID_CALL;
    m_running = true;
    if (m_sourceVoice)
        m_sourceVoice->SetEngineRunning(true);
    return S_OK;
}

void XAudio2EngineImpl::StopEngine()
{
    std::lock_guard lock(m_mutex);
    m_running = false;
    if (m_sourceVoice)
        m_sourceVoice->SetEngineRunning(false);
}

void XAudio2EngineImpl::ForgetSourceVoice(SourceVoiceImpl* voice)
{
    std::lock_guard lock(m_mutex);
    if (m_sourceVoice == voice)
        m_sourceVoice = nullptr;
}

void XAudio2EngineImpl::ForgetMasteringVoice()
{
    std::lock_guard lock(m_mutex);
    // A new mastering voice may follow at once, but CreateSourceVoice keeps refusing until the old
    // source voice is destroyed too.
    m_hasMasteringVoice = false;
    // The source voice (when still alive) keeps its own share of the output.
    m_sink.reset();
}

} // namespace xaudio2impl

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // The calling thread must have initialised COM first.
    if (CoInitializeCountForThread() == 0)
        return CO_E_NOTINITIALIZED;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    // The context is a set of bits, so other contexts may be asked for along with the in-process
    // one.
    if (!IsEqualGUID(rclsid, CLSID_XAudio2) || (dwClsContext & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;
    auto* engine = new (std::nothrow) xaudio2impl::XAudio2EngineImpl();
    if (!engine)
        return E_OUTOFMEMORY;
    const HRESULT result = engine->QueryInterface(riid, ppv);
    // The engine starts with one reference and a successful query makes it two; this leaves the
    // caller's one. After a failed query the count falls to zero and the engine is deleted.
    engine->Release();
    return result;
}
