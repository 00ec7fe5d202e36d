#pragma once

#include "coreengine/FileIO/FileOverlay.h"

#include <mutex>
#include <string>
#include <unordered_map>

// The editors' overlay as the game reads it under "--edit": a file the overlay holds is read from
// there in place of the install; an event folder the overlay holds is read from there only, so a
// round the editors deleted stays deleted. Every other file comes from the install. Without "--edit"
// nothing is installed and play never changes under a player.
//
// The overlay's names are listed once, at the first read, and listed again after each change made
// through EditorFileWrite.h, so a read costs no look at the disk; files put there by hand while the
// game runs are seen at its next start.
class CEditorOverlay final : public IFileOverlay
{
public:
    EAnswer Find(std::string_view relativePath, std::string& diskPath) const override;
    // The overlay changed: its names are listed again at the next read.
    void Forget();

private:
    // Each name below the overlay's "Data" folder (files and folders, '/' separators, lower case),
    // with its path on disk.
    using Listing = std::unordered_map<std::string, std::string>;
    const Listing& CurrentListing() const;

    mutable std::mutex m_Lock;
    mutable Listing m_Listing;
    mutable std::string m_ListedRoot;
    mutable bool m_bListed = false;
};

// Puts the overlay in front of every read of the game's files (the engine's file loads and existence
// checks, and through them the round count); the editor data root must be set. Call before the loader
// thread starts.
void InstallEditorOverlay();
void RemoveEditorOverlay();
bool IsEditorOverlayInstalled();
// Every change to the overlay's files goes through here (EditorFileWrite.h does it).
void ForgetEditorOverlayListing();
