/*
 * Builds, empties, hands over and picks from one slot's list of decoded variants. Loading first
 * appends sources to the list and publishes the new count as its last step; GetVariant and
 * PickVariant take their range from that count, not from the list's own size. Emptying goes the
 * other way round: the count drops to 0 before the sources are deleted.
 */
#include "coreengine/Audio/SoundBankFile.h"

#include "coreengine/Audio/SoundServices.h"
#include "coreengine/Audio/SoundSource.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/math/Random.h"

namespace
{

// Past this many numbered files a slot stops looking: no sound has that many variants.
constexpr int kMaxNumberedVariants = 999;

// The text after the last '/' or '\'.
String LastPathComponent(const String& name)
{
    // The later of the two separators wins, since names mix both kinds. "Bomb
    // Explode\Bomb_Touched.wav" has its backslash at 12 and no slash (-1), so the cut is 12 and
    // "Bomb_Touched.wav" is left.
    const int slash = name.ReverseFind('/');
    const int backslash = name.ReverseFind('\\');
    const int cut = slash > backslash ? slash : backslash;
    return cut < 0 ? name : name.Mid(cut + 1, name.Length() - cut - 1);
}

// The numbered file: one digit and more ("_1"), or at least two ("_01").
String NumberedPath(const String& folder, const String& stem, bool twoDigits, int k)
{
    String number;
    if (twoDigits)
        number.Format("%02d", k);
    else
        number.Format("%d", k);
    return folder + stem + number + ".ogg";
}

} // namespace

// The slot owns the new source until Unload deletes it. The result of the source's own Load is not
// looked at, so a file that exists counts as present and a numbered search goes on past it.
int CSoundBankFile::AddVariantIfPresent(const String& path)
{
    if (!FileExists(path.c_str()))
        return 0;
    auto* source = new CMySoundSource();
    source->Load(path);
    m_aVariants.Add(source);
    return 1;
}

int CSoundBankFile::Load(const String& folder, const String& name, int bNumbered, int bNoRepeat)
{
    // Leaves before the settings or the list are touched, so the slot keeps what it had.
    if (!GetSoundSystem())
        return GetVariantCount();
    m_bNoRepeat = bNoRepeat;
    if (!bNumbered)
    {
        if (!AddVariantIfPresent(WithOggExtension(folder + name)))
            AddVariantIfPresent(WithOggExtension(folder + LastPathComponent(name)));
    }
    else
    {
        String stem = name;
        stem.RemoveExtension();
        // The number style is settled once, by looking for the file with a plain 1. For the stem
        // "Attach\drobble_attach_" without a "..._1.ogg" the loop starts at "..._01.ogg"; if that
        // is missing too, it ends at once with nothing added.
        const bool twoDigits = !FileExists(NumberedPath(folder, stem, false, 1).c_str());
        for (int k = 1; k <= kMaxNumberedVariants; ++k)
        {
            if (!AddVariantIfPresent(NumberedPath(folder, stem, twoDigits, k)))
                break;
        }
    }
    // Comes after the last addition, because readers may index the list as soon as they see the
    // count. Variants from an earlier Load are still in the list and are counted again: a second
    // Load adds to the slot and does not replace it.
    Publish();
    return GetVariantCount();
}

void CSoundBankFile::Unload()
{
    m_nPublished.store(0, std::memory_order_release);
    for (CMySoundSource* source : m_aVariants)
        delete source;
    m_aVariants.RemoveAll();
    m_nLastVariant = 0;
    m_bNoRepeat = 0;
}

void CSoundBankFile::TakeFrom(CSoundBankFile& other)
{
    // Without this test Unload would delete the very variants that are to be moved.
    if (&other == this)
        return;
    Unload();
    m_aVariants = std::move(other.m_aVariants);
    m_nLastVariant = other.m_nLastVariant;
    m_bNoRepeat = other.m_bNoRepeat;
    other.m_nPublished.store(0, std::memory_order_release);
    other.m_nLastVariant = 0;
    other.m_bNoRepeat = 0;
    Publish();
}

CMySoundSource* CSoundBankFile::GetVariant(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetVariantCount() ? m_aVariants.GetData()[nIndex] : nullptr;
}

CMySoundSource* CSoundBankFile::PickVariant(int* pVariant)
{
    const int count = GetVariantCount();
    if (count == 0)
        return nullptr;
    if (count == 1)
        return m_aVariants.GetData()[0];
    int chosen = pVariant ? *pVariant : -1;
    if (chosen == -1)
    {
        if (m_bNoRepeat)
        {
            // Draws from one value fewer than there are variants and steps over the last one. With
            // 4 variants and 2 played last, a draw of 0 or 1 stays and a draw of 2 becomes 3. The
            // last variant starts at 0, so the first random pick of a fresh slot is not variant 0.
            chosen = static_cast<int>(DCR_GetRangedInteger(static_cast<unsigned>(count - 1)));
            if (chosen >= m_nLastVariant)
                ++chosen;
        }
        else
        {
            chosen = static_cast<int>(DCR_GetRangedInteger(static_cast<unsigned>(count)));
        }
    }
    // A caller's own number may lie outside the list: with 4 variants, 7 becomes 3 and -5 becomes
    // 0.
    chosen = chosen < 0 ? 0 : (chosen >= count ? count - 1 : chosen);
    if (pVariant)
        *pVariant = chosen;
    m_nLastVariant = chosen;
    return m_aVariants.GetData()[chosen];
}
