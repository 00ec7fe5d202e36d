/*
 * Keeps the table that ties each leaderboard id to its event and name, and shows it to the online
 * client through a small adapter. The table fills itself: a lookup on an empty one first adds the
 * global boards, and asking for an event without a row appends it. Public functions take the lock,
 * while the helpers that touch the table expect it to be held already.
 */
#include "powder/App/LeaderboardInfo.h"

#include "powder/Online/SteamClient.h"

#include <cstdio>
#include <cwctype>
#include <mutex>

DynArray<LBInfo> gLeaderboardInfos;

namespace
{

// The loader thread registers the events of the catalogue it loads while the main thread's online
// client reads the rows: every read and append holds this lock, and rows are handed out as copies,
// since an append may move the table.
std::mutex gLeaderboardInfosLock;

// The order matters: it gives ids 1 to 3, and the leaderboard reader takes ids up to 3 as global.
constexpr const char* kGlobalBoards[] = {"Total Views", "Total Stunts", "Best Combo Ever"};

void Widen(const char* pszText, wchar_t (&szOut)[LBInfo::kNameLength])
{
    int i = 0;
    for (; pszText[i] && i + 1 < LBInfo::kNameLength; ++i)
        szOut[i] = static_cast<wchar_t>(static_cast<unsigned char>(pszText[i]));
    szOut[i] = L'\0';
}

bool EqualsNoCase(const wchar_t* a, const wchar_t* b)
{
    for (; *a && *b; ++a, ++b)
    {
        if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b)))
            return false;
    }
    // Equal only when both ended together, so "Event 1" does not match "Event 12".
    return *a == *b;
}

// The catalogue as the online client mirrors it; the catalogue's names are plain ASCII.
class CClientCatalogue final : public ILeaderboardCatalogue
{
public:
    int GetBoardCount() const override
    {
        const std::lock_guard<std::mutex> lock(gLeaderboardInfosLock);
        return gLeaderboardInfos.GetSize();
    }
    TLeaderboardCatalogueEntry GetBoard(int nIndex) const override
    {
        // Takes no lock here, because GetLeaderboardInfo does and a std::mutex must not be locked
        // twice by one thread.
        const LBInfo row = GetLeaderboardInfo(nIndex);
        TLeaderboardCatalogueEntry entry;
        entry.dwId = static_cast<std::uint32_t>(row.nId);
        std::size_t i = 0;
        // Cuts the name to the client's buffer and turns anything outside ASCII into '?'.
        for (; i + 1 < sizeof entry.szName && row.szName[i]; ++i)
            entry.szName[i] =
                row.szName[i] > 0 && row.szName[i] < 0x80 ? static_cast<char>(row.szName[i]) : '?';
        entry.szName[i] = '\0';
        return entry;
    }
};

const CClientCatalogue gClientCatalogue;

// Installs the client's catalogue and appends the global boards' rows.
void AppendGlobalRows()
{
    gSteamClient.SetLeaderboardCatalogue(&gClientCatalogue);
    for (const char* pszName : kGlobalBoards)
    {
        LBInfo row;
        // Taken before the row is added, so the row at index 0 gets id 1.
        row.nId = gLeaderboardInfos.GetSize() + 1;
        Widen(pszName, row.szName);
        gLeaderboardInfos.Add(row);
    }
}

void BuildWhenEmpty()
{
    if (gLeaderboardInfos.IsEmpty())
        AppendGlobalRows();
}

// The caller holds the lock. The event is found by its formatted name, not by its numbers. After
// the three global rows the first event lands at index 3 with id 4.
int FindOrAppendEventRow(int nPart, int nStage, int nEvent)
{
    BuildWhenEmpty();
    LBInfo row;
    FormatEventLeaderboardName(row.szName, nPart, nStage, nEvent);
    for (int i = 0; i < gLeaderboardInfos.GetSize(); ++i)
    {
        if (EqualsNoCase(gLeaderboardInfos[i].szName, row.szName))
            return i;
    }
    row.nId = gLeaderboardInfos.GetSize() + 1;
    row.nPart = nPart;
    row.nStage = nStage;
    row.nEvent = nEvent;
    return gLeaderboardInfos.Add(row);
}

} // namespace

void InitLeaderboardInfos()
{
    // Does not test for an empty table, so it belongs before the first lookup, which would add the
    // same rows itself.
    const std::lock_guard<std::mutex> lock(gLeaderboardInfosLock);
    AppendGlobalRows();
}

LBInfo GetLeaderboardInfo(int nIndex)
{
    const std::lock_guard<std::mutex> lock(gLeaderboardInfosLock);
    BuildWhenEmpty();
    return nIndex >= 0 && nIndex < gLeaderboardInfos.GetSize() ? gLeaderboardInfos[nIndex] : LBInfo();
}

void FormatEventLeaderboardName(wchar_t (&szOut)[LBInfo::kNameLength], int nPart, int nStage, int nEvent)
{
    char szName[LBInfo::kNameLength];
    std::snprintf(szName, sizeof szName, "Part %d - Stage %d - Event %d", nPart + 1, nStage + 1, nEvent + 1);
    Widen(szName, szOut);
}

int FindLeaderboardIndex(int nPart, int nStage, int nEvent)
{
    const std::lock_guard<std::mutex> lock(gLeaderboardInfosLock);
    return FindOrAppendEventRow(nPart, nStage, nEvent);
}

LBInfo FindLeaderboardInfo(int nPart, int nStage, int nEvent)
{
    // One lock covers both the search and the copy, so no append can move the table between them.
    const std::lock_guard<std::mutex> lock(gLeaderboardInfosLock);
    const int nIndex = FindOrAppendEventRow(nPart, nStage, nEvent);
    return nIndex >= 0 ? gLeaderboardInfos[nIndex] : LBInfo();
}

void ClearLeaderboardInfos()
{
    const std::lock_guard<std::mutex> lock(gLeaderboardInfosLock);
    gLeaderboardInfos.RemoveAll();
}
