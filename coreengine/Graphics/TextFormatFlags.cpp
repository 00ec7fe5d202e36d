/*
 * Translates text alignment bits one by one: 0x1410 becomes 4 | 1 | 0x10 = 0x15.
 */
#include "coreengine/Graphics/TextFormatFlags.h"

unsigned ConvertTextFormatFlags(unsigned flags)
{
    unsigned converted = 0;
    if (flags & 0x400u)
        converted |= 1u;
    if (flags & 0x200u)
        converted |= 2u;
    if (flags & 0x1000u)
        converted |= 4u;
    return converted | (flags & 0x10u);
}
