#pragma once

#include "powder/Clips/ClipEventTypes.h"

#include <cstddef>
#include <cstdint>

// The byte layout of a game clip. All numbers are little-endian, floats IEEE 754 single precision.
//
// Header (kClipHeaderSize bytes): format word, theme, stage and event indices, 0xFFFFFFFF, score,
// the stunt flags, the talent flags, a reserved word, the cinematic flag, the event count N. Then N
// records: type, step and check count (kClipRecordHeadSize bytes) followed by a payload that depends on
// the type (ClipPayloadSize).

// Every clip written carries this word; cinematic readers also take the older cinematic word.
inline constexpr std::uint32_t kClipFormatWord = 0xCEEDF121u;
inline constexpr std::uint32_t kClipCinematicFormatWord = 0xCEEDF113u;
// Format words above these carry the score boards' and the floating camera's events.
inline constexpr std::uint32_t kClipFormatWithBoards = 0xCEEDF00Du;
inline constexpr std::uint32_t kClipFormatWithCamera = 0xCEEDF00Eu;

inline constexpr int kClipStuntFlagCount = 19;
inline constexpr int kClipTalentFlagCount = 12;

inline constexpr std::size_t kClipHeaderSize = 160;
inline constexpr std::size_t kClipRecordHeadSize = 12;
// A snapshot's payload: the ball count, then per ball position and velocity (8 bytes each), line
// index, segment, parameter and stiffness (4 bytes each).
inline constexpr std::size_t kClipSnapshotCountSize = 4;
inline constexpr std::size_t kClipSnapshotBallSize = 32;

// Payload bytes of a record other than a snapshot: 8 for the two-word types (words 3 and 4), none
// for type 22, else 28 (words 3 to 9).
constexpr std::size_t ClipPayloadSize(std::uint32_t dwType)
{
    if (dwType == CLIP_EVENT_AIM || dwType == CLIP_EVENT_PAIR)
        return 8;
    if (dwType == CLIP_EVENT_LOGIC_A)
        return 0;
    return 28;
}

// Header fields by byte offset.
inline constexpr std::size_t kClipOffsetFormat = 0;
inline constexpr std::size_t kClipOffsetTheme = 4;
inline constexpr std::size_t kClipOffsetStage = 8;
inline constexpr std::size_t kClipOffsetEvent = 12;
inline constexpr std::size_t kClipOffsetReservedA = 16;
inline constexpr std::size_t kClipOffsetScore = 20;
inline constexpr std::size_t kClipOffsetStunts = 24;
inline constexpr std::size_t kClipOffsetTalents = 100;
inline constexpr std::size_t kClipOffsetReservedB = 148;
inline constexpr std::size_t kClipOffsetCinematic = 152;
inline constexpr std::size_t kClipOffsetEventCount = 156;
