#pragma once

// Textures made from picture files during a level's load, kept after the level lets them go, so that
// loading the same level again (back from the menu, the next event on the same map) takes them as they are
// instead of reading, decoding and uploading every picture again. A texture is found by the file's bytes and
// the format asked for, never by its name: a file changed since (an edited front, a remade shadow map) makes
// a new texture. Loading another level lets go of the kept textures before it starts, so two levels' pictures
// are never held at once; a load lets go of those it did not ask for when it ends.
//
// The kept textures are file textures (managed pool), which a device reset leaves alone. Guarded by
// its own lock: the loader thread may make textures while the main thread loads a level.

#include "coreengine/Templates/String.h"
#include "platform/d3d9/D3D9Formats.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

class CWGraphicsTexture;

class CKeptFileTextures
{
public:
    CKeptFileTextures() = default;
    ~CKeptFileTextures();
    CKeptFileTextures(const CKeptFileTextures&) = delete;
    CKeptFileTextures& operator=(const CKeptFileTextures&) = delete;

    // Opens the load of `level`: what was kept for another level is let go of first.
    void BeginLevel(const String& level);
    // Closes the load: kept textures it did not ask for are let go of, and nothing new is kept until
    // the next load opens.
    void EndLevel();
    // While a load is open, the texture kept for these bytes in this format with a reference for the
    // caller; null otherwise.
    CWGraphicsTexture* Find(std::span<const std::uint8_t> file, D3DFORMAT format);
    // While a load is open, keeps the texture made from these bytes in this format (with a reference
    // of its own); otherwise nothing.
    void Keep(std::span<const std::uint8_t> file, D3DFORMAT format, CWGraphicsTexture* pTexture);
    // Lets go of everything kept (device shutdown and loss).
    void ReleaseAll();
    std::size_t Count();

private:
    struct TEntry
    {
        std::vector<std::uint8_t> file;
        D3DFORMAT format;
        CWGraphicsTexture* pTexture;
        bool bAskedFor;
    };

    // Takes the entries out under the lock; their references are given back outside it.
    static void ReleaseEntries(std::vector<TEntry>& entries);

    std::mutex m_Lock;
    std::vector<TEntry> m_Entries;
    String m_Level;
    bool m_bLoadOpen = false;
};
