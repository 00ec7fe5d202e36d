/*
 * Converts between a round's flat records, where powder and ball numbers run through the whole
 * round, and separate entries whose references count from zero. Inserting and removing both split
 * the round into entries, change that list and join it again, so the round's numbers are rebuilt
 * rather than patched in place. CBallRenumbering carries the ball references in both directions,
 * working from ranges listed beforehand. A captured live group takes the same zero-based form and
 * can go straight into the list.
 */
#include "editors/CreatureBankRecords.h"

#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundXMLValues.h"

#include <cstdint>
#include <utility>

namespace
{
// Where each powder of the bank round starts in the round-wide ball numbering.
std::vector<int> FirstBallOfEachPowder(const CGameRound& bank)
{
    std::vector<int> first;
    // A running total of the counts before each powder: counts 3, 5 and 2 give first balls 0, 3
    // and 8.
    int nBall = 0;
    for (const PowderLoadInfo& powder : bank.m_Powders)
    {
        first.push_back(nBall);
        nBall += powder.m_nBallCount;
    }
    return first;
}

// Renumbers ball references from one numbering to another: the powder that holds the ball keeps
// it at the same offset.
class CBallRenumbering
{
public:
    // Each listed powder: its first ball before and after.
    void Add(int nFrom, int nCount, int nTo) { m_Ranges.push_back({nFrom, nCount, nTo}); }

    int operator()(int nBall) const
    {
        // Ranges are half open and the first match wins: with nFrom 10, nCount 4 and nTo 0, ball
        // 12 becomes 2, while ball 14 matches nothing here.
        for (const TRange& r : m_Ranges)
            if (nBall >= r.nFrom && nBall < r.nFrom + r.nCount)
                return r.nTo + (nBall - r.nFrom);
        // A reference outside the entry's powders stays unset rather than pointing into another entry.
        return -1;
    }

    void Apply(SpringLoadInfo& spring) const
    {
        spring.Ball0 = (*this)(spring.Ball0);
        spring.Ball1 = (*this)(spring.Ball1);
    }

    void Apply(ElementLoadInfo& element) const
    {
        element.Ball0 = (*this)(element.Ball0);
        element.Ball1 = (*this)(element.Ball1);
        element.Ball2 = (*this)(element.Ball2);
    }

    void Apply(PowderLoadInfo& powder) const
    {
        for (SpringLoadInfo& spring : powder.m_Springs)
            Apply(spring);
        for (ElementLoadInfo& element : powder.m_Elements)
            Apply(element);
    }

    void Apply(AttachmentLoadInfo& attachment) const
    {
        // A spring or element with a negative Ball0 is skipped whole, so its other references keep
        // their stored values.
        for (SpringLoadInfo& spring : attachment.Springs)
            if (spring.Ball0 >= 0)
                Apply(spring);
        for (ElementLoadInfo& element : attachment.Elements)
            if (element.Ball0 >= 0)
                Apply(element);
    }

private:
    struct TRange
    {
        int nFrom;
        int nCount;
        int nTo;
    };
    std::vector<TRange> m_Ranges;
};

// Moves an entry's powder and ball numbers by the offsets and gives it the group number.
void NumberEntry(TBankEntry& entry, int nGroup, int nFirstPowder, int nFirstBall)
{
    CBallRenumbering balls;
    int nLocal = 0;
    // The entry's ranges are all listed before the first reference is changed, so each one is
    // looked up by its old number exactly once.
    for (const PowderLoadInfo& powder : entry.powders)
    {
        balls.Add(nLocal, powder.m_nBallCount, nFirstBall + nLocal);
        nLocal += powder.m_nBallCount;
    }
    for (int k = 0; k < static_cast<int>(entry.powders.size()); ++k)
    {
        PowderLoadInfo& powder = entry.powders[k];
        powder.m_nIndex = nFirstPowder + k;
        powder.m_nGroup = nGroup;
        balls.Apply(powder);
        // Members are overwritten in place, so the group must already have one member place for
        // each powder.
        entry.group.m_Members[k] = static_cast<std::uint32_t>(nFirstPowder + k);
    }
    entry.group.m_nIndex = nGroup;
    for (AttachmentLoadInfo& attachment : entry.group.m_Attachments)
    {
        // Any negative number means no powder and becomes -1; adding the offset to it could name a
        // powder of an earlier entry. With nFirstPowder 4, powder 1 becomes 5.
        attachment.Powder0 = attachment.Powder0 >= 0 ? attachment.Powder0 + nFirstPowder : -1;
        attachment.Powder1 = attachment.Powder1 >= 0 ? attachment.Powder1 + nFirstPowder : -1;
        balls.Apply(attachment);
    }
}

int MemberPlace(const GroupLoadInfo& group, int nPowder)
{
    for (int k = 0; k < group.m_Members.GetSize(); ++k)
        if (static_cast<int>(group.m_Members[k]) == nPowder)
            return k;
    return -1;
}

// Takes the members in group order, wherever their powders are stored. With ball counts 3, 5 and 2
// and members {2, 0}, the ranges are 8..9 to 0..1 and 0..2 to 2..4, so ball 9 becomes 1 and ball 1
// becomes 3. The index and group numbers in the records keep their bank values until NumberEntry
// sets them.
TBankEntry EntryOfGroup(const CGameRound& bank, const GroupLoadInfo& group, const std::vector<int>& firstBall)
{
    TBankEntry entry;
    entry.group = group;
    CBallRenumbering balls;
    int nLocal = 0;
    for (std::uint32_t dwMember : group.m_Members)
    {
        const PowderLoadInfo& powder = bank.m_Powders[static_cast<int>(dwMember)];
        balls.Add(firstBall[dwMember], powder.m_nBallCount, nLocal);
        nLocal += powder.m_nBallCount;
        entry.powders.push_back(powder);
        // The range just added covers this powder's own balls; attachments can name two powders
        // and wait until the members are all listed.
        balls.Apply(entry.powders.back());
    }
    for (AttachmentLoadInfo& attachment : entry.group.m_Attachments)
    {
        // Looked up in the bank's record, whose members still carry round-wide numbers; a powder
        // outside the group gives -1.
        attachment.Powder0 = MemberPlace(group, attachment.Powder0);
        attachment.Powder1 = MemberPlace(group, attachment.Powder1);
        balls.Apply(attachment);
    }
    for (int k = 0; k < entry.group.m_Members.GetSize(); ++k)
        entry.group.m_Members[k] = static_cast<std::uint32_t>(k);
    return entry;
}
} // namespace

