/*
 * Answers small requests from the rest of the game: the save folder, display names for the current
 * event, quitting, and the supply of faces. The name getters read the current level data, and
 * several leave their output untouched when there is nothing to name. Faces come from a pool that
 * ServeFaces sets up and installs behind an interface pointer; AllocateFace draws through that
 * pointer, FreeFace returns to the pool, and ReleaseFaces takes it all down in a fixed order.
 */
#include "coreengine/Diagnostics/AbsentHook.h"
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Diagnostics/ScreenDebugText.h"
#include "coreengine/FileIO/EngineFiles.h"
#include "coreengine/Graphics/Context.h"
#include "platform/shell/Shell.h"
#include "platform/win32/InputMessages.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/ProgramGlobals.h"
#include "powder/App/SaveFolder.h"
#include "powder/Effects/ClipOnPool.h"
#include "powder/Effects/FaceType.h"

namespace
{

constexpr char kSource[] = "GameManager";
// The last slot of the training names, and the fallback for numbers outside 0 to 10.
constexpr int kGeneralTraining = 11;
constexpr float kLinePhaseStep = 3.0f;
constexpr float kLinePhaseEnd = -12.0f;

struct TTypeName
{
    int nTargetType;
    const char* pszName;
};
constexpr TTypeName kEventTypeNames[] = {
    {20, "Master Shots"}, {30, "Freestyle"},         {40, "Diz Eduvor Oruzivoz"},
    {50, "Combo Rush"},   {60, "Pro Qualification"},
};

struct TDifficultyName
{
    const char* pszName;
    int nColourIndex;
};
// Indexed directly by the level's difficulty, so the order matters: 2 gives "Hard" with colour
// index 1.
constexpr TDifficultyName kDifficultyNames[] = {{"Easy", 3}, {"Medium", 12}, {"Hard", 1}, {"Extreme", 4}};

} // namespace

void GetSaveFolder(String& out)
{
    char folder[MAX_PATH] = {};
    if (SHGetFolderPathA(gMainWindow, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                         folder) != S_OK)
    {
        // Without a home folder the player's files stay beside the program rather than at the root.
        DebugLogAt("GetSaveFolder", kSource, __LINE__, "no user data folder; using the working folder");
        out = GetCurrentFolder() + "/RozarEzadeviz/";
    }
    else
        out = String(folder) + "/RozarEzadeviz/";
    // The result is ignored because the call also fails when the folder already exists, which is
    // the normal case.
    CreateDirectoryA(out.c_str(), nullptr);
}

void CGameManager::GetEventTypeName(String& out) const
{
    const CGameLevelData* level = GetCurrentLevelData();
    if (!level)
        return;
    if (level->m_nTargetType == CGameLevelData::kTrainingType)
    {
        out.Format("%s Training", GetTrainingName().c_str());
        return;
    }
    // A type missing from the table leaves the output as the caller passed it, as does a missing
    // level.
    for (const TTypeName& type : kEventTypeNames)
    {
        if (type.nTargetType == level->m_nTargetType)
            out = type.pszName;
    }
}

const String& CGameManager::GetTrainingName() const
{
    const CGameLevelData* level = GetCurrentLevelData();
    const int training = level ? level->m_nTrainingType : 0;
    if (training < 0 || training > kGeneralTraining - 1)
        return m_strTrainingNames[kGeneralTraining];
    return m_strTrainingNames[training];
}

void CGameManager::GetDifficultyName(String& out, int& nColourIndex) const
{
    const CGameLevelData* level = GetCurrentLevelData();
    // Neither output is written for a missing level or a difficulty outside 0 to 3, so callers
    // must set both beforehand.
    if (!level || level->m_nDifficulty < 0 || level->m_nDifficulty > 3)
        return;
    out = kDifficultyNames[level->m_nDifficulty].pszName;
    nColourIndex = kDifficultyNames[level->m_nDifficulty].nColourIndex;
}

void CGameManager::LoadEventName(String& out) const
{
    // Depends on the map folder left by the last selection.
    const String path = m_strMapFolder + "Name.txt";
    LoadNameFile(path.c_str(), out);
}

void CGameManager::RequestQuit()
{
    // Set before the message is posted, so the flag is already up when the window handles it;
    // without a window the flag alone carries the request.
    gExitRequested.store(1);
    if (gMainWindow)
        PostMessageW(gMainWindow, WM_CLOSE, 0, 0);
}

float CGameManager::StepLinePhase()
{
    m_fLinePhase -= kLinePhaseStep;
    // The phase runs 0, -3, -6, -9, -12 and back to 0: the step to -15 passes the end and restarts
    // the cycle.
    if (m_fLinePhase < kLinePhaseEnd)
        m_fLinePhase = 0.0f;
    return m_fLinePhase;
}

CJellyFace* CGameManager::AllocateFace()
{
    // The pool slot may be empty before ServeFaces or after ReleaseFaces; the result is then null
    // and callers must expect that.
    IFacePool* pPool = InstalledOrReported(m_pFacePool, "IFacePool");
    return pPool ? pPool->AllocateFace() : nullptr;
}

IComboVideoPlayer* CGameManager::GetComboVideoPlayer() const
{
    return InstalledOrReported(m_pComboVideo, "IComboVideoPlayer");
}

void CGameManager::FreeFace(CJellyFace* pFace)
{
    if (!pFace)
        return;
    // The face is cleared while it is still in use, before the pool can hand it out again.
    pFace->Clear();
    m_FacePool.Free(pFace, 1);
}

void CGameManager::LoadFaceTypes()
{
    // An already filled table is kept, so repeated calls do not load it twice.
    if (m_FaceTypes.IsEmpty())
        LoadFaceTypeTable(m_FaceTypes, m_strDataFolder);
}

void CGameManager::ServeFaces()
{
    if (m_pPooledFaces)
        return;
    if (!m_FacePool.IsInitialised())
        m_FacePool.Init(kFacePoolSize, 1);
    m_pPooledFaces = std::make_unique<CPooledFaces>(m_FacePool);
    // The slot only borrows the object that the unique pointer owns.
    m_pFacePool = m_pPooledFaces.get();
    m_pPooledFaces->WarmUp();
}

// The faces give their clip-ons back before the clip-on pool goes, and the types their media last.
void CGameManager::ReleaseFaces()
{
    m_FacePool.Release();
    if (m_pPooledFaces)
    {
        // Must come before the reset, or the slot would point to a deleted object. A pool
        // installed by someone else stays in place.
        if (m_pFacePool == m_pPooledFaces.get())
            m_pFacePool = nullptr;
        m_pPooledFaces.reset();
        gClipOnPool.Release();
    }
    DeleteFaceTypeTable(m_FaceTypes);
}

void CGameManager::DrawDebugLines()
{
    // Texts added to the shared list before this call are gone after it.
    gScreenDebugTexts.RemoveAll();
}
