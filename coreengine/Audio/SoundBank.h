#pragma once

// Every sound the game can play, decoded in memory, in numbered slots: the effect slots that PlaySound
// serves and one slot per music loop. The effect slots are filled in two steps at start-up (a few menu
// sounds before the loader thread starts, the rest on it); music loops are loaded on the worker pool
// and unloaded while the game runs, under the bank's lock.

#include "coreengine/Audio/SoundBankFile.h"
#include "coreengine/Audio/SoundTable.h"
#include "coreengine/Templates/String.h"
#include "platform/win32/CriticalSection.h"

class CMySoundSource;

class CSoundBank
{
public:
    // Every slot empty; the folders "Data/" and "Data/Sounds/" until set.
    CSoundBank();
    ~CSoundBank();
    CSoundBank(const CSoundBank&) = delete;
    CSoundBank& operator=(const CSoundBank&) = delete;

    // Where the files are: music under data folder + "Music\\", effects under the sounds folder (both
    // with a trailing separator).
    void SetFolders(const String& dataFolder, const String& soundsFolder);
    const String& GetDataFolder() const { return m_sDataFolder; }
    const String& GetSoundsFolder() const { return m_sSoundsFolder; }

    // Every effect slot, then every music slot.
    void UnloadAll();
    // The variant of an effect slot to play (see CSoundBankFile::PickVariant); null for a slot outside
    // the table or an empty one.
    CMySoundSource* PickVariant(int nSlot, int* pVariant);
    // The first variant of a music slot, under the lock; null when it is not loaded.
    CMySoundSource* GetSource(int nLoop);
    // Decodes music loop 0 .. 12 outside the lock (the data folder's "Music\\" first, then the sounds
    // folder) and puts it into its slot under the lock, replacing what was there. Other numbers and
    // missing files change nothing.
    void LoadMusicTrack(int nLoop);
    void UnloadMusicTrack(int nLoop);
    // The startup effect slots (plain files), then music loop 0. Main thread, before the loader starts.
    void LoadStartupSounds();
    // Every other named effect slot with its settings. The loader thread, once.
    void LoadSoundEffects();
    // One effect slot from its table row.
    void LoadEffectSlot(int nSlot, int bNumbered, int bNoRepeat);

    CSoundBankFile& GetEffectSlot(int nSlot) { return m_aEffects[nSlot]; }
    CSoundBankFile& GetMusicSlot(int nLoop) { return m_aMusic[nLoop]; }

private:
    CSoundBankFile m_aEffects[kEffectSlotCount];
    CSoundBankFile m_aMusic[kMusicLoopCount];
    CRITICAL_SECTION m_Lock;
    String m_sDataFolder;
    String m_sSoundsFolder;
};

// The worker pool's music load: CSoundBank::LoadMusicTrack on the registered bank for loops 0 .. 12.
void LoadMusicTrackJob(int nLoop);
// The same as a work-pool job (the loop number in the user value). Returns 1.
int RunLoadMusicTrackJob(void* pLoop);