// Each ball adds its area without the factor pi, so radii 2 and 3 give 13.
float TBankEntry::Size() const
{
    float fSize = 0.0f;
    for (const PowderLoadInfo& powder : powders)
        for (float fRadius : powder.m_Radii)
            fSize += fRadius * fRadius;
    return fSize;
}

int TBankEntry::BallCount() const
{
    int nBalls = 0;
    for (const PowderLoadInfo& powder : powders)
        nBalls += powder.m_nBallCount;
    return nBalls;
}

std::vector<TBankEntry> SplitBankEntries(const CGameRound& bank)
{
    const std::vector<int> firstBall = FirstBallOfEachPowder(bank);
    std::vector<TBankEntry> entries;
    for (const GroupLoadInfo& group : bank.m_Groups)
        entries.push_back(EntryOfGroup(bank, group, firstBall));
    return entries;
}

void JoinBankEntries(CGameRound& bank, const std::vector<TBankEntry>& entries)
{
    // The entries own copies of their records, so the round can be emptied before it is filled
    // from them.
    bank.ClearLoadInfo();
    int nFirstPowder = 0;
    int nFirstBall = 0;
    for (int g = 0; g < static_cast<int>(entries.size()); ++g)
    {
        // NumberEntry changes its argument, so it gets a copy and the caller's entries stay
        // zero-based.
        TBankEntry entry = entries[g];
        NumberEntry(entry, g, nFirstPowder, nFirstBall);
        for (const PowderLoadInfo& powder : entry.powders)
            bank.m_Powders.Add(powder);
        bank.m_Groups.Add(entry.group);
        // After a first entry with 2 powders and 7 balls, the next one starts at powder 2 and ball
        // 7.
        nFirstPowder += static_cast<int>(entry.powders.size());
        nFirstBall += entry.BallCount();
    }
}

TBankEntry CaptureBankEntry(CPowderGroup& group)
{
    // Capture writes the numbers the powders and balls carry: the entry's own.
    int nBall = 0;
    // This has to come before both Capture calls, and it changes the live group itself.
    for (int k = 0; k < group.m_Powders.GetSize(); ++k)
    {
        CPowderBall& powder = *group.m_Powders[k];
        powder.m_nRoundIndex = k;
        for (CBasicBall* pBall : powder.m_Balls)
            pBall->m_nRoundIndex = nBall++;
    }
    TBankEntry entry;
    entry.group.Capture(group);
    entry.group.m_nIndex = 0;
    for (const CPowderBall* pPowder : group.m_Powders)
    {
        PowderLoadInfo powder;
        powder.Capture(*pPowder);
        powder.m_nGroup = 0;
        for (int i = 0; i < powder.m_nBallCount; ++i)
        {
            D3DXVECTOR2& vPos = powder.m_Positions[i];
            vPos = D3DXVECTOR2(AsWrittenRoundFloat(vPos.x), AsWrittenRoundFloat(vPos.y));
            // The line number and the three sticky values beside it are reset together, so nothing
            // tied to the scene's lines enters the bank.
            powder.m_StickyLines[i] = kNoStickyLine;
            powder.m_StickySegments[i] = 0;
            powder.m_StickyParams[i] = 0.0f;
            powder.m_StickyK[i] = 0.0f;
        }
        entry.powders.push_back(std::move(powder));
    }
    return entry;
}

int InsertBankEntry(CGameRound& bank, TBankEntry entry)
{
    std::vector<TBankEntry> entries = SplitBankEntries(bank);
    // Measured now, because the entry is moved from below.
    const float fSize = entry.Size();
    int nPlace = 0;
    // The search relies on entries already standing in size order. Among sizes 4, 9 and 9, a new 9
    // takes place 1.
    while (nPlace < static_cast<int>(entries.size()) && entries[nPlace].Size() < fSize)
        ++nPlace;
    entries.insert(entries.begin() + nPlace, std::move(entry));
    JoinBankEntries(bank, entries);
    return nPlace;
}

bool RemoveBankEntry(CGameRound& bank, int r)
{
    std::vector<TBankEntry> entries = SplitBankEntries(bank);
    // Splitting only made copies, so returning here leaves the round as it was.
    if (r < 0 || r >= static_cast<int>(entries.size()))
        return false;
    entries.erase(entries.begin() + r);
    JoinBankEntries(bank, entries);
    return true;
}
