/*
 * Turns points into crowd noise. Scores gather in a pending sum that moves into the excitement
 * once they pause; each step the playing cheers then draw the excitement down as they progress.
 * What remains after setting aside the weight the playing cheers have yet to consume is the free
 * excitement, and idle cheers start only out of that. The impress, laughing and disappointed
 * sounds stand outside this budget: a cue starts one directly and the step merely updates it.
 */
#include "powder/Audio/CrowdSoundManager.h"

#include "coreengine/Audio/SoundBank.h"
#include "coreengine/Audio/SoundGameLink.h"
#include "coreengine/Audio/SoundServices.h"
#include "coreengine/math/Random.h"
#include "powder/App/GameManager.h"
#include "powder/Audio/CrowdSound.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"

namespace
{

// Scores that arrive closer together than this are released as one.
constexpr float kScoreGatherSeconds = 0.25f;
constexpr float kCueGateSeconds = 15.0f;
// Caps only cheers with more than half of their weight left, so more than four may sound at once.
constexpr int kMaxFreshCheers = 4;
constexpr float kFadeOutSeconds = 5.0f;

struct TCue
{
    const char* pszName;
    float fWeight;
};

// Rows must stay in ascending weight: both cheer pickers walk from the end to try the heaviest
// first, and the fading one takes every lower index for a lighter cheer.
constexpr TCue kTenCheers[] = {
    {"Crowd\\Cheers\\Crowd_1.wav", 500.0f},  {"Crowd\\Cheers\\Crowd_2.wav", 700.0f},
    {"Crowd\\Cheers\\Crowd_3.wav", 1000.0f}, {"Crowd\\Cheers\\Crowd_4.wav", 1450.0f},
    {"Crowd\\Cheers\\Crowd_5.wav", 1850.0f}, {"Crowd\\Cheers\\Crowd_6.wav", 2600.0f},
    {"Crowd\\Cheers\\Crowd_7.wav", 3500.0f}, {"Crowd\\Cheers\\Crowd_8.wav", 5600.0f},
    {"Crowd\\Cheers\\Crowd_9.wav", 9000.0f}, {"Crowd\\Cheers\\Crowd_10.wav", 12000.0f},
};

// The number in a file name is not always the weight: the last five rows weigh more than their
// names say, as Crowd_3500 with 4500.
constexpr TCue kNineteenCheers[] = {
    {"Crowd\\Crowd_500.wav", 500.0f},    {"Crowd\\Crowd_750.wav", 750.0f},
    {"Crowd\\Crowd_900.wav", 900.0f},    {"Crowd\\Crowd_1000.wav", 1000.0f},
    {"Crowd\\Crowd_1250.wav", 1250.0f},  {"Crowd\\Crowd_1300.wav", 1300.0f},
    {"Crowd\\Crowd_1350.wav", 1350.0f},  {"Crowd\\Crowd_1600.wav", 1600.0f},
    {"Crowd\\Crowd_1900.wav", 1900.0f},  {"Crowd\\Crowd_2000.wav", 2000.0f},
    {"Crowd\\Crowd_2300.wav", 2300.0f},  {"Crowd\\Crowd_2500.wav", 2500.0f},
    {"Crowd\\Crowd_2800.wav", 2800.0f},  {"Crowd\\Crowd_3000.wav", 3000.0f},
    {"Crowd\\Crowd_3500.wav", 4500.0f},  {"Crowd\\Crowd_3800.wav", 5800.0f},
    {"Crowd\\Crowd_4000.wav", 7000.0f},  {"Crowd\\Crowd_5000.wav", 9000.0f},
    {"Crowd\\Crowd_5500.wav", 11500.0f},
};

// In this table and the two below, the weights never touch the excitement: sounds are picked by
// index, and Update drops the weight they report.
constexpr TCue kImpress[] = {{"Crowd\\Crowd_Impress1.wav", 1.0f},
                             {"Crowd\\Crowd_Impress2.wav", 2.0f},
                             {"Crowd\\Crowd_Impress3.wav", 3.0f}};
constexpr TCue kLaughing[] = {{"Crowd\\people-laughing-1.wav", 1.0f},
                              {"Crowd\\people-laughing-2.wav", 2.0f},
                              {"Crowd\\people-laughing-3.wav", 3.0f},
                              {"Crowd\\people-laughing-4.wav", 4.0f},
                              {"Crowd\\people-laughing-5.wav", 5.0f}};
constexpr TCue kDisappointed[] = {{"Crowd\\Crowd_Disappointed_1.wav", 1.0f},
                                  {"Crowd\\Crowd_Disappointed_2.wav", 2.0f}};

// The game manager's data folder, else the sound bank's, else "Data/".
String CrowdDataFolder()
{
    if (gGlobalGameManager && !gGlobalGameManager->m_strDataFolder.IsEmpty())
        return gGlobalGameManager->m_strDataFolder;
    if (const CSoundBank* bank = GetSoundBank())
        return bank->GetDataFolder();
    return String("Data/");
}

// A uniform pick from the free generator (the game's replays never depend on it).
int PickIndex(int nCount)
{
    // The count must be at least 1, since a remainder by 0 is undefined; the callers return early
    // on empty lists.
    return static_cast<int>(DCR_GetRandom32() % static_cast<unsigned>(nCount));
}

void DeleteAll(DynArray<CCrowdSound*>& list)
{
    for (CCrowdSound* sound : list)
        delete sound;
    list.RemoveAll();
}

} // namespace

