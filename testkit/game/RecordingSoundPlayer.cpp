/*
 * Appends a voice record for each sound started and, for a held one, returns the record's address
 * as the handle that the other calls cast back. Stop and Release only set flags, so the counts
 * cover everything played since the last Clear. Clear destroys the records, and handles or
 * pointers taken before it must not be used again.
 */
#include "testkit/game/RecordingSoundPlayer.h"

CRecordingSoundPlayer::CRecordingSoundPlayer() : m_pPrevious(SetSceneSoundPlayer(this)) {}

CRecordingSoundPlayer::~CRecordingSoundPlayer()
{
    SetSceneSoundPlayer(m_pPrevious);
}

CMySound* CRecordingSoundPlayer::Play(int nSoundId, float fVolumeFactor, float fPitch, bool bHold)
{
    TVoice& voice = m_Voices.emplace_back();
    voice.nSoundId = nSoundId;
    voice.fVolume = fVolumeFactor;
    voice.fPitch = fPitch;
    voice.bHeld = bHold;
    // A sound that is not held is still recorded, but its caller gets null, which must not be
    // passed to the voice calls because they dereference it.
    return bHold ? reinterpret_cast<CMySound*>(&voice) : nullptr;
}

void CRecordingSoundPlayer::SetVolume(CMySound* pVoice, float fVolumeFactor)
{
    Of(pVoice).fVolume = fVolumeFactor;
}

float CRecordingSoundPlayer::GetVolume(CMySound* pVoice)
{
    return Of(pVoice).fVolume;
}

void CRecordingSoundPlayer::SetPan(CMySound* pVoice, float fPan)
{
    Of(pVoice).fPan = fPan;
}

bool CRecordingSoundPlayer::IsFinished(CMySound* pVoice)
{
    // A stopped voice counts as finished too; bFinished itself is set from outside, through the
    // record.
    return Of(pVoice).bFinished || Of(pVoice).bStopped;
}

void CRecordingSoundPlayer::Stop(CMySound* pVoice)
{
    Of(pVoice).bStopped = true;
}

void CRecordingSoundPlayer::Release(CMySound* pVoice)
{
    Of(pVoice).bReleased = true;
}

std::vector<int> CRecordingSoundPlayer::PlayedIds() const
{
    std::vector<int> ids;
    for (const TVoice& voice : m_Voices)
        ids.push_back(voice.nSoundId);
    return ids;
}

int CRecordingSoundPlayer::CountOf(int nSoundId) const
{
    int n = 0;
    for (const TVoice& voice : m_Voices)
        n += voice.nSoundId == nSoundId ? 1 : 0;
    return n;
}

CRecordingSoundPlayer::TVoice* CRecordingSoundPlayer::Last(int nSoundId)
{
    for (auto it = m_Voices.rbegin(); it != m_Voices.rend(); ++it)
    {
        if (it->nSoundId == nSoundId)
            return &*it;
    }
    return nullptr;
}

int CRecordingSoundPlayer::HeldVoices() const
{
    int n = 0;
    for (const TVoice& voice : m_Voices)
        n += voice.bHeld && !voice.bReleased ? 1 : 0;
    // Only Release ends a hold: a voice that was stopped but not released still counts.
    return n;
}
