/*
 * Holds four creature banks as rounds in memory, spawns their groups into the scene and writes a
 * bank's whole file after each change. Storing runs from BankOf, which picks the bank, through
 * Store, which captures and inserts the group, to Write; removal joins that path at Write. Load
 * fills each slot, with an empty round if need be, and storing and removing rely on this because
 * they use the slot without a null test. The outcome of each write waits as text until TakeReports
 * collects it.
 */
#include "editors/CreatureBanks.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/math/Random.h"
#include "editors/CreatureBankRecords.h"
#include "editors/EditorOverlayFile.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/EditorFiles/EditorOverlay.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Round/GameRound.h"

#include <filesystem>
#include <system_error>

namespace
{
// Indexed by EBank, so the names must stay in the enum's order.
constexpr const char* kFileNames[CCreatureBanks::kBankCount] = {"DrobbleBank.XML", "BombBank.XML",
                                                                "FragmentBank.XML", "SenseiBank.XML"};
constexpr char kDamagedSuffix[] = ".damaged";

// InstallPath appends "Creatures/" with no separator, so the folder must end in a slash, as the
// fallback does.
std::string DataFolder()
{
    if (gGlobalGameManager && !gGlobalGameManager->m_strDataFolder.IsEmpty())
        return gGlobalGameManager->m_strDataFolder.c_str();
    return "Data/";
}

// A refused bank file is kept beside the new one, so what it held can still be mended by hand.
void KeepDamagedFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return;
    // The error code keeps a failure from throwing: it is logged and the caller goes on to save.
    // An earlier file with the suffix is replaced.
    std::filesystem::rename(path, path + kDamagedSuffix, error);
    if (error)
        DebugLog("creature banks: the damaged %s could not be kept aside: %s\n", path.c_str(),
                 error.message().c_str());
}

void PlaceStill(CPowderGroup& group, const D3DXVECTOR2& vPoint)
{
    // The shift is measured from the centre, so that is brought up to date first: centre (3, 4)
    // and point (10, 4) move each ball by (7, 0).
    group.UpdateCenterAndVelocity();
    group.UpdateBoundingRadius();
    const D3DXVECTOR2 vShift = vPoint - group.m_vCentre;
    for (CPowderBall* pPowder : group.m_Powders)
        for (CBasicBall* pBall : pPowder->m_Balls)
        {
            pBall->m_vPos += vShift;
            // The previous position follows the ball, so the jump leaves no difference between the
            // two.
            pBall->m_vPrevPos = pBall->m_vPos;
            pBall->m_vVel = D3DXVECTOR2(0.0f, 0.0f);
        }
    group.UpdateCenterAndVelocity();
}
} // namespace

CCreatureBanks::CCreatureBanks()
{
    Load();
}

CCreatureBanks::~CCreatureBanks()
{
    Release();
}

const char* CCreatureBanks::FileName(EBank bank)
{
    return kFileNames[bank];
}

std::string CCreatureBanks::InstallPath(EBank bank)
{
    return DataFolder() + "Creatures/" + kFileNames[bank];
}

void CCreatureBanks::Load()
{
    Release();
    for (int b = 0; b < kBankCount; ++b)
    {
        CGameRound* pRound = nullptr;
        TRoundFileProblem problem;
        if (!LoadRoundFile(String(InstallPath(static_cast<EBank>(b)).c_str()), &pRound, &problem))
        {
            pRound = new CGameRound();
            // Only a problem that is set and does not end the level marks the bank damaged, which
            // makes the first write move the old file aside.
            m_abDamaged[b] = problem.IsSet() && !problem.m_bEndsLevel;
            if (m_abDamaged[b])
                DebugLog("creature banks: %s\n", problem.Describe().c_str());
        }
        m_apRounds[b] = pRound;
    }
}

void CCreatureBanks::Release()
{
    for (CGameRound*& pRound : m_apRounds)
    {
        delete pRound;
        // Cleared through the reference, so a second Release deletes nothing and EntryCount and
        // Spawn see an empty slot.
        pRound = nullptr;
    }
}

