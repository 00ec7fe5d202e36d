#pragma once

#include "coreengine/FileIO/FileOverlay.h"

// The editors' overlay as the game reads it under "--edit": a file the overlay holds is read from
// there in place of the install; an event folder the overlay holds is read from there only, so a
// round the editors deleted stays deleted. Every other file comes from the install. Without "--edit"
// nothing is installed and play never changes under a player.
class CEditorOverlay final : public IFileOverlay
{
public:
    EAnswer Find(std::string_view relativePath, std::string& diskPath) const override;
};

// Puts the overlay in front of every read of the game's files (the engine's file loads and existence
// checks, and through them the round count); the editor data root must be set. Call before the loader
// thread starts.
void InstallEditorOverlay();
void RemoveEditorOverlay();
bool IsEditorOverlayInstalled();
