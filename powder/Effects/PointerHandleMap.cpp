/*
 * Stores address-to-handle pairs in one array, starting each search at the slot the address hashes
 * to and stepping forward, wrapping at the end. Find, Insert and Erase share that probe, which
 * stops at the address or at an empty slot. Insert grows the array before it passes half full, so
 * a probe meets an empty slot and ends.
 */
#include "powder/Effects/PointerHandleMap.h"

#include "powder/Effects/AddressHash.h"

#include <utility>

std::size_t CPointerHandleMap::HomeOf(const void* pKey) const
{
    return HashAddress(pKey) & Mask();
}

std::size_t CPointerHandleMap::ProbeFor(const void* pKey) const
{
    std::size_t i = HomeOf(pKey);
    while (m_Entries[i].pKey && m_Entries[i].pKey != pKey)
        i = (i + 1) & Mask();
    return i;
}

const std::uint32_t* CPointerHandleMap::Find(const void* pKey) const
{
    if (!pKey)
        return nullptr;
    // The result points into m_Entries, so it holds only until the next Insert or Erase.
    const TEntry& entry = m_Entries[ProbeFor(pKey)];
    return entry.pKey ? &entry.nHandle : nullptr;
}

void CPointerHandleMap::Insert(const void* pKey, std::uint32_t nHandle)
{
    // A null address would read as an empty entry.
    if (!pKey)
        return;
    // With 16 slots the eighth entry still fits (2 * 8 = 16); at the ninth the array doubles to
    // 32.
    if (2 * (m_nCount + 1) > m_Entries.size())
        Grow();
    TEntry& entry = m_Entries[ProbeFor(pKey)];
    if (!entry.pKey)
        ++m_nCount;
    entry.pKey = pKey;
    entry.nHandle = nHandle;
}

bool CPointerHandleMap::Erase(const void* pKey)
{
    if (!pKey)
        return false;
    const std::size_t nSlot = ProbeFor(pKey);
    if (!m_Entries[nSlot].pKey)
        return false;
    CloseHole(nSlot);
    --m_nCount;
    return true;
}

void CPointerHandleMap::Grow()
{
    // The length stays a power of two, which Mask() relies on.
    std::vector<TEntry> old(2 * m_Entries.size());
    old.swap(m_Entries);
    for (const TEntry& entry : old)
    {
        if (entry.pKey)
            m_Entries[ProbeFor(entry.pKey)] = entry;
    }
}

void CPointerHandleMap::CloseHole(std::size_t nHole)
{
    for (std::size_t i = (nHole + 1) & Mask(); m_Entries[i].pKey; i = (i + 1) & Mask())
    {
        // The entry may fill the hole only if the hole lies on its way from home (cyclically).
        const std::size_t nHome = HomeOf(m_Entries[i].pKey);
        // With 16 slots, a hole at 15 and an entry at 1: home 14 gives 3 >= 2, so it moves; home 0
        // gives 1 >= 2, so it stays.
        if (((i - nHome) & Mask()) >= ((i - nHole) & Mask()))
        {
            m_Entries[nHole] = m_Entries[i];
            nHole = i;
        }
    }
    m_Entries[nHole] = TEntry();
}
