#pragma once

#include "coreengine/Templates/String.h"

#include <cstddef>
#include <functional>

class CXMLWriter;

// Writing into the editors' overlay (EditorDataPath.h). Each operation names the file by its
// installed path; the overlay's copy is written, never the install. Before the first write into an
// event folder the overlay does not hold yet, the whole folder is copied from the install (packages,
// newest first, then the disk) into a temporary folder that is renamed into place once complete, so
// a copy cut short leaves nothing behind and the overlay's event folder always reads as a whole.
// Files are written to a temporary file that is renamed over the old one: a failed write keeps the
// old file. Every failure is logged with its reason and returns 0 (empty for a path).

// The overlay's path for the file, ready to be written (its event folder copied, its folders made).
// The operations below write through it; a caller that writes the file itself calls
// ForgetEditorOverlayListing (EditorOverlay.h) once it is written, so reads under "--edit" see it.
String PrepareEditorFile(const String& installPath);

// Replaces the overlay's copy of the file with the bytes: 1, or 0 with the old file kept.
int SaveEditorFile(const String& installPath, const void* data, std::size_t size);

// Writes an XML document into the overlay's copy: `write` adds its elements to the open writer and
// leaves it open. 1 when the whole document replaced the old file, else 0 with the old file kept.
int SaveEditorXML(const String& installPath, const std::function<void(CXMLWriter&)>& write);

// Deletes the overlay's copy of the file (its event folder copied first, so that the installed file
// stays hidden under "--edit"): 1, also when there was no copy to delete; 0 when it cannot.
int RemoveEditorFile(const String& installPath);
