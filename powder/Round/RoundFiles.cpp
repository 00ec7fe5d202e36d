// Loading a level's rounds from its round files, and saving them back.

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/FileOverlay.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/XML/XMLParser.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/KeptRoundFiles.h"
#include "powder/Round/RoundFileChecks.h"
#include "powder/Round/RoundFileIO.h"
#include "powder/Round/RoundLevelCompanions.h"
#include "powder/Round/RoundTutorialElements.h"
#include "powder/Scene/GameScene.h"

#include <cstdint>
#include <memory>
#include <span>

namespace
{
// The game mode in which the sensei guides every round.
constexpr int kGuidedGameMode = 20;

String RoundFilePath(const String& folder, int nFileNumber)
{
    String path;
    path.Format("%sRound%d.XML", folder.c_str(), nFileNumber);
    return path;
}

// The file a read of the path gets: the editors' copy when their overlay holds it, so a refusal
// names the file the designer must mend.
std::string FileReadFor(const String& path)
{
    std::string diskPath;
    if (FindInFileOverlay(path.c_str(), diskPath) == IFileOverlay::EAnswer::kHeld)
        return diskPath;
    return path.c_str();
}

void ReportRefusedRound(const TRoundFileProblem& problem)
{
    DebugLog("round file refused: %s\n", problem.Describe().c_str());
}
} // namespace

TRoundFileProblem ReadRoundBuffer(CGameRound& round, const void* pData, std::size_t nSize,
                                  const char* pszName)
{
    CXMLParser parser;
    parser.SetCallback(&round);
    const HRESULT hr = parser.ParseBuffer(pData, nSize);
    TRoundFileProblem problem = round.m_ReadProblem;
    if (!problem.IsSet() && hr != S_OK)
        problem.m_Reason = "the XML could not be read";
    if (!problem.IsSet())
    {
        problem.m_Reason = CheckAllGroups(round);
        problem.m_nLine = round.GetLine();
    }
    if (problem.IsSet())
        problem.m_File = pszName ? pszName : "";
    else
        problem = TRoundFileProblem();
    return problem;
}

std::string TRoundFileProblem::Describe() const
{
    return m_File + " line " + std::to_string(m_nLine) + ": " + m_Reason;
}

int LoadRoundFile(const String& path, CGameRound** ppRound, TRoundFileProblem* pProblem)
{
    *ppRound = nullptr;
    CMemoryStream stream;
    // A missing file is the ordinary end of a level's rounds, not damage.
    if (!LoadGameFile(path.c_str(), stream, 1))
        return 0;
    TRoundFileProblem problem;
    std::unique_ptr<CGameRound> pRead =
        GetKeptRoundFiles().Read(path, std::span<const std::uint8_t>(stream.GetData(), stream.GetSize()),
                                 FileReadFor(path).c_str(), problem);
    if (pRead && pRead->m_Powders.IsEmpty())
    {
        problem.m_File = FileReadFor(path);
        problem.m_Reason = "it holds no powders, so the level's rounds end before it";
        problem.m_bEndsLevel = true;
    }
    if (problem.IsSet())
    {
        ReportRefusedRound(problem);
        if (pProblem)
            *pProblem = problem;
        return 0;
    }
    CGameRound* pRound = pRead.release();
    CGameScene* pScene = gGlobalPointerToScene;
    if (pScene && pScene->m_nGameMode == kGuidedGameMode)
        AddGuidingEnforcerToRound(*pRound);
    pRound->CalculateCRC();
    pRound->m_dwSavedCRC = pRound->m_dwCurrentCRC;
    LinkTutorialElementsOfRound(*pRound);
    *ppRound = pRound;
    return 1;
}

