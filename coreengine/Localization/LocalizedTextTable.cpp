/*
 * Tells an empty slot from a slot holding the empty text: Get gives null for the first and a
 * pointer to "" for the second, so FillEmpty leaves an empty text alone.
 */
#include "coreengine/Localization/LocalizedTextTable.h"

#include <utility>

void CLocalizedTextTable::Reset(int count)
{
    m_slots.clear();
    // A negative count gives no slots.
    m_slots.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
}

const char16_t* CLocalizedTextTable::Get(int index) const
{
    if (!Holds(index))
        return nullptr;
    const std::optional<std::u16string>& slot = m_slots[static_cast<std::size_t>(index)];
    return slot ? slot->c_str() : nullptr;
}

void CLocalizedTextTable::Set(int index, std::u16string text)
{
    if (Holds(index))
        m_slots[static_cast<std::size_t>(index)] = std::move(text);
}

void CLocalizedTextTable::FillEmpty(std::u16string_view text)
{
    for (std::optional<std::u16string>& slot : m_slots)
    {
        if (!slot)
            slot.emplace(text);
    }
}
