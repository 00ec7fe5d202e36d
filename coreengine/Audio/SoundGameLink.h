#pragma once

// What the sound code needs of the game that runs it: the running game time (the crowd's clock), the
// window's active flag, and the level music's tempo for the beat clock. The game installs a link; tests
// and tools install fakes. Without one the clock stands at 0, the window counts as active and the music
// runs at 110 beats per minute with no offset.
class ISoundGameLink
{
public:
    virtual ~ISoundGameLink() = default;

    // Seconds of game time since the game started.
    virtual float GetRunningTime() const = 0;
    virtual int IsWindowActive() const = 0;
    // Beats per minute of the current level loop, its beats per second and its beat offset in beats.
    virtual float GetMusicTempo() const = 0;
    virtual float GetMusicBeatsPerSecond() const = 0;
    virtual float GetMusicBeatOffset() const = 0;
};

inline constexpr float kDefaultMusicTempo = 110.0f;
// Beats per second from beats per minute, as the game computes them.
inline constexpr float kBeatsPerSecondPerTempo = 0.016666668f;

// Installs the link (owned by the installer; null restores the defaults). Returns the previous one.
// Set before other threads use the sound.
ISoundGameLink* SetSoundGameLink(ISoundGameLink* pLink);
// The installed link, or the defaults; never null.
const ISoundGameLink& GetSoundGameLink();
