#pragma once

// One sound file decoded completely into memory, ready to play in any number of voices. Owned by the
// sound-bank slot, or by whoever loaded it.

#include "coreengine/Templates/String.h"

#include <cstddef>
#include <cstdint>

struct AudSound;

class CMySoundSource
{
public:
    CMySoundSource() = default;
    ~CMySoundSource() { Free(); }
    CMySoundSource(const CMySoundSource&) = delete;
    CMySoundSource& operator=(const CMySoundSource&) = delete;

    // Extension "ogg" (any case) reads Ogg Vorbis through the packages, anything else a WAV file on
    // disk. 1, or 0 when the file is missing or does not decode (the source then has no sound, and
    // GetLoadError and one log line say why).
    int Load(const String& path);
    int LoadOgg(const String& path);
    int LoadWav(const String& path);
    // The Ogg Vorbis bytes decoded; 1, or 0 with one log line naming `what` and the reason when they
    // do not decode.
    int LoadOggFromMemory(const void* pData, std::size_t nSize, const char* what);
    // Lets go of the sound; the source then has none.
    void Free();

    bool HasSound() const { return m_pSound != nullptr; }
    // Why the last load gave no sound ("its sample rate is 0"); empty after a load that succeeded.
    const String& GetLoadError() const { return m_strLoadError; }

    AudSound* m_pSound = nullptr;
    std::int32_t m_nSampleRate = 0;
    std::int32_t m_nBitsPerSample = 0;
    std::int32_t m_nChannels = 0;
    std::uint32_t m_nLengthFrames = 0;
    float m_fLengthSeconds = 0.0f;

private:
    int TakeSound(AudSound* pSound);
    // Records and logs why the file gave no sound; returns 0.
    int Refuse(const char* function, const char* what, const char* kind, const char* reason);

    String m_strLoadError;
};

// A new source loaded from the path with its extension replaced by ".ogg"; the caller owns it (a
// source without sound when the file is missing or does not decode).
CMySoundSource* LoadSoundSource(const String& path);

// The path with the text after its last '.' replaced by "ogg" (".ogg" appended when it has none).
String WithOggExtension(const String& path);
