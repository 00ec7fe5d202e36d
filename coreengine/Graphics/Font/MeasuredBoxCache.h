#pragma once

// The boxes a font has measured, keyed by everything a box depends on: the font's scale and letter
// spacing, the text's encoding, the flags, the layout box and the text's bytes. Menus and the HUD
// measure the same few texts every frame; a menu of a hundred lines looks a hundred up a frame, so the
// table is open-addressed in one array (a look-up touches one slot, and a short text lies in it).

#include "coreengine/Graphics/Font/TextLayout.h"
#include "platform/win32/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CMeasuredBoxCache
{
public:
    struct TKey
    {
        float scale;
        float spacing;
        int encoding;
        unsigned flags;
        RECT layoutBox;
        const void* pText; // null reads as empty
        std::size_t bytes;
    };
    struct TMeasured
    {
        RECT box;
        TTextLayout layout;
    };

    // Past this many boxes the cache starts again (a scrolling list of many texts).
    static constexpr std::size_t kCapacity = 1024;

    static std::uint64_t Hash(const TKey& key);
    // The box kept for the key (hashed by Hash), or null.
    const TMeasured* Find(const TKey& key, std::uint64_t hash) const;
    // Keeps the box for a key Find did not know.
    void Add(const TKey& key, std::uint64_t hash, const TMeasured& measured);
    void Clear();
    std::size_t GetCount() const { return m_nCount; }

private:
    // Texts up to this many bytes lie in their slot; longer ones in a string of their own.
    static constexpr std::size_t kInlineBytes = 48;
    struct TSlot
    {
        std::uint64_t hash = 0;
        bool used = false;
        float scale = 0.0f;
        float spacing = 0.0f;
        int encoding = 0;
        unsigned flags = 0;
        RECT layoutBox{};
        std::size_t bytes = 0;
        TMeasured measured{};
        std::array<char, kInlineBytes> shortText{};
        std::string longText;

        const char* Text() const { return bytes <= kInlineBytes ? shortText.data() : longText.data(); }
    };
    static bool Matches(const TSlot& slot, const TKey& key, std::uint64_t hash);
    void Grow();

    std::vector<TSlot> m_Slots; // a power of two, at least twice the count once anything is kept
    std::size_t m_nCount = 0;
};
