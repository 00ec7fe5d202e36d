/*
 * Turns a sound file or a block of Ogg Vorbis bytes into one decoded sound held by a source. Each
 * load first frees what the source had, then either hands the decoded sound to TakeSound, which
 * checks it and records its format, or ends in Refuse, which keeps and logs the reason. Reasons
 * travel through the audio engine's refusal value, which is cleared before a decode so that an
 * older one is not reported.
 */
#include "coreengine/Audio/SoundSource.h"

#include "audioengine/AudioEngine.h"
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/PathResolver.h"
#include "coreengine/Templates/MemoryStream.h"

#include <climits>
#include <strings.h>

namespace
{
constexpr char kSource[] = "SoundSource";

// The engine's reason for the last refusal on this thread; a decoder that gave nothing without one
// still gets words.
const char* RefusalText()
{
    const AudRefusal refusal = AudGetRefusal();
    return refusal == kAudRefusalNone ? "the decoder gave no sound" : AudRefusalText(refusal);
}
} // namespace

String WithOggExtension(const String& path)
{
    String result = path;
    const int dot = result.ReverseFind('.');
    // A separator after the last dot means that the dot belongs to a folder name and must stay:
    // "a.b/c" becomes "a.b/c.ogg", while "Voices/x.wav" becomes "Voices/x.ogg". Without a dot the
    // search result does not matter, since the next test already fails.
    const int slash = result.FindOneOf("/\\", dot < 0 ? 0 : dot);
    if (dot >= 0 && slash < 0)
        result.Delete(dot, result.Length() - dot);
    return result + ".ogg";
}

int CMySoundSource::Load(const String& path)
{
    const String extension = path.GetExtension();
    if (strcasecmp(extension.c_str(), "ogg") == 0)
        return LoadOgg(path);
    return LoadWav(path);
}

int CMySoundSource::LoadOgg(const String& path)
{
    Free();
    CMemoryStream file;
    // Nothing has reached the decoder at this point, so the reason is given directly and not taken
    // from the engine's last refusal.
    if (!LoadGameFile(path.c_str(), file, 1))
        return Refuse("CMySoundSource::LoadOgg", path.c_str(), "Ogg Vorbis",
                      AudRefusalText(kAudRefusalUnreadable));
    const int loaded = LoadOggFromMemory(file.GetData(), file.GetSize(), path.c_str());
    file.Free();
    return loaded;
}

int CMySoundSource::LoadOggFromMemory(const void* pData, std::size_t nSize, const char* what)
{
    // LoadOgg has already freed the source, but callers may also come here directly with a source
    // that still holds a sound.
    Free();
    AudSound* sound = nullptr;
    AudSetRefusal(kAudRefusalNone);
    // The engine takes the size as a signed 32-bit number, so larger blocks are turned away before
    // the cast. The sound then stays null, TakeSound returns 0 without changing the refusal, and
    // the log line says the data is too long.
    if (nSize > static_cast<std::size_t>(INT32_MAX))
        AudSetRefusal(kAudRefusalTooLong);
    else
    {
        // The engine's block and the reader over it go as soon as the samples are decoded: the sound
        // keeps its own copy.
        AudMemory* block = AudMemoryCreate(pData, static_cast<std::int32_t>(nSize));
        // Each stage is made only if the one before it succeeded, so a failure anywhere leaves a
        // null sound. The releases below run in reverse order, from the reader back to the block.
        AudDataSource* data = block ? AudDataSourceCreateMemory(block) : nullptr;
        AudSampleSource* reader = data ? AudSampleSourceCreateOgg(data) : nullptr;
        sound = reader ? AudSoundCreateFromSampleSource(reader) : nullptr;
        if (reader)
            AudSampleSourceRelease(reader);
        if (data)
            AudDataSourceRelease(data);
        if (block)
            AudMemoryRelease(block);
    }
    if (!TakeSound(sound))
        return Refuse("CMySoundSource::LoadOgg", what ? what : "(memory)", "Ogg Vorbis", RefusalText());
    return 1;
}

int CMySoundSource::LoadWav(const String& path)
{
    Free();
    const std::string diskPath = ResolveDiskPath(path.c_str());
    AudSetRefusal(kAudRefusalNone);
    if (!TakeSound(AudSoundLoadFile(diskPath.c_str(), "wav")))
        return Refuse("CMySoundSource::LoadWav", path.c_str(), "WAV", RefusalText());
    return 1;
}

// The return value of 0 lets a load method log and report its failure in one statement.
int CMySoundSource::Refuse(const char* function, const char* what, const char* kind, const char* reason)
{
    m_strLoadError = reason;
    DebugLogAt(function, kSource, __LINE__, "%s is not a playable %s sound: %s", what, kind, reason);
    return 0;
}

// Keeps a decoded sound with its format and length. A sound of no frames, or of a format without a
// sample rate, is no sound: nothing could ever be heard from it.
int CMySoundSource::TakeSound(AudSound* pSound)
{
    if (!pSound)
        return 0;
    AudFormat format{};
    AudSoundGetFormat(pSound, &format);
    const std::int32_t frames = AudSoundGetFrames(pSound);
    if (format.rate <= 0 || frames <= 0)
    {
        // The sound was decoded without complaint, so the reason has to be set here or RefusalText
        // would only have its general words. The source has not taken the sound yet, so it must be
        // released here as well.
        AudSetRefusal(format.rate <= 0 ? kAudRefusalRateZero : kAudRefusalNoAudio);
        AudSoundRelease(pSound);
        return 0;
    }
    // From here on the source owns the sound, and Free releases it.
    m_pSound = pSound;
    m_nSampleRate = format.rate;
    m_nBitsPerSample = format.bits;
    m_nChannels = format.channels;
    m_nLengthFrames = static_cast<std::uint32_t>(frames);
    // The length at normal pitch: 66150 frames at a rate of 44100 give 1.5 seconds. The rate
    // cannot be 0 here, because such formats were refused above.
    m_fLengthSeconds = static_cast<float>(frames) / static_cast<float>(format.rate);
    return 1;
}

// Clears the old load error too, so Refuse has to write its reason after this call. Calling it
// again on an empty source changes nothing.
void CMySoundSource::Free()
{
    m_strLoadError = String();
    if (m_pSound)
        AudSoundRelease(m_pSound);
    m_pSound = nullptr;
    m_nSampleRate = 0;
    m_nBitsPerSample = 0;
    m_nChannels = 0;
    m_nLengthFrames = 0;
    m_fLengthSeconds = 0.0f;
}

// The load result is dropped, so the caller learns of a failure through HasSound or GetLoadError;
// the pointer itself is not null even then.
CMySoundSource* LoadSoundSource(const String& path)
{
    auto* source = new CMySoundSource();
    source->Load(WithOggExtension(path));
    return source;
}
