/*
 * Keeps the sources of effects and music loops and fills them from Ogg files. Effects load in two
 * batches, the startup slots and the rest, while music loops come and go singly, also from worker
 * jobs. The lock guards the music array, which is why a loop can be replaced while another thread
 * looks one up.
 */
#include "coreengine/Audio/SoundBank.h"

#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Audio/SoundSource.h"
#include "coreengine/ThreadWork/CriticalSectionLock.h"

#include <cstdint>

namespace
{

constexpr char kMusicFolder[] = "Music\\";

bool IsMusicLoop(int nLoop)
{
    return static_cast<unsigned>(nLoop) < static_cast<unsigned>(kMusicLoopCount);
}

} // namespace

CSoundBank::CSoundBank() : m_sDataFolder("Data/"), m_sSoundsFolder("Data/Sounds/")
{
    InitializeCriticalSection(&m_Lock);
}

CSoundBank::~CSoundBank()
{
    // Unloading the music takes the lock, so the lock must be deleted last.
    UnloadAll();
    DeleteCriticalSection(&m_Lock);
}

void CSoundBank::SetFolders(const String& dataFolder, const String& soundsFolder)
{
    m_sDataFolder = dataFolder;
    m_sSoundsFolder = soundsFolder;
}

void CSoundBank::UnloadAll()
{
    for (CSoundBankFile& slot : m_aEffects)
        slot.Unload();
    for (int loop = 0; loop < kMusicLoopCount; ++loop)
        UnloadMusicTrack(loop);
}

CMySoundSource* CSoundBank::PickVariant(int nSlot, int* pVariant)
{
    if (nSlot < 0 || nSlot >= kEffectSlotCount)
        return nullptr;
    return m_aEffects[nSlot].PickVariant(pVariant);
}

CMySoundSource* CSoundBank::GetSource(int nLoop)
{
    if (!IsMusicLoop(nLoop))
        return nullptr;
    CCriticalSectionLock lock(&m_Lock);
    return m_aMusic[nLoop].GetVariant(0);
}

void CSoundBank::LoadMusicTrack(int nLoop)
{
    if (!IsMusicLoop(nLoop) || !GetSoundSystem())
        return;
    const String name = GetMusicLoopName(nLoop);
    // The files are read into a local object without the lock, so lookups do not wait for the
    // disk; the lock is held only for the handover.
    CSoundBankFile loaded;
    // The music folder comes first; the sounds folder is tried only if nothing was found there.
    if (!loaded.AddVariantIfPresent(WithOggExtension(m_sDataFolder + kMusicFolder + name)))
        loaded.AddVariantIfPresent(WithOggExtension(m_sSoundsFolder + name));
    // A failed load leaves the loop's present content in place.
    if (loaded.GetFilledCount() == 0)
        return;
    CCriticalSectionLock lock(&m_Lock);
    m_aMusic[nLoop].TakeFrom(loaded);
}

void CSoundBank::UnloadMusicTrack(int nLoop)
{
    if (!IsMusicLoop(nLoop))
        return;
    CCriticalSectionLock lock(&m_Lock);
    m_aMusic[nLoop].Unload();
}

void CSoundBank::LoadEffectSlot(int nSlot, int bNumbered, int bNoRepeat)
{
    const TSoundTableRow& row = GetSoundTableRow(nSlot);
    if (row.pszName)
        m_aEffects[nSlot].Load(m_sSoundsFolder, row.pszName, bNumbered, bNoRepeat);
}

void CSoundBank::LoadStartupSounds()
{
    for (int slot : kStartupSoundSlots)
        LoadEffectSlot(slot, 0, 0);
    LoadMusicTrack(0);
}

void CSoundBank::LoadSoundEffects()
{
    for (int slot = 0; slot < kEffectSlotCount; ++slot)
    {
        // LoadStartupSounds loads these slots, with both flags off.
        if (IsStartupSoundSlot(slot))
            continue;
        const TSoundTableRow& row = GetSoundTableRow(slot);
        LoadEffectSlot(slot, row.bNumbered, row.bNoRepeat);
    }
}

void LoadMusicTrackJob(int nLoop)
{
    if (!IsMusicLoop(nLoop))
        return;
    // The bank is looked up when the job runs, not when it was queued; without one the job does
    // nothing.
    if (CSoundBank* bank = GetSoundBank())
        bank->LoadMusicTrack(nLoop);
}

int RunLoadMusicTrackJob(void* pLoop)
{
    // Reverses the cast in QueueMusicLoad: the pointer is the loop number and is never
    // dereferenced.
    LoadMusicTrackJob(static_cast<int>(reinterpret_cast<std::intptr_t>(pLoop)));
    return 1;
}
