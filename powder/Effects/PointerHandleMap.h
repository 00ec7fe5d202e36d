#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Objects' addresses to 32-bit handles, open-addressed in one array (linear probing, at most half
// full, erasing by shifting the run back, so no tombstones). Its memory stays when entries go: a
// level's thousands of owners are registered and retired at every load without a node each.
class CPointerHandleMap
{
public:
    // The handle stored for the address; null when the address is not in the map.
    const std::uint32_t* Find(const void* pKey) const;
    // Stores the handle for the address, in place of one stored before; a null address is not stored.
    void Insert(const void* pKey, std::uint32_t nHandle);
    // False when the address was not in the map.
    bool Erase(const void* pKey);
    std::size_t Size() const { return m_nCount; }

private:
    struct TEntry
    {
        const void* pKey = nullptr;
        std::uint32_t nHandle = 0;
    };

    std::size_t Mask() const { return m_Entries.size() - 1; }
    std::size_t HomeOf(const void* pKey) const;
    // The entry holding the address, or the empty entry that ends its run.
    std::size_t ProbeFor(const void* pKey) const;
    void Grow();
    // Moves later entries of the run into the hole so that every entry stays reachable from its home.
    void CloseHole(std::size_t nHole);

    std::vector<TEntry> m_Entries = std::vector<TEntry>(16);
    std::size_t m_nCount = 0;
};
