#pragma once

#include <cstdint>

// The kinds of decision a game clip records (word 0 of an event). Each recording site builds its event
// with its type; playback asks for the same type at the same place.
enum EClipEventType : std::uint32_t
{
    CLIP_EVENT_CHARGE = 1, // key: 0 begin charge, 1 cancel, 2 quick launch
    CLIP_EVENT_LAUNCH = 2, // launch at full charge or with a talent
    CLIP_EVENT_SWITCH = 3, // switch to the body in the aim direction
    CLIP_EVENT_FLIP = 4,
    CLIP_EVENT_STUNT = 5,         // key: the stunt type; words 3, 4 its position
    CLIP_EVENT_MERGE = 6,         // never played back
    CLIP_EVENT_STRIKE = 7,        // key: the group's number; word 5 the struck powder ball (float)
    CLIP_EVENT_PICKUP_LOSS = 8,   // key: the group's number
    CLIP_EVENT_AIM = 10,          // words 3, 4 the unit aim direction
    CLIP_EVENT_IGNITION = 11,     // key: the group's number; words 5 to 8 matched bit for bit
    CLIP_EVENT_LINE_PHASE = 12,   // opening: key the line's index, word 5 its animation phase
    CLIP_EVENT_ENTRY = 13,        // a timed group entry
    CLIP_EVENT_ROUND_START = 15,  // never recorded
    CLIP_EVENT_PAIR = 16,         // never recorded; the file keeps words 3 and 4 only
    CLIP_EVENT_LAUNCH_MARK = 18,  // never recorded; counts as a launch
    CLIP_EVENT_CLOCK = 19,        // opening, twice: the slow motion, then the clock
    CLIP_EVENT_RANDOM_STATE = 20, // opening: words 5 and 6 the counted generator's z and w words
    CLIP_EVENT_BILLBOARD = 21,    // key: 0 shown, 1 dismissed
    CLIP_EVENT_LOGIC_A = 22,      // no payload in the file
    CLIP_EVENT_MENU_SLOW = 23,
    CLIP_EVENT_IDENTITY = 24, // always first: key the level or round CRC
    CLIP_EVENT_LOGIC_B = 25,
    CLIP_EVENT_SCORE_BOARDS = 26,
    CLIP_EVENT_CAMERA = 28,
    CLIP_EVENT_TALK_BUBBLE = 29,
    CLIP_EVENT_SMILE = 30,
    CLIP_EVENT_SNAPSHOT = 31, // word 5: the snapshot's index in the recorder's table
    CLIP_EVENT_ANSWER = 32,
};

// Types a clip may hold; a clip naming any other is damaged.
inline constexpr std::uint64_t kKnownClipEventTypes =
    (1ull << 1) | (1ull << 2) | (1ull << 3) | (1ull << 4) | (1ull << 5) | (1ull << 6) | (1ull << 7) |
    (1ull << 8) | (1ull << 10) | (1ull << 11) | (1ull << 12) | (1ull << 13) | (1ull << 15) | (1ull << 16) |
    (1ull << 18) | (1ull << 19) | (1ull << 20) | (1ull << 21) | (1ull << 22) | (1ull << 23) | (1ull << 24) |
    (1ull << 25) | (1ull << 26) | (1ull << 28) | (1ull << 29) | (1ull << 30) | (1ull << 31) | (1ull << 32);

constexpr bool IsKnownClipEventType(std::uint32_t dwType)
{
    return dwType < 64 && ((kKnownClipEventTypes >> dwType) & 1u) != 0;
}

// Types that mean the player acted: a launch, a flip or an entry lies between two snapshots.
constexpr bool IsClipActionEventType(std::uint32_t dwType)
{
    return dwType == CLIP_EVENT_CHARGE || dwType == CLIP_EVENT_LAUNCH || dwType == CLIP_EVENT_FLIP ||
           dwType == CLIP_EVENT_ENTRY || dwType == CLIP_EVENT_LAUNCH_MARK;
}

// Loss events that playback must take in their own step; one left behind means the replay drifted.
constexpr bool IsClipLossEventType(std::uint32_t dwType)
{
    return dwType == CLIP_EVENT_STRIKE || dwType == CLIP_EVENT_PICKUP_LOSS || dwType == CLIP_EVENT_IGNITION;
}

// The opening events' float words (bit i set: word i holds a float), which a readable clip must
// hold finite. The first clock event holds the slow motion (time scale and target scale as floats,
// then the ramp-in, ramp-out and hold frame counts and the ramp's frame counter); the second the clock
// (the flip timer twice, scene time, real time and frame time as floats, then the frame counter and
// the flip count).
inline constexpr std::uint32_t kSlowMotionEventFloatWords = (1u << 3) | (1u << 4);
inline constexpr std::uint32_t kClockEventFloatWords =
    (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7);
inline constexpr std::uint32_t kLinePhaseEventFloatWords = 1u << 5;
