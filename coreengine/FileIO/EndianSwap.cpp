#include "coreengine/FileIO/EndianSwap.h"

#include <algorithm>
#include <cstddef>

std::atomic<int> gSwapBytes{0};

namespace
{

void* SwapValues(void* p, int count, std::size_t width)
{
    if (count <= 0 || gSwapBytes.load(std::memory_order_relaxed) == 0)
        return p;
    auto* bytes = static_cast<unsigned char*>(p);
    for (int i = 0; i < count; ++i, bytes += width)
        std::reverse(bytes, bytes + width);
    return bytes;
}

unsigned char* AsRecord(void* p)
{
    return static_cast<unsigned char*>(p);
}

// The walk goes on from where each swap routine says it stopped. Those answer p itself when nothing is
// swapped, so with swapping off only the skip items ('c') move the walk on: the result is a record
// size only while gSwapBytes is set.
unsigned char* SwapItem(unsigned char* p, char code, int count)
{
    switch (code)
    {
    case 'c':
        return p + static_cast<std::size_t>(std::max(count, 0));
    case 's':
        return AsRecord(Swap16(p, count));
    case 'i':
    case 'f':
        return AsRecord(Swap32(p, count));
    case 'd':
    case 'q':
        return AsRecord(Swap64(p, count));
    default:
        return p;
    }
}

int ReadCount(const char*& layout)
{
    if (*layout < '0' || *layout > '9')
        return 1;
    int count = 0;
    while (*layout >= '0' && *layout <= '9')
    {
        count = std::min(count * 10 + (*layout - '0'), 1 << 24);
        ++layout;
    }
    return count;
}

// Steps past the ')' that closes a group whose text starts at `layout`.
const char* SkipGroup(const char* layout)
{
    for (int depth = 1; *layout != '\0'; ++layout)
    {
        if (*layout == '(')
            ++depth;
        else if (*layout == ')' && --depth == 0)
            return layout + 1;
    }
    return layout;
}

} // namespace

void* Swap16(void* p, int count)
{
    return SwapValues(p, count, 2);
}

void* Swap32(void* p, int count)
{
    return SwapValues(p, count, 4);
}

void* Swap64(void* p, int count)
{
    return SwapValues(p, count, 8);
}

void* SwapByLayout(void* p, const void* limit, const char* layout, int repeat, const char** layoutEnd)
{
    unsigned char* record = AsRecord(p);
    const char* stop = layout;
    for (; repeat > 0; --repeat)
    {
        const char* item = layout;
        for (;;)
        {
            const int count = ReadCount(item);
            const char code = *item;
            if (code == '\0' || code == ')')
                break;
            ++item;
            if (code == '(' && count <= 0)
                item = SkipGroup(item);
            else if (code == '(')
                record = AsRecord(SwapByLayout(record, limit, item, count, &item));
            else
                record = SwapItem(record, code, count);
        }
        stop = (*item == ')') ? item + 1 : layout;
    }
    if (layoutEnd != nullptr)
        *layoutEnd = stop;
    return record;
}
