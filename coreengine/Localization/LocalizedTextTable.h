#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A fixed number of text slots, each either empty or holding one text (which may be the empty text).
// Indices outside the table read as empty and are ignored by writes.
class CLocalizedTextTable
{
public:
    explicit CLocalizedTextTable(int count = 0) { Reset(count); }

    // Replaces every slot by `count` empty ones.
    void Reset(int count);
    int GetSize() const { return static_cast<int>(m_slots.size()); }

    bool IsEmpty(int index) const { return Get(index) == nullptr; }
    // The slot's text, or null when the slot is empty. Valid until the slot changes.
    const char16_t* Get(int index) const;
    void Set(int index, std::u16string text);
    // Gives every empty slot a copy of `text`.
    void FillEmpty(std::u16string_view text);

private:
    bool Holds(int index) const { return index >= 0 && index < GetSize(); }

    std::vector<std::optional<std::u16string>> m_slots;
};