namespace
{
void DeleteAllRounds(CGameScene& scene)
{
    for (CGameRound*& pRound : scene.m_Rounds)
    {
        delete pRound;
        pRound = nullptr;
    }
    scene.m_Rounds.RemoveAll();
    scene.m_pCurrentRound = nullptr;
}

// Each round of the list from nFirst on briefly becomes the current round while its clips load.
void LoadClipsOfRounds(CGameScene& scene, int nFirst, int nEnd)
{
    CGameRound* pCurrent = scene.m_pCurrentRound;
    for (int k = nFirst; k < nEnd; ++k)
    {
        scene.m_pCurrentRound = scene.m_Rounds[k];
        GetLevelRoundCompanions().LoadRoundClips(*scene.m_Rounds[k]);
    }
    scene.m_pCurrentRound = pCurrent;
}

CGameRound* MakeStandIn(int nRoundNumber)
{
    auto* pRound = new CGameRound();
    pRound->m_nRoundNumber = nRoundNumber;
    pRound->m_bStandsInForDamagedFile = 1;
    return pRound;
}

// Round files numbered from 1 without gaps: the first missing file (or one without powders) ends the
// level. A damaged file does not: it is reported and an empty round keeps its place.
void LoadEveryRound(CGameScene& scene, const String& folder, TLevelRoundsResult& result)
{
    DeleteAllRounds(scene);
    for (int nFile = 1;; ++nFile)
    {
        CGameRound* pRound = nullptr;
        TRoundFileProblem problem;
        if (LoadRoundFile(RoundFilePath(folder, nFile), &pRound, &problem))
        {
            pRound->m_nRoundNumber = nFile - 1;
            scene.m_Rounds.Add(pRound);
            ++result.m_nLoaded;
            continue;
        }
        if (problem.m_bEndsLevel)
            result.m_EndedBy = problem;
        if (!problem.IsSet() || problem.m_bEndsLevel)
            break;
        result.m_Damaged.push_back(problem);
        scene.m_Rounds.Add(MakeStandIn(nFile - 1));
    }
    GetLevelRoundCompanions().CalculateLevelCRC(scene);
    LoadClipsOfRounds(scene, 0, scene.m_Rounds.GetSize());
}

// The current round again from its file; when that no longer loads the round as it was stays.
void ReloadCurrentRound(CGameScene& scene, const String& folder, TLevelRoundsResult& result)
{
    const int nPosition = scene.m_pCurrentRound ? scene.m_Rounds.Find(scene.m_pCurrentRound) : -1;
    if (nPosition < 0)
    {
        DebugLog("round reload: the current round is not in the level's round list\n");
        return;
    }
    CGameRound* pRound = nullptr;
    TRoundFileProblem problem;
    if (!LoadRoundFile(RoundFilePath(folder, nPosition + 1), &pRound, &problem))
    {
        if (problem.m_bEndsLevel)
            result.m_EndedBy = problem;
        else if (problem.IsSet())
            result.m_Damaged.push_back(problem);
        DebugLog("round reload: Round%d.XML does not load; the round is kept as it was\n", nPosition + 1);
        return;
    }
    delete scene.m_Rounds[nPosition];
    pRound->m_nRoundNumber = nPosition;
    scene.m_Rounds[nPosition] = pRound;
    scene.m_pCurrentRound = pRound;
    ++result.m_nLoaded;
    GetLevelRoundCompanions().CalculateLevelCRC(scene);
    LoadClipsOfRounds(scene, nPosition, nPosition + 1);
}
} // namespace

TLevelRoundsResult LoadLevelRounds(const String& folder, int all)
{
    TLevelRoundsResult result;
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return result;
    if (all)
        LoadEveryRound(*pScene, folder, result);
    else
        ReloadCurrentRound(*pScene, folder, result);
    // A level always has a round.
    if (pScene->m_Rounds.IsEmpty())
        pScene->m_Rounds.Add(new CGameRound());
    return result;
}

void SaveLevelRounds(const String& folder, int all)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    for (int k = 0; k < pScene->m_Rounds.GetSize(); ++k)
    {
        CGameRound* pRound = pScene->m_Rounds[k];
        if (!all && pRound != pScene->m_pCurrentRound)
            continue;
        // Saving the empty stand-in would overwrite the damaged file, which may still be mended by hand.
        if (pRound->m_bStandsInForDamagedFile)
        {
            DebugLog("round save: Round%d.XML was refused when loaded and is left as it is\n", k + 1);
            continue;
        }
        SaveRoundFile(RoundFilePath(folder, k + 1), pRound);
    }
}
