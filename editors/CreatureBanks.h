#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

class CGameRound;
class CPowderGroup;

// The level editor's library of ready-made creatures: four round files in the game's data folder
// under "Creatures/", each entry one group with its powders. The designer spawns entries at the
// mouse, stores the creature under the cursor and deletes entries; every change is written back to
// the bank's file at once (into the editors' overlay, never the install). The game does not use them.
class CCreatureBanks
{
public:
    enum EBank
    {
        kDrobbleBank,
        kBombBank,
        kFragmentBank,
        kSenseiBank,
        kBankCount
    };

    CCreatureBanks();
    ~CCreatureBanks();
    CCreatureBanks(const CCreatureBanks&) = delete;
    CCreatureBanks& operator=(const CCreatureBanks&) = delete;

    // Reads the four banks. A missing file, one without powders or one that is refused gives an empty
    // bank; a refused file is kept as "<name>.damaged" before a write replaces it.
    void Load();
    void Release();

    // Entry i of the bank spawned at the point, still and centred there; null when there is none or
    // the scene has no room for it.
    CPowderGroup* SpawnDrobble(const D3DXVECTOR2& vPoint, int i) { return Spawn(kDrobbleBank, vPoint, i); }
    CPowderGroup* SpawnBomb(const D3DXVECTOR2& vPoint, int i) { return Spawn(kBombBank, vPoint, i); }
    CPowderGroup* SpawnSensei(const D3DXVECTOR2& vPoint, int i) { return Spawn(kSenseiBank, vPoint, i); }
    // A random entry of the fragment bank; null when it is empty.
    CPowderGroup* SpawnFragment(const D3DXVECTOR2& vPoint);
    CPowderGroup* Spawn(EBank bank, const D3DXVECTOR2& vPoint, int i);

    // The bank a live group belongs in: bombs, the marked sensei, one-powder fragments and Drobbles;
    // kBankCount for a group of another kind.
    static EBank BankOf(const CPowderGroup& group);
    // Stores the group in its bank and writes the bank; the place it took, or -1 when the group
    // belongs in no bank.
    int StoreGroup(CPowderGroup& group);
    // A marked group replaces whatever the sensei bank held; -1 for an unmarked group.
    int StoreSenseiGroup(CPowderGroup& group);
    // Deletes entry r and writes the bank; false when there is no entry r.
    bool RemoveDrobble(int r) { return RemoveEntry(kDrobbleBank, r); }
    bool RemoveBomb(int r) { return RemoveEntry(kBombBank, r); }
    bool RemoveEntry(EBank bank, int r);

    // What the writes since the last call did, one line per file ("wrote <path>", "refused: ...").
    std::vector<std::string> TakeReports();

    int EntryCount(EBank bank) const;
    const CGameRound& Round(EBank bank) const { return *m_apRounds[bank]; }
    // The bank's path as the game names it ("<data folder>Creatures/<file>").
    static std::string InstallPath(EBank bank);
    static const char* FileName(EBank bank);

private:
    int Store(EBank bank, CPowderGroup& group);
    // 1 when the bank's file now holds the bank.
    int Write(EBank bank);

    std::array<CGameRound*, kBankCount> m_apRounds{};
    std::array<bool, kBankCount> m_abDamaged{};
    std::vector<std::string> m_Reports;
};
