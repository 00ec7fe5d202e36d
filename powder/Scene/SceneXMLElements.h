#pragma once

#include "coreengine/Templates/String.h"
#include "coreengine/XML/SAXCallback.h"
#include "powder/Scene/GameSetup.h"

#include <cstdint>

inline constexpr int kSceneXMLPaletteEntries = 4;

// Everything the scene's XML elements can change: the `GameSetup` constants, the `GameScene`
// presentation fields and the first entries of the palette, wherever they are held.
struct TSceneXMLFields
{
    TGameSetup& setup;
    String& frontTexture;
    String& backTexture;
    float& fExtraZoom;
    // kSceneXMLPaletteEntries entries.
    std::uint32_t* pPalette;
};

// A copy of those fields. The scene reads a file into a copy and takes the copy over only when the
// whole file parsed, so a damaged file changes nothing.
struct TSceneXMLValues
{
    TGameSetup setup;
    String frontTexture;
    String backTexture;
    float fExtraZoom = 0.0f;
    std::uint32_t palette[kSceneXMLPaletteEntries] = {};

    TSceneXMLFields Fields() { return {setup, frontTexture, backTexture, fExtraZoom, palette}; }
};

// Applies one element of the scene vocabulary ("GameSetup", "GameScene", "Colors", "LLB", names
// without regard to case); any other element is ignored. 1 when the element was one of the four.
int ApplySceneXMLElement(const TSceneXMLFields& fields, const char16_t* pName, int nNameLength,
                         const TXMLAttribute* pAttributes, int nCount);

// Reads one file of the scene vocabulary into a working copy of the values. Missing, unreadable and
// malformed files are logged with their name and position and leave the copy as it was.
class CSceneXMLReader : public ISAXCallback
{
public:
    explicit CSceneXMLReader(const TSceneXMLValues& start) : m_Values(start) {}

    // 1 when the file was loaded and parsed to its end; the values are then the file's result.
    int ReadFile(const char* pszPath);
    // 1 when the buffer parsed to its end; pszName names it in the log.
    int ReadBuffer(const void* pData, std::size_t nSize, const char* pszName);

    const TSceneXMLValues& Values() const { return m_Values; }

    int OnElementBegin(const char16_t* pName, int nNameLength, const TXMLAttribute* pAttributes,
                       int nCount) override;
    void OnError(HRESULT hr, const char* pszMessage) override;

private:
    TSceneXMLValues m_Values;
    const char* m_pszName = "";
};
