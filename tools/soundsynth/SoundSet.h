#pragma once

// Every sound file the game opens, as the synthesiser makes it: the effect slots of the sound table
// (numbered ones with two or three variants, a few of them numbered with two digits), the music loops
// and the crowd's reactions (with the alternate set of nineteen cheers).

#include "tools/soundsynth/SynthVoices.h"

#include <functional>
#include <string>
#include <vector>

namespace soundsynth
{

struct TSoundFile
{
    // Below the data folder, with '/' separators ("Sounds/Voices/vfx_jump_1.ogg").
    std::string path;
    std::function<Samples()> render;
};

std::vector<TSoundFile> BuildSoundSet();

// The kinds of effect sound, chosen by the slot's folder and name.
enum class enTimbre
{
    Thump,
    Whoosh,
    Voice,
    Bell,
    Click,
    Chord,
    Crowd,
};
enTimbre TimbreOf(const std::string& name);

// The slot's two notes (MIDI numbers); no two slots share both.
void SignatureOf(int slot, int& firstNote, int& secondNote);
// The sound of one variant (0-based) of an effect slot.
Samples RenderEffect(int slot, int variant);
// How many variants a numbered slot gets, and whether their numbers have two digits.
int VariantCountOf(int slot);
bool UsesTwoDigits(int slot);

// The stream serial of a file: fixed by its path, so the bytes are the same on every run.
int SerialOf(const std::string& path);

} // namespace soundsynth
