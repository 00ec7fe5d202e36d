/*
 * Remembers measured text boxes in a hash table with linear probing. The caller hashes a key once
 * and hands the same hash to Find and, after a miss, to Add. Entries are never removed singly,
 * only all at once, so a free slot reliably ends a probe. Add keeps at least half the slots free,
 * which keeps probes short and makes sure they end.
 */
#include "coreengine/Graphics/Font/MeasuredBoxCache.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <string_view>

namespace
{
constexpr std::size_t kFirstSlots = 64;

// The shifts of the running hash make the order count: the same two values combined the other way
// round give a different result.
std::uint64_t Combine(std::uint64_t hash, std::uint64_t value)
{
    return hash ^ (value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2));
}

// The slot index takes the low bits: every bit of the key reaches them.
std::uint64_t Avalanche(std::uint64_t hash)
{
    hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9ull;
    hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBull;
    return hash ^ (hash >> 31);
}

// Going through uint32 stops a negative low half from spreading its sign over the high one:
// Pair(0, -1) is 0x00000000FFFFFFFF.
std::uint64_t Pair(std::int32_t high, std::int32_t low)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) |
           static_cast<std::uint32_t>(low);
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
} // namespace

std::uint64_t CMeasuredBoxCache::Hash(const TKey& key)
{
    const std::string_view text(key.pText ? static_cast<const char*>(key.pText) : "",
                                key.pText ? key.bytes : 0);
    std::uint64_t hash = std::hash<std::string_view>{}(text);
    hash =
        Combine(hash, Pair(std::bit_cast<std::int32_t>(key.scale), std::bit_cast<std::int32_t>(key.spacing)));
    hash = Combine(hash, Pair(key.encoding, static_cast<std::int32_t>(key.flags)));
    hash = Combine(hash, Pair(key.layoutBox.left, key.layoutBox.top));
    hash = Combine(hash, Pair(key.layoutBox.right, key.layoutBox.bottom));
    return Avalanche(hash);
}

bool CMeasuredBoxCache::Matches(const TSlot& slot, const TKey& key, std::uint64_t hash)
{
    // Scale and spacing compare as bits, as they were hashed.
    const std::size_t bytes = key.pText ? key.bytes : 0;
    // The hash comes first as a cheap rejection, and the lengths must agree before memcmp reads
    // that many bytes from both texts.
    return slot.hash == hash && slot.bytes == bytes &&
           std::bit_cast<std::uint32_t>(slot.scale) == std::bit_cast<std::uint32_t>(key.scale) &&
           std::bit_cast<std::uint32_t>(slot.spacing) == std::bit_cast<std::uint32_t>(key.spacing) &&
           slot.encoding == key.encoding && slot.flags == key.flags &&
           SameRect(slot.layoutBox, key.layoutBox) &&
           (bytes == 0 || std::memcmp(slot.Text(), key.pText, bytes) == 0);
}

// The result points into the slot array, so it must not be kept across a later Add or Clear.
const CMeasuredBoxCache::TMeasured* CMeasuredBoxCache::Find(const TKey& key, std::uint64_t hash) const
{
    if (m_Slots.empty())
        return nullptr;
    // The size is a power of two, so the mask acts as a modulo: with 64 slots, hash 70 starts at
    // slot 6.
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask)
    {
        const TSlot& slot = m_Slots[i];
        if (!slot.used)
            return nullptr;
        if (Matches(slot, key, hash))
            return &slot.measured;
    }
}

void CMeasuredBoxCache::Add(const TKey& key, std::uint64_t hash, const TMeasured& measured)
{
    // Clearing at 1024 entries also bounds the array, which stops growing at 2048 slots.
    if (m_nCount >= kCapacity)
        Clear();
    // Grows before an insertion would fill more than half: 64 slots take 32 entries and the 33rd
    // doubles them. An empty table gets its first slots here too.
    if ((m_nCount + 1) * 2 > m_Slots.size())
        Grow();
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_Slots[i].used)
        i = (i + 1) & mask;
    TSlot& slot = m_Slots[i];
    const std::size_t bytes = key.pText ? key.bytes : 0;
    slot.hash = hash;
    slot.used = true;
    slot.scale = key.scale;
    slot.spacing = key.spacing;
    slot.encoding = key.encoding;
    slot.flags = key.flags;
    slot.layoutBox = key.layoutBox;
    slot.bytes = bytes;
    slot.measured = measured;
    // This limit must match the one in TSlot::Text, which picks the buffer by the length alone.
    if (bytes <= kInlineBytes)
    {
        if (bytes > 0)
            std::memcpy(slot.shortText.data(), key.pText, bytes);
        slot.longText.clear();
    }
    else
        slot.longText.assign(static_cast<const char*>(key.pText), bytes);
    ++m_nCount;
}

void CMeasuredBoxCache::Clear()
{
    // Only the flags are reset; the array keeps its size, so refilling it need not grow it again.
    for (TSlot& slot : m_Slots)
        slot.used = false;
    m_nCount = 0;
}

void CMeasuredBoxCache::Grow()
{
    std::vector<TSlot> old(std::max(kFirstSlots, m_Slots.size() * 2));
    old.swap(m_Slots);
    const std::size_t mask = m_Slots.size() - 1;
    for (TSlot& slot : old)
    {
        if (!slot.used)
            continue;
        // The stored hash saves reading the text again. The wider mask can move an entry: hash 70
        // goes from slot 6 of 64 to slot 70 of 128.
        std::size_t i = slot.hash & mask;
        while (m_Slots[i].used)
            i = (i + 1) & mask;
        m_Slots[i] = std::move(slot);
    }
}
