#include "coreengine/Localization/LocalizedStringIds.h"

#include "coreengine/XML/SAXCallback.h"

namespace
{

struct TLocalizedStringRow
{
    int id;
    const char* name;
};

constexpr TLocalizedStringRow kRows[] = {
#define LS_ROW(name, id) {id, #name},
#include "coreengine/Localization/LocalizedStringRows.h"
#undef LS_ROW
};

constexpr bool EveryIdEqualsItsIndex()
{
    int index = 0;
    for (const TLocalizedStringRow& row : kRows)
    {
        if (row.id != index++)
            return false;
    }
    return true;
}

// The string files address texts by row name, and the tables by id: a gap or a swapped row would
// silently attach every later text to the wrong id.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == LS_Last + 1, "one row per id and LS_Last");
static_assert(EveryIdEqualsItsIndex(), "every id must equal its row's index");

} // namespace

const char* GetLocalizedStringIdName(int id)
{
    if (id < 0 || id > LS_Last)
        return nullptr;
    return kRows[id].name;
}

int FindLocalizedStringId(const char16_t* name, int length)
{
    for (int id = 0; id < LS_Last; ++id)
    {
        if (MatchXMLName(kRows[id].name, name, length))
            return id;
    }
    return -1;
}
