#pragma once

// The rounds a level's load read from its round files, kept as their files read (before the load adds
// anything of the scene's), so that loading the same level again copies each round instead of parsing
// its file again: the round files are most of a level's XML. A round is found by its path and the
// file's bytes, never by its name alone: a file changed since (saved by the editor, an overlay's copy)
// is read again. Only the rounds of one folder are kept: keeping a round of another folder lets go of
// the rest.
//
// A round's tutorial elements are never copied: the tags that made them are kept as the parser handed
// them out, and each copy reads them again into elements of its own.

#include "coreengine/Templates/String.h"
#include "powder/Round/RoundFileProblem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

class CGameRound;

class CKeptRoundFiles
{
public:
    CKeptRoundFiles();
    ~CKeptRoundFiles();
    CKeptRoundFiles(const CKeptRoundFiles&) = delete;
    CKeptRoundFiles& operator=(const CKeptRoundFiles&) = delete;

    // A new round as the file at `path` holding these bytes reads: copied from the kept one, or read
    // from the bytes (and kept when the file was read whole). Null for a file the reader refuses, with
    // the reason in `problem` (pszName names the file in it).
    std::unique_ptr<CGameRound> Read(const String& path, std::span<const std::uint8_t> file,
                                     const char* pszName, TRoundFileProblem& problem);
    void ReleaseAll();
    std::size_t Count();

private:
    struct TEntry;

    // The kept entry of the path with these bytes, or null; called under the lock.
    const TEntry* Find(const String& path, std::span<const std::uint8_t> file) const;
    void Keep(std::unique_ptr<TEntry> pEntry);

    std::mutex m_Lock;
    std::vector<std::unique_ptr<TEntry>> m_Entries;
};

CKeptRoundFiles& GetKeptRoundFiles();
