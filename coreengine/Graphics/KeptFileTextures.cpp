/*
 * Keeps a list of textures with the file bytes they were made from, each entry owning one texture
 * reference. BeginLevel opens a load and clears the asked-for marks, Find and Keep set them, and
 * EndLevel drops the entries left unmarked. The list changes under m_Lock, while dropped entries
 * are moved to a local list and released after the lock is let go.
 */
#include "coreengine/Graphics/KeptFileTextures.h"

#include "coreengine/Graphics/GraphicsResource.h"

#include <algorithm>
#include <utility>

namespace
{
bool SameBytes(const std::vector<std::uint8_t>& kept, std::span<const std::uint8_t> file)
{
    // The sizes are compared first, so std::equal cannot read past the end of the shorter file.
    return kept.size() == file.size() && std::equal(kept.begin(), kept.end(), file.begin());
}
} // namespace

CKeptFileTextures::~CKeptFileTextures()
{
    ReleaseAll();
}

void CKeptFileTextures::BeginLevel(const String& level)
{
    std::vector<TEntry> others;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Level.EqualsNoCase(level))
            others.swap(m_Entries);
        for (TEntry& entry : m_Entries)
            entry.bAskedFor = false;
        m_Level = level;
        m_bLoadOpen = true;
    }
    // Releasing a texture can take the device's registry lock, so it waits until m_Lock is free
    // and the two are not nested.
    ReleaseEntries(others);
}

void CKeptFileTextures::EndLevel()
{
    std::vector<TEntry> unasked;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Entries asked for move to the front in their old order, leaving the rest as one tail to
        // cut off.
        const auto firstUnasked = std::stable_partition(m_Entries.begin(), m_Entries.end(),
                                                        [](const TEntry& entry) { return entry.bAskedFor; });
        unasked.assign(std::make_move_iterator(firstUnasked), std::make_move_iterator(m_Entries.end()));
        m_Entries.erase(firstUnasked, m_Entries.end());
        m_bLoadOpen = false;
    }
    ReleaseEntries(unasked);
}

CWGraphicsTexture* CKeptFileTextures::Find(std::span<const std::uint8_t> file, D3DFORMAT format)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_bLoadOpen)
        return nullptr;
    for (TEntry& entry : m_Entries)
    {
        if (entry.format == format && SameBytes(entry.file, file))
        {
            entry.bAskedFor = true;
            // The caller's reference is added under the lock, before another thread could drop the
            // entry and its texture.
            entry.pTexture->AddRef();
            return entry.pTexture;
        }
    }
    return nullptr;
}

void CKeptFileTextures::Keep(std::span<const std::uint8_t> file, D3DFORMAT format,
                             CWGraphicsTexture* pTexture)
{
    if (!pTexture)
        return;
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_bLoadOpen)
        return;
    pTexture->AddRef();
    // A new entry starts as asked for, so the EndLevel of this same load keeps it.
    m_Entries.push_back(TEntry{std::vector<std::uint8_t>(file.begin(), file.end()), format, pTexture, true});
}

void CKeptFileTextures::ReleaseAll()
{
    std::vector<TEntry> all;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // An open load stays open, so textures made later in it are still kept.
        all.swap(m_Entries);
    }
    ReleaseEntries(all);
}

std::size_t CKeptFileTextures::Count()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Entries.size();
}

void CKeptFileTextures::ReleaseEntries(std::vector<TEntry>& entries)
{
    for (TEntry& entry : entries)
        entry.pTexture->Release();
    entries.clear();
}