int CCreatureBanks::EntryCount(EBank bank) const
{
    return m_apRounds[bank] ? m_apRounds[bank]->m_Groups.GetSize() : 0;
}

CPowderGroup* CCreatureBanks::Spawn(EBank bank, const D3DXVECTOR2& vPoint, int i)
{
    CGameRound* pRound = m_apRounds[bank];
    if (!pRound || i < 0 || i >= pRound->m_Groups.GetSize())
        return nullptr;
    // SpawnNextGroup takes no entry number; the round's spawn index chooses it.
    pRound->m_nSpawnIndex = i;
    CPowderGroup* pGroup = pRound->SpawnNextGroup();
    if (pGroup)
        PlaceStill(*pGroup, vPoint);
    return pGroup;
}

CPowderGroup* CCreatureBanks::SpawnFragment(const D3DXVECTOR2& vPoint)
{
    const int nCount = EntryCount(kFragmentBank);
    // Returns before drawing, so a random number is never asked for from an empty range.
    if (nCount == 0)
        return nullptr;
    return Spawn(kFragmentBank, vPoint,
                 static_cast<int>(DCR_GetRangedInteger(static_cast<unsigned>(nCount))));
}

CCreatureBanks::EBank CCreatureBanks::BankOf(const CPowderGroup& group)
{
    if (group.m_nJellyType == JELLY_BOMB)
        return kBombBank;
    if (group.m_nJellyType != JELLY_DROBBLE)
        return kBankCount;
    // Tested before the powder count, so a marked Drobble of one powder goes to the sensei bank
    // and not to the fragments.
    if (group.HasOverrideColor())
        return kSenseiBank;
    return group.m_Powders.GetSize() == 1 ? kFragmentBank : kDrobbleBank;
}

int CCreatureBanks::StoreGroup(CPowderGroup& group)
{
    const EBank bank = BankOf(group);
    if (bank == kSenseiBank)
        return StoreSenseiGroup(group);
    // kBankCount is one past the last slot and must not reach Store, which indexes with it.
    return bank == kBankCount ? -1 : Store(bank, group);
}

int CCreatureBanks::StoreSenseiGroup(CPowderGroup& group)
{
    // Tested before the bank is cleared, so a refused group leaves the stored sensei in place.
    if (!group.HasOverrideColor() || group.m_Powders.IsEmpty())
        return -1;
    m_apRounds[kSenseiBank]->ClearLoadInfo();
    return Store(kSenseiBank, group);
}

int CCreatureBanks::Store(EBank bank, CPowderGroup& group)
{
    if (group.m_Powders.IsEmpty())
        return -1;
    const int nPlace = InsertBankEntry(*m_apRounds[bank], CaptureBankEntry(group));
    Write(bank);
    // The place is the one in memory and is returned even if the file was not saved; only the
    // reports tell that.
    return nPlace;
}

bool CCreatureBanks::RemoveEntry(EBank bank, int r)
{
    if (!RemoveBankEntry(*m_apRounds[bank], r))
        return false;
    Write(bank);
    return true;
}

int CCreatureBanks::Write(EBank bank)
{
    const String path = OverlayFileOf(String(InstallPath(bank).c_str()));
    if (path.IsEmpty())
    {
        DebugLog("creature banks: %s cannot be written into the editor's folder\n", kFileNames[bank]);
        m_Reports.push_back(std::string("refused: ") + kFileNames[bank] + " cannot be written");
        return 0;
    }
    if (m_abDamaged[bank])
    {
        KeepDamagedFile(path.c_str());
        // Cleared so that later writes do not move the newly saved file aside as well.
        m_abDamaged[bank] = false;
    }
    // The round's own question about a changed CRC may be asked; No keeps the bank in memory only.
    const int bWritten = SaveRoundFile(path, m_apRounds[bank]);
    ForgetEditorOverlayListing();
    m_Reports.push_back(bWritten ? std::string("wrote ") + path.c_str()
                                 : std::string("refused: ") + kFileNames[bank] + " was not saved");
    return bWritten;
}

std::vector<std::string> CCreatureBanks::TakeReports()
{
    return std::exchange(m_Reports, {});
}