bool IsCrowdActiveInEvent()
{
    // Without a scene the crowd counts as active.
    const CGameScene* scene = gGlobalPointerToScene;
    return !scene ||
           (scene->m_nGameMode != GAME_MODE_TRAINING && scene->m_nGameMode != GAME_MODE_MASTER_SHOTS);
}

CCrowdSoundManager::CCrowdSoundManager(enCrowdCheerSet cheerSet) : m_sDataFolder(CrowdDataFolder())
{
    // AddCue reads m_sDataFolder, so the folder has to be set before the table is built.
    BuildCueTable(cheerSet);
}

CCrowdSoundManager::~CCrowdSoundManager()
{
    DeleteAll(m_aCheers);
    DeleteAll(m_aImpress);
    DeleteAll(m_aLaughing);
    DeleteAll(m_aDisappointed);
    // The manager owns what its lists hold. A sound put in this list must not also sit in another,
    // or it would be deleted twice.
    DeleteAll(m_aFading);
}

void CCrowdSoundManager::AddCue(DynArray<CCrowdSound*>& list, const char* name, float fWeight)
{
    list.Add(new CCrowdSound(m_sDataFolder, name, fWeight));
}

// Appends without clearing, so it expects empty lists, as in the constructor.
void CCrowdSoundManager::BuildCueTable(enCrowdCheerSet cheerSet)
{
    if (cheerSet == CROWD_CHEERS_NINETEEN)
    {
        for (const TCue& cue : kNineteenCheers)
            AddCue(m_aCheers, cue.pszName, cue.fWeight);
    }
    else
    {
        for (const TCue& cue : kTenCheers)
            AddCue(m_aCheers, cue.pszName, cue.fWeight);
    }
    for (const TCue& cue : kImpress)
        AddCue(m_aImpress, cue.pszName, cue.fWeight);
    for (const TCue& cue : kLaughing)
        AddCue(m_aLaughing, cue.pszName, cue.fWeight);
    for (const TCue& cue : kDisappointed)
        AddCue(m_aDisappointed, cue.pszName, cue.fWeight);
    m_fExcitement = m_fPlayingWeight = m_fFreeExcitement = 0.0f;
    m_fPendingScore = m_fPendingTime = 0.0f;
    m_fCueReferenceTime = m_fFadeRequestTime = 0.0f;
    m_bFadeEnabled = 0;
}

float CCrowdSoundManager::RunningTime() const
{
    return GetSoundGameLink().GetRunningTime();
}

void CCrowdSoundManager::Update()
{
    UpdateCheers();
    for (DynArray<CCrowdSound*>* list : {&m_aImpress, &m_aLaughing, &m_aDisappointed})
    {
        for (CCrowdSound* sound : *list)
            sound->Update();
    }
}

// Sets the cheer's full weight aside at once, so the next candidate in the same step sees only
// what is left.
void CCrowdSoundManager::StartCheer(CCrowdSound& cheer, int& nFresh)
{
    cheer.Start();
    m_fPlayingWeight += cheer.GetWeight();
    m_fFreeExcitement = m_fExcitement - m_fPlayingWeight;
    ++nFresh;
}

