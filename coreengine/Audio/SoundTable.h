#pragma once

// The game's fixed sound table: the file of every effect slot with its numbering and no-repeat
// settings, the slots loaded before the loader thread starts, and the music loops' files.

inline constexpr int kEffectSlotCount = 216;
inline constexpr int kMusicLoopCount = 13;
// The loop number that stands for no loop.
inline constexpr int kNoMusicLoop = kMusicLoopCount;

struct TSoundTableRow
{
    // Relative to the sounds folder, with either separator; null for a slot never assigned.
    const char* pszName;
    // The files carry the numbers 1, 2, ... (or 01, 02, ...) after the name's stem: one variant each.
    int bNumbered;
    // A random pick never repeats the variant played last.
    int bNoRepeat;
};

// Row of an effect slot (0 .. kEffectSlotCount - 1).
const TSoundTableRow& GetSoundTableRow(int nSlot);
// File name of a music loop (0 .. kMusicLoopCount - 1).
const char* GetMusicLoopName(int nLoop);

// The effect slots the game needs before loading has begun (menus, title, intro), in load order.
inline constexpr int kStartupSoundSlots[] = {186, 0,   119, 120, 200, 201, 184, 185, 156, 157,
                                             158, 159, 160, 161, 162, 163, 164, 165, 166, 167};
bool IsStartupSoundSlot(int nSlot);
