#include "powder/App/LeaderboardInfo.h"

#include "powder/Online/SteamClient.h"

#include <cstdio>
#include <cwctype>

DynArray<LBInfo> gLeaderboardInfos;

namespace
{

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
    return *a == *b;
}

// The catalogue as the online client mirrors it; the catalogue's names are plain ASCII.
class CClientCatalogue final : public ILeaderboardCatalogue
{
public:
    int GetBoardCount() const override { return gLeaderboardInfos.GetSize(); }
    TLeaderboardCatalogueEntry GetBoard(int nIndex) const override
    {
        const LBInfo& row = gLeaderboardInfos[nIndex];
        TLeaderboardCatalogueEntry entry;
        entry.dwId = static_cast<std::uint32_t>(row.nId);
        std::size_t i = 0;
        for (; i + 1 < sizeof entry.szName && row.szName[i]; ++i)
            entry.szName[i] =
                row.szName[i] > 0 && row.szName[i] < 0x80 ? static_cast<char>(row.szName[i]) : '?';
        entry.szName[i] = '\0';
        return entry;
    }
};

const CClientCatalogue gClientCatalogue;

void BuildWhenEmpty()
{
    if (gLeaderboardInfos.IsEmpty())
        InitLeaderboardInfos();
}

} // namespace

void InitLeaderboardInfos()
{
    gSteamClient.SetLeaderboardCatalogue(&gClientCatalogue);
    for (const char* pszName : kGlobalBoards)
    {
        LBInfo row;
        row.nId = gLeaderboardInfos.GetSize() + 1;
        Widen(pszName, row.szName);
        gLeaderboardInfos.Add(row);
    }
}

LBInfo GetLeaderboardInfo(int nIndex)
{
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

LBInfo FindLeaderboardInfo(int nPart, int nStage, int nEvent)
{
    const int nIndex = FindLeaderboardIndex(nPart, nStage, nEvent);
    return nIndex >= 0 ? gLeaderboardInfos[nIndex] : LBInfo();
}

void ClearLeaderboardInfos()
{
    gLeaderboardInfos.RemoveAll();
}
