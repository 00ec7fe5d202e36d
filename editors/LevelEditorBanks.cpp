// The creature banks' keys of the round editor: store the creature under the cursor, spawn and hold
// a bank entry, flip through a bank with the wheel and delete the held creature's entry.
#include "editors/CreatureBanks.h"
#include "editors/LevelEditor.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <string>
#include <utility>

namespace
{
constexpr float kBankNoticeSeconds = 2.0f;

// For an empty bank the upper bound becomes 0, not -1, so std::clamp still gets a valid range and
// the result is 0. With 5 entries, index 7 becomes 4.
int Clamped(int nIndex, int nCount)
{
    return std::clamp(nIndex, 0, std::max(nCount - 1, 0));
}

CCreatureBanks::EBank HeldBankOf(const CPowderGroup& group)
{
    return group.m_nJellyType == JELLY_BOMB ? CCreatureBanks::kBombBank : CCreatureBanks::kDrobbleBank;
}
} // namespace

// This drops the link to the bank, not the body: the creature stays in the scene, but the wheel
// and Alt+R no longer act on it.
void CLevelEditor::LetGoOfHeldCreature()
{
    m_pHeldBankCreature = nullptr;
    m_nHeldBankEntry = -1;
}

void CLevelEditor::HandleBankKeys(CGameScene& scene)
{
    if (!m_pBanks)
        return;
    // A held creature the scene no longer has (a round key took every body) is forgotten.
    if (m_pHeldBankCreature && scene.m_Groups.Find(m_pHeldBankCreature) < 0)
        LetGoOfHeldCreature();
    const bool bAlt = m_Input.Held(VK_MENU);
    const bool bPlain = !bAlt && !m_Input.Held(VK_CONTROL) && !m_Input.Held(VK_SHIFT);
    if (bAlt && m_Input.Pressed('A'))
        StoreHoveredCreature();
    // Both places are clamped on each call before the spawn keys use them, because RemoveHeldEntry
    // can shorten a bank without touching its index.
    m_nDrobbleBankIndex = Clamped(m_nDrobbleBankIndex, m_pBanks->EntryCount(CCreatureBanks::kDrobbleBank));
    m_nBombBankIndex = Clamped(m_nBombBankIndex, m_pBanks->EntryCount(CCreatureBanks::kBombBank));
    if (bPlain && m_Input.Pressed(VK_F4))
        SpawnHeldCreature(scene, CCreatureBanks::kDrobbleBank, m_nDrobbleBankIndex);
    if (bPlain && m_Input.Pressed(VK_F8))
        SpawnHeldCreature(scene, CCreatureBanks::kBombBank, m_nBombBankIndex);
    if (bAlt && m_Input.Pressed('R') && m_pHeldBankCreature)
        RemoveHeldEntry();
    if (m_Input.WheelNotches() != 0 && m_pHeldBankCreature)
        WheelHeldCreature(scene, m_Input.WheelNotches());
    // The click is handled after the wheel and the delete key, so those still reach the held
    // creature in the update in which a button puts it down.
    const bool bButton = m_Input.ButtonPressed(kEditorLeftButton) ||
                         m_Input.ButtonPressed(kEditorRightButton) ||
                         m_Input.ButtonPressed(kEditorMiddleButton);
    if (bButton)
        LetGoOfHeldCreature();
    for (std::string& report : m_pBanks->TakeReports())
        ReportFile(std::move(report));
}

// The index must already be clamped by the caller. When the bank yields nothing, the result is
// null and the held creature and its entry number stay as they were.
CPowderGroup* CLevelEditor::SpawnHeldCreature(CGameScene& scene, int nBank, int nIndex)
{
    const auto bank = static_cast<CCreatureBanks::EBank>(nBank);
    CPowderGroup* pGroup = m_pBanks->Spawn(bank, m_vMouse, nIndex);
    if (!pGroup)
        return nullptr;
    pGroup->SetColorIndex(m_nCurrentColor);
    SettleNewGroup(scene, pGroup);
    m_pHeldBankCreature = pGroup;
    m_nHeldBankEntry = nIndex;
    return pGroup;
}

void CLevelEditor::StoreHoveredCreature()
{
    CPowderBall* pPowder = m_pHoveredBall ? m_pHoveredBall->m_pPowder : nullptr;
    CPowderGroup* pGroup = pPowder ? pPowder->m_pGroup : nullptr;
    if (!pGroup)
        return;
    const CCreatureBanks::EBank bank = CCreatureBanks::BankOf(*pGroup);
    // A group with an override colour goes through the sensei store. A negative place means that
    // nothing was stored, so neither the notice nor the renumbering below may happen.
    const int nPlace =
        pGroup->HasOverrideColor() ? m_pBanks->StoreSenseiGroup(*pGroup) : m_pBanks->StoreGroup(*pGroup);
    if (nPlace < 0)
        return;
    m_fAddedTimer = kBankNoticeSeconds;
    // A store before the held creature's entry moves that entry up one place.
    if (m_pHeldBankCreature && m_nHeldBankEntry >= 0 && HeldBankOf(*m_pHeldBankCreature) == bank &&
        nPlace <= m_nHeldBankEntry)
    {
        // An equal place counts too, because the new entry takes that place and pushes the held
        // one up: with entry 2 held, a store at 2 makes it 3. The bank's index follows, so the
        // next wheel turn starts from the right entry.
        ++m_nHeldBankEntry;
        (bank == CCreatureBanks::kBombBank ? m_nBombBankIndex : m_nDrobbleBankIndex) = m_nHeldBankEntry;
    }
}

void CLevelEditor::RemoveHeldEntry()
{
    m_fRemovedTimer = kBankNoticeSeconds;
    // The entry the creature came from, wherever stores since have moved it.
    if (m_nHeldBankEntry >= 0)
        m_pBanks->RemoveEntry(HeldBankOf(*m_pHeldBankCreature), m_nHeldBankEntry);
    LetGoOfHeldCreature();
}

void CLevelEditor::WheelHeldCreature(CGameScene& scene, int nNotches)
{
    // The bank is read from the group before the group is removed from the scene.
    const CCreatureBanks::EBank bank = HeldBankOf(*m_pHeldBankCreature);
    scene.RemovePowderGroup(m_pHeldBankCreature);
    ForgetPickedBodies();
    LetGoOfHeldCreature();
    // The reference writes the new place back to the bank's own index. The clamp stops at the ends
    // instead of wrapping: in a bank of 5, index 3 plus 3 notches gives 4.
    int& nIndex = bank == CCreatureBanks::kBombBank ? m_nBombBankIndex : m_nDrobbleBankIndex;
    nIndex = Clamped(nIndex + nNotches, m_pBanks->EntryCount(bank));
    SpawnHeldCreature(scene, bank, nIndex);
}
