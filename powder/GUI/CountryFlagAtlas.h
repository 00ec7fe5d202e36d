#pragma once

// The country flags of the leaderboard rows: one texture holding every flag ("BigFlagTex.DDS") and
// the list of the country code of each cell ("BigFlagTex.IDX"), loaded on first use. The install is
// read-only: the content build writes the pair into the data folder; when the data folder has none,
// the game builds it once from the data folder's flag pictures into the user's cache folder
// ($XDG_CACHE_HOME/RozarEzadeviz/Flags/), which it reads after the data folder. The texture and the
// list stay for the whole run. A layer is shown a flag by mapping its quad onto the flag's cell.
//
// Codes are matched without regard to the case of their letters; an unknown code, or a missing or
// refused index, shows cell 0. Main thread only.

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "powder/GUI/CountryFlagIndex.h"

#include <cstdint>

class CGUILayer;
class CTextureHandle;

// The reference size a layer showing the atlas is placed with: the whole atlas then spans one flag's
// size on the screen (leaderboard rows, the clip playback panel).
inline constexpr float kFlagLayerReferenceWidth = 40960.0f;
inline constexpr float kFlagLayerReferenceHeight = 8378.18f;

class CCountryFlagAtlas
{
public:
    CCountryFlagAtlas() = default;
    ~CCountryFlagAtlas();
    CCountryFlagAtlas(const CCountryFlagAtlas&) = delete;
    CCountryFlagAtlas& operator=(const CCountryFlagAtlas&) = delete;

    // The atlas texture, loading (and when need be building) it on the first call; null when it
    // cannot be had. Callers give it to their flag layers.
    CTextureHandle* Load();
    // Maps the layer's quad onto the flag of the code (cell 0 when the code is unknown).
    void SetLayerFlag(CGUILayer* pLayer, _scountry_ID code) const;
    // The same for a cell; a cell outside the list changes nothing.
    void SetLayerCell(CGUILayer* pLayer, int nCell) const;
    // Writes the atlas and its index from the data folder's flag pictures into the cache folder.
    void Build();
    // The cell of the code, or 0.
    int FindCell(_scountry_ID code) const;
    // Lets go of the texture and empties the list (program end and tests).
    void Release();

    // The folder the data's pair lives in, and the cache folder of a build at run time.
    static String DataFolder();
    static String CacheFolder();

    std::uint32_t m_uTextureWidth = 0;
    std::uint32_t m_uTextureHeight = 0;
    CTextureHandle* m_pTexture = nullptr;
    DynArray<_scountry_ID> m_aCountryIDs;

private:
    void ReadIndex(const String& path);
};

// The program's one atlas.
CCountryFlagAtlas* GetCountryFlagAtlas();
