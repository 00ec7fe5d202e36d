#pragma once

// A voice: one playing (or paused) instance of a sound source on the sound system's mixer, shared by
// reference count. Most operations forward to the audio engine's handle. A voice made for a source
// without sound, or while no sound system runs, has no handle: it counts as finished, sits at the
// largest position, and every other operation does nothing.

#include "coreengine/Graphics/RefCounted.h"

#include <cstdint>

struct AudHandle;
class CMySoundSource;

class CMySound : public CMyRefCounted
{
public:
    CMySound() = default;
    // Destroys the handle (the engine frees it later); the source is not touched.
    ~CMySound() override;

    // Makes the handle for the source's sound on the sound system's mixer; with bLoop the voice repeats
    // the whole sound forever. Always 1 (the voice may still have no handle, see above).
    int Create(CMySoundSource* pSource, bool bLoop, int nExtra);

    virtual int IsStopped() const;
    // Nonzero stops and stores the value as the flag, zero plays and clears it; the handle's result
    // (1, or -1 once it has finished).
    virtual int SetStopped(int nStop);
    virtual void Stop();
    virtual float GetVolume() const;
    virtual void SetVolume(float fVolume);
    virtual float GetPan() const;
    virtual void SetPan(float fPan);
    virtual int GetReserved() const { return 0; }
    virtual void SetReserved(int) {}
    virtual int IsFinished() const;
    // Play position over the source's sample rate; the largest float without a handle or source.
    virtual float GetPositionSeconds() const;
    // Moves to the given frame of the source: 1, or 0 without a handle or source.
    virtual int SetPosition(int nFrame);
    virtual int GetReservedAt(int) const { return 0; }
    virtual int SetPitch(float fPitch);
    virtual float GetPitch() const;
    virtual std::uint32_t GetLengthFrames() const;
    virtual float GetLengthSeconds() const;

    // The variant PlaySound recorded (-1 until then).
    int m_nVariant = -1;
    int m_bStopped = 0;
    AudHandle* m_pHandle = nullptr;
    CMySoundSource* m_pSource = nullptr;

private:
    // The handle while the audio engine it was made on still runs; null otherwise.
    AudHandle* LiveHandle() const;

    // Which run of the audio engine made the handle: one closed since then has freed it.
    std::uint32_t m_nEngineRun = 0;
};
