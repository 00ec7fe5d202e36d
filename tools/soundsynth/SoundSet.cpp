/*
 * Builds the list of sound files, pairing each path with a closure that renders its samples when
 * called, so building the list makes no audio. Effect slots pass through a timbre picked from the
 * name, two notes picked from the slot number and a computed length to one of the instruments.
 * Music loops and crowd sounds go to their own renderers. Random seeds come from a hash of the
 * name or path, so a file's samples don't depend on the order in which the closures run.
 */
#include "tools/soundsynth/SoundSet.h"

#include "coreengine/Audio/SoundTable.h"
#include "tools/soundsynth/MusicLoops.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace soundsynth
{

namespace
{

std::string Lower(std::string text)
{
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool Has(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

// The table's name as a path below "Sounds/" without its extension.
std::string StemOf(const char* name)
{
    // "Bounce\drobble_bounce_large_.wav" becomes "Bounce/drobble_bounce_large_". Without a dot,
    // rfind gives npos and substr keeps the whole name.
    std::string stem = name;
    std::replace(stem.begin(), stem.end(), '\\', '/');
    return stem.substr(0, stem.rfind('.'));
}

// Expects lowercase text and returns 0 to 4. The first word in list order wins, not the first in
// the text.
int SizeOf(const std::string& lower)
{
    const char* sizes[] = {"tiny", "small", "medium", "large", "big", "giant", "huge", "mammoth"};
    for (int i = 0; i < 8; ++i)
    {
        // The last four words fold onto the same scale: "big" (4) gives 2, "giant" 3, "huge" 4,
        // and "mammoth" (7) would give 5 but is capped at 4.
        if (Has(lower, sizes[i]))
            return std::min(4, i < 4 ? i : i - 2);
    }
    // Names without a size word count as medium.
    return 2;
}

// Seconds for one variant. The spread is a fixed fraction from 0 to 0.99, so lengths look varied
// yet repeat on every run: slot 20, variant 1 gives 751 % 100 = 51, or 0.51, and a bell of about
// 1.11 s.
float LengthOf(enTimbre timbre, int slot, int variant, int size)
{
    const float spread = static_cast<float>((slot * 37 + variant * 11) % 100) / 100.0f;
    switch (timbre)
    {
    case enTimbre::Thump:
        return 0.15f + 0.12f * static_cast<float>(size) + 0.1f * spread;
    case enTimbre::Click:
        return 0.1f + 0.15f * spread;
    case enTimbre::Whoosh:
    case enTimbre::Voice:
        return 0.4f + 0.6f * spread;
    case enTimbre::Crowd:
        return 1.0f + 0.5f * spread;
    case enTimbre::Bell:
    case enTimbre::Chord:
        break;
    }
    return 0.7f + 0.8f * spread;
}

// The path is borrowed from the static strings inside CrowdFiles, so copies of this struct stay
// valid after that function returns.
struct TCrowdFile
{
    const char* path;
    enum
    {
        kCheer,
        kImpress,
        kLaugh,
        kGroan
    } kind;
    float size; // 0 .. 1
};

std::vector<TCrowdFile> CrowdFiles()
{
    static const char* kAlternates[] = {"500",  "750",  "900",  "1000", "1250", "1300", "1350",
                                        "1600", "1900", "2000", "2300", "2500", "2800", "3000",
                                        "3500", "3800", "4000", "5000", "5500"};
    // Filled on the first call and kept for the whole run, because the returned entries point into
    // these strings.
    static std::vector<std::string> names;
    if (names.empty())
    {
        for (int i = 1; i <= 10; ++i)
            names.push_back("Sounds/Crowd/Cheers/Crowd_" + std::to_string(i) + ".ogg");
        for (const char* weight : kAlternates)
            names.push_back(std::string("Sounds/Crowd/Crowd_") + weight + ".ogg");
        for (int i = 1; i <= 3; ++i)
            names.push_back("Sounds/Crowd/Crowd_Impress" + std::to_string(i) + ".ogg");
        for (int i = 1; i <= 5; ++i)
            names.push_back("Sounds/Crowd/people-laughing-" + std::to_string(i) + ".ogg");
        for (int i = 1; i <= 2; ++i)
            names.push_back("Sounds/Crowd/Crowd_Disappointed_" + std::to_string(i) + ".ogg");
    }
    // Pointers are taken only once the names are complete, since a growing vector would move its
    // strings and leave them dangling. These loops must use the same order and counts as the ones
    // above (10, 19, 3, 5, 2), because the index simply walks on.
    std::vector<TCrowdFile> files;
    std::size_t at = 0;
    // Dividing by the count less one makes the sizes run from 0 to exactly 1 within each group.
    for (int i = 0; i < 10; ++i)
        files.push_back({names[at++].c_str(), TCrowdFile::kCheer, static_cast<float>(i) / 9.0f});
    for (int i = 0; i < 19; ++i)
        files.push_back({names[at++].c_str(), TCrowdFile::kCheer, static_cast<float>(i) / 18.0f});
    for (int i = 0; i < 3; ++i)
        files.push_back({names[at++].c_str(), TCrowdFile::kImpress, static_cast<float>(i) / 2.0f});
    for (int i = 0; i < 5; ++i)
        files.push_back({names[at++].c_str(), TCrowdFile::kLaugh, static_cast<float>(i) / 4.0f});
    for (int i = 0; i < 2; ++i)
        files.push_back({names[at++].c_str(), TCrowdFile::kGroan, static_cast<float>(i)});
    return files;
}

// The size stretches the length and also sets a cheer's intensity or the pitch of the other kinds.
// A laugh of size 0.5 lasts 1.625 s at 225 Hz.
Samples RenderCrowd(const TCrowdFile& file, std::uint32_t seed)
{
    CSynthRandom random(seed);
    switch (file.kind)
    {
    case TCrowdFile::kCheer:
        // Heavier cheers last longer: 2 to 6 s.
        return Cheer(2.0f + 4.0f * file.size, file.size, random);
    case TCrowdFile::kImpress:
        return Impress(1.0f + 0.25f * file.size, 180.0f + 40.0f * file.size, random);
    case TCrowdFile::kLaugh:
        return Laughter(1.5f + 0.25f * file.size, 200.0f + 50.0f * file.size, random);
    case TCrowdFile::kGroan:
        break;
    }
    return Groan(1.5f + 0.5f * file.size, 170.0f + 30.0f * file.size, random);
}

// 32-bit FNV-1a; the unsigned multiplication is meant to wrap. Seeds and stream serials both come
// from it, so any change here alters the output files. Reading bytes as unsigned char keeps the
// result the same whether or not plain char is signed.
std::uint32_t HashOf(const std::string& text)
{
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

} // namespace

// The order of the tests is part of the rule, as the first match wins: "Voices\vfx_jump_.wav" also
// contains "jump" but must be a voice, not a thump. Names that match nothing, the empty one
// included, become bells.
enTimbre TimbreOf(const std::string& name)
{
    const std::string lower = Lower(name);
    if (Has(lower, "crowd"))
        return enTimbre::Crowd;
    if (Has(lower, "whoosh") || Has(lower, "confetti") || Has(lower, "flip") || Has(lower, "spiral"))
        return enTimbre::Whoosh;
    if (Has(lower, "voices") || Has(lower, "sensei") || Has(lower, "announcer") || Has(lower, "vfx_") ||
        Has(lower, "_voice") || Has(lower, "esrb"))
        return enTimbre::Voice;
    if (Has(lower, "bounce") || Has(lower, "stick") || Has(lower, "goldbag") || Has(lower, "bomb") ||
        Has(lower, "slam") || Has(lower, "ballistic") || Has(lower, "liquid") || Has(lower, "jump") ||
        Has(lower, "attach") || Has(lower, "cloud") || Has(lower, "explo") || Has(lower, "stamp") ||
        Has(lower, "impact") || Has(lower, "land"))
        return enTimbre::Thump;
    if (Has(lower, "navigation") || Has(lower, "mainmonitor") || Has(lower, "hud/") ||
        Has(lower, "drobbletv") || Has(lower, "clock") || Has(lower, "ting") || Has(lower, "ticker") ||
        Has(lower, "blink") || Has(lower, "popup") || Has(lower, "switch"))
        return enTimbre::Click;
    if (Has(lower, "title") || Has(lower, "intro") || Has(lower, "splash") || Has(lower, "logo") ||
        Has(lower, "theme") || Has(lower, "unlock"))
        return enTimbre::Chord;
    return enTimbre::Bell;
}

// Both notes lie in 60 to 83. Slots with the same first note differ in slot / 24, and since 5
// shares no factor with 24 their second notes differ too. Slot 25 gives 61 and 60 + (5 + 1 + 7) %
// 24 = 73.
void SignatureOf(int slot, int& firstNote, int& secondNote)
{
    // 24 x 24 pairs cover the 216 slots without repeating one.
    firstNote = 60 + slot % 24;
    secondNote = 60 + (slot / 24 * 5 + slot % 24 + 7) % 24;
}

// Even slots get two variants, odd slots three.
int VariantCountOf(int slot)
{
    return 2 + slot % 2;
}

bool UsesTwoDigits(int slot)
{
    return slot % 5 == 0;
}

Samples RenderEffect(int slot, int variant)
{
    const TSoundTableRow& row = GetSoundTableRow(slot);
    // A slot without a name is rendered as if its name were empty.
    const std::string name = row.pszName ? row.pszName : "";
    const enTimbre timbre = TimbreOf(name);
    int first = 0;
    int second = 0;
    SignatureOf(slot, first, second);
    // Variants of one slot are the same two notes a little higher or lower, with a shifted length.
    const float shift = static_cast<float>(variant) * 0.5f;
    // The shift is in semitones: variant 1 is half a semitone up, a factor of about 1.029, taking
    // 440 Hz to about 453 Hz.
    const float firstHz = NoteFrequency(first) * std::pow(2.0f, shift / 12.0f);
    const float secondHz = NoteFrequency(second) * std::pow(2.0f, shift / 12.0f);
    const int size = SizeOf(Lower(name));
    const float seconds = std::clamp(LengthOf(timbre, slot, variant, size), 0.1f, 1.5f);
    // Adding the variant gives each one its own noise as well as its own pitch.
    CSynthRandom random(HashOf(name) + static_cast<std::uint32_t>(variant));
    switch (timbre)
    {
    case enTimbre::Thump:
        return Thump(seconds, firstHz, secondHz, size, random);
    case enTimbre::Whoosh:
        return Whoosh(seconds, firstHz, secondHz, random);
    case enTimbre::Voice:
        // Voices sing an octave below the slot's notes, and the slot picks one of the five vowels.
        return Voice(seconds, firstHz * 0.5f, secondHz * 0.5f, slot % 5, random);
    case enTimbre::Click:
        return Click(seconds, firstHz, secondHz);
    case enTimbre::Chord:
        return Chord(seconds, firstHz, secondHz);
    case enTimbre::Crowd:
        return Cheer(seconds, 0.4f, random);
    case enTimbre::Bell:
        break;
    }
    return Bell(seconds, firstHz, secondHz);
}

int SerialOf(const std::string& path)
{
    // Clearing the top bit keeps the serial from being negative.
    return static_cast<int>(HashOf(path) & 0x7FFFFFFF);
}

std::vector<TSoundFile> BuildSoundSet()
{
    std::vector<TSoundFile> files;
    for (int slot = 0; slot < kEffectSlotCount; ++slot)
    {
        const TSoundTableRow& row = GetSoundTableRow(slot);
        if (!row.pszName)
            continue;
        const std::string stem = "Sounds/" + StemOf(row.pszName);
        if (!row.bNumbered)
        {
            // The closure captures the slot by value because it runs after this loop has ended.
            files.push_back({stem + ".ogg", [slot] { return RenderEffect(slot, 0); }});
            continue;
        }
        for (int v = 0; v < VariantCountOf(slot); ++v)
        {
            // File numbers start at 1 while variants start at 0. Slot 5 gets "01", "02" and "03";
            // slot 1 gets "1", "2" and "3".
            const std::string number = (UsesTwoDigits(slot) && v < 9 ? "0" : "") + std::to_string(v + 1);
            files.push_back({stem + number + ".ogg", [slot, v] { return RenderEffect(slot, v); }});
        }
    }
    for (int loop = 0; loop < kMusicLoopCount; ++loop)
    {
        const std::string stem = StemOf(GetMusicLoopName(loop));
        files.push_back({"Music/" + stem + ".ogg", [loop] { return RenderLoop(PlanLoop(loop), loop); }});
    }
    for (const TCrowdFile& crowd : CrowdFiles())
    {
        const std::string path = crowd.path;
        files.push_back({path, [crowd, path] { return RenderCrowd(crowd, HashOf(path)); }});
    }
    return files;
}

} // namespace soundsynth