void CCrowdSoundManager::UpdateCheers()
{
    // Each new score restarts the wait: scores at 1.0 s and 1.2 s are both released after 1.45 s,
    // as one sum that can afford a heavier cheer than either alone.
    if (RunningTime() - m_fPendingTime > kScoreGatherSeconds)
    {
        m_fExcitement += m_fPendingScore;
        m_fPendingScore = 0.0f;
    }
    m_fPlayingWeight = 0.0f;
    int fresh = 0;
    for (CCrowdSound* cheer : m_aCheers)
    {
        // Comes before the playing test so that a cheer ending in this very step still pays its
        // last share.
        m_fExcitement -= cheer->Update();
        if (!cheer->IsPlaying())
            continue;
        // The excitement still contains this weight until it is consumed; setting it aside keeps
        // it from being spent twice.
        m_fPlayingWeight += cheer->GetRemainingWeight();
        if (cheer->IsFresh())
            ++fresh;
    }
    m_fFreeExcitement = m_fExcitement - m_fPlayingWeight;
    // With 3000 free and nothing playing, the 2600 cheer is the first candidate. If it starts, 400
    // is left and nothing else fits. If chance skips it and the 1850 one starts, 1150 is left,
    // which still allows the 1000 one.
    for (int i = m_aCheers.GetSize() - 1; i >= 0 && fresh < kMaxFreshCheers; --i)
    {
        CCrowdSound& cheer = *m_aCheers[i];
        if (cheer.IsPlaying() || !(cheer.GetWeight() < m_fFreeExcitement))
            continue;
        // An even chance each step, so cheers do not all start on the same step.
        if (DCR_GetRangedInteger(2) == 0)
            StartCheer(cheer, fresh);
    }
}

void CCrowdSoundManager::AddScore(float fAmount)
{
    if (!IsCrowdActiveInEvent())
        return;
    m_fPendingScore += fAmount;
    m_fPendingTime = RunningTime();
    FadeOutPlaying();
}

void CCrowdSoundManager::CueCheer()
{
    if (m_aImpress.IsEmpty() || !IsCrowdActiveInEvent())
        return;
    // The reference time stays 0 when a sound plays, so this gate does not space out later cues.
    if (!(RunningTime() - m_fCueReferenceTime > kCueGateSeconds))
        return;
    m_aImpress[PickIndex(m_aImpress.GetSize())]->Start();
}

void CCrowdSoundManager::CueReaction(int bDisappointed)
{
    if (m_aLaughing.IsEmpty() || m_aDisappointed.IsEmpty() || !IsCrowdActiveInEvent())
        return;
    // Both picks are made before the choice, which is why neither list may be empty.
    CCrowdSound* laughing = m_aLaughing[PickIndex(m_aLaughing.GetSize())];
    CCrowdSound* disappointed = m_aDisappointed[PickIndex(m_aDisappointed.GetSize())];
    (bDisappointed ? disappointed : laughing)->Start();
}

void CCrowdSoundManager::FadeOutPlaying()
{
    m_fFadeRequestTime = RunningTime();
    if (!m_bFadeEnabled)
        return;
    for (CCrowdSound* sound : m_aFading)
    {
        // A fade already under way is left alone, so repeated requests do not restart it.
        if (sound->IsPlaying() && !sound->IsFadingOut())
            sound->FadeOut(kFadeOutSeconds);
    }
}

// Works in two passes per candidate: the first only adds up what fading would free, the second
// fades. That way no cheer is faded for a candidate that would still not fit. With 300 free, a
// 1450 cheer fits if lighter ones with 500 and 800 left give way, since 1600 exceeds 1450.
int CCrowdSoundManager::StartHeaviestAffordableCheer(int nAboveIndex)
{
    if (!m_bFadeEnabled)
        return -1;
    for (int i = m_aCheers.GetSize() - 1; i > nAboveIndex && i >= 0; --i)
    {
        CCrowdSound& cheer = *m_aCheers[i];
        if (cheer.IsPlaying())
            continue;
        // Lighter playing cheers give their remaining weight back as they fade out.
        float free = m_fFreeExcitement;
        for (int j = 0; j < i && !(cheer.GetWeight() < free); ++j)
        {
            CCrowdSound& lighter = *m_aCheers[j];
            if (lighter.IsPlaying() && !lighter.IsFadingOut())
                free += lighter.GetRemainingWeight();
        }
        if (!(cheer.GetWeight() < free))
            continue;
        for (int j = 0; j < i && !(cheer.GetWeight() < m_fFreeExcitement); ++j)
        {
            CCrowdSound& lighter = *m_aCheers[j];
            if (!lighter.IsPlaying() || lighter.IsFadingOut())
                continue;
            // Moves the weight from playing to free, so the two still add up to the excitement
            // when StartCheer recomputes the free part.
            m_fFreeExcitement += lighter.GetRemainingWeight();
            m_fPlayingWeight -= lighter.GetRemainingWeight();
            lighter.FadeOut(kFadeOutSeconds);
        }
        // A throwaway counter: the limit on fresh cheers does not apply here.
        int fresh = 0;
        StartCheer(cheer, fresh);
        return i;
    }
    return -1;
}
