/*
 * Fills one fixed text buffer with either a rotating tip or the current event's star target, along
 * with a tip value read from the game menu. ShowTarget chooses between NextTip and FormatTarget.
 * Tips are copied unchanged, while the target runs through FormatTipText, a small formatter that
 * accepts texts only as arguments. Without a manager, menu or level the values fall back to 0.
 */
#include "powder/App/InfoLine.h"

#include "coreengine/Localization/LocalizedStringsBank.h"
#include "coreengine/Templates/String.h"
#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/Player/ProfileTalents.h"

#include <string>

namespace
{
// The tips by cycle counter, and the tip value each one shows with.
struct TTip
{
    int nString;
    int nValue;
};
constexpr TTip kTips[CInfoLine::kTipCount] = {
    {LS_TIP_SHARE_CLIP, 4},         {LS_TIP_KEEP_DOING_STUNTS, 0},   {LS_TIP_BADGE_HEADBAND, 1},
    {LS_TIP_SCORE_MULTIPLIER, 0},   {LS_TIP_BADGE_AIRSTRIKE_PIN, 2}, {LS_TIP_COMBO_TIMER, 0},
    {LS_TIP_BADGE_CHAIN_TROPHY, 3}, {LS_TIP_SEVERAL_STUNTS, 0},
};
constexpr int kTargetValue = 0;
constexpr int kStuntTarget = 1;
// In this language the number comes before the star count.
constexpr int kSwappedArgumentsLanguage = 2;

std::uint32_t TipValue(int nSlot)
{
    const IGameMenu* pMenu = gGlobalGameManager ? gGlobalGameManager->m_pGameMenu : nullptr;
    return pMenu ? static_cast<std::uint32_t>(pMenu->GetTipValue(nSlot)) : 0u;
}

// The step through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes
// 0x00E9, not 0xFFE9.
std::u16string Widen(const char* pText)
{
    std::u16string wide;
    for (; *pText; ++pText)
        wide += static_cast<char16_t>(static_cast<unsigned char>(*pText));
    return wide;
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// "d", "s" or "ls" after a '%': its length, 0 for anything else.
int ConversionLength(const char16_t* p)
{
    if (p[0] == u'd' || p[0] == u's')
        return 1;
    return p[0] == u'l' && p[1] == u's' ? 2 : 0;
}

// Four attempts are still too few without the talent; the fifth opens the target.
bool MayShowTarget()
{
    const int nAttempts = gGlobalGameManager ? gGlobalGameManager->m_nAttemptCounter : 0;
    return ProfileHasTalent(CInfoLine::kTargetTalent) != 0 || nAttempts > CInfoLine::kAttemptsBeforeTarget;
}
} // namespace

void FormatTipText(const char16_t* pFormat, const char16_t* pFirst, const char16_t* pSecond, char16_t* out,
                   int capacity)
{
    if (!out || capacity <= 0)
        return;
    const char16_t* apArgs[2] = {pFirst, pSecond};
    int nNextArg = 0;
    std::u16string result;
    for (const char16_t* p = pFormat ? pFormat : u""; *p; ++p)
    {
        // A '%' before anything else, as in "%x" or at the end of the text, counts as no
        // conversion and is copied like a normal character.
        const int nConversion = p[0] == u'%' ? ConversionLength(p + 1) : 0;
        if (nConversion > 0)
        {
            // A null argument adds nothing but still uses up its turn, so the next conversion gets
            // the next argument.
            if (nNextArg < 2 && apArgs[nNextArg])
                result += apArgs[nNextArg];
            ++nNextArg;
            // Stops on the conversion's last character, and the loop's own step moves past it: for
            // "%ls" two here and one there.
            p += nConversion;
        }
        else if (p[0] == u'%' && p[1] == u'%')
        {
            result += u'%';
            ++p;
        }
        else
        {
            result += *p;
        }
    }
    // One unit is kept for the terminator: with capacity 4, "abcdef" becomes "abc".
    std::size_t length = result.size() < static_cast<std::size_t>(capacity) ? result.size() : capacity - 1;
    if (length > 0 && length < result.size() && IsHighSurrogate(result[length - 1]))
        --length;
    result.copy(out, length);
    out[length] = 0;
}

CInfoLine::CInfoLine()
{
    SetText(u"   ");
}

// Tips are plain texts: copied as they stand, a '%' included.
void CInfoLine::SetText(const char16_t* pText)
{
    std::u16string_view text = pText ? pText : u"";
    std::size_t length = text.size() < kCapacity ? text.size() : kCapacity - 1;
    if (length > 0 && length < text.size() && IsHighSurrogate(text[length - 1]))
        --length;
    text.copy(m_szText, length);
    m_szText[length] = 0;
}

void CInfoLine::NextTip()
{
    const TTip& tip = kTips[m_nCycle];
    SetText(GetLocalizedStringsBank().GetString(tip.nString));
    m_dwValue = TipValue(tip.nValue);
    m_nCycle = (m_nCycle + 1) % kTipCount;
}

void CInfoLine::ShowTarget(int bThreeStars, int bNextTip)
{
    if (bNextTip)
    {
        NextTip();
        return;
    }
    m_dwValue = TipValue(kTargetValue);
    FormatTarget(bThreeStars);
    // Replaces the text just formatted; the target's tip value stays.
    if (!MayShowTarget())
        SetText(GetLocalizedStringsBank().GetString(LS_TIP_COME_BACK));
}

void CInfoLine::FormatTarget(int bThreeStars)
{
    const CGameLevelData* pLevel = gGlobalGameManager ? gGlobalGameManager->GetCurrentLevelData() : nullptr;
    // The targets are stored from one star up, so three stars read index 2.
    const int nStars = bThreeStars ? 3 : 2;
    const int nTarget = pLevel ? pLevel->m_nScoreTarget[nStars - 1] : 0;
    const bool bStunts = pLevel && pLevel->m_nTargetType == kStuntTarget;
    // Stunt counts are printed plainly and scores with commas. A negative score target becomes 0
    // first, since the unsigned cast would turn it into a huge number.
    String number;
    if (bStunts)
        number.Format("%d", nTarget);
    else
        number.SetNumberWithCommas(static_cast<std::uint64_t>(nTarget < 0 ? 0 : nTarget));
    const std::u16string stars = Widen(std::to_string(nStars).c_str());
    const std::u16string value = Widen(number.c_str());
    const char16_t* pFormat = GetLocalizedStringsBank().GetString(bStunts ? LS_TIP_STUNTS : LS_TIP_POINTS);
    // Conversions take arguments by position, so a language with the other word order needs them
    // passed the other way round.
    if (GetLocalizedStringsBank().GetLanguage() == kSwappedArgumentsLanguage)
        FormatTipText(pFormat, value.c_str(), stars.c_str(), m_szText, kCapacity);
    else
        FormatTipText(pFormat, stars.c_str(), value.c_str(), m_szText, kCapacity);
}
