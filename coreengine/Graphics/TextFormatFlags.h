#pragma once

// The engine's text alignment flags (0x10 word wrap, 0x200 right, 0x400 centred horizontally, 0x1000
// centred vertically) as the font renderer's: 0x400 -> 1, 0x200 -> 2, 0x1000 -> 4, 0x10 kept; no other
// bit passes.
unsigned ConvertTextFormatFlags(unsigned flags);
