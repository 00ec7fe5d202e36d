#pragma once

// The player's popularity: the named rank the progress points reach, a bar filled with the points
// gained towards the next rank, a star riding on the fill's end and the points still missing. The
// ranks come from "Ranks.XML" (elements "Rank" with "Value", the points the rank begins at, and
// "Name"). Gains count up at 20 points a second with a held ticker; a rank-up fills the old bar, hits,
// waits a second, files the popularity-up notice and counts on in the new rank; a loss snaps down.
// The menu manager owns the one bar, updates it every frame and draws it over the menus that want it.
//
// A rank file that is missing or empty gives one unnamed rank at 0; points below the first rank's
// value count as its start; an unsorted list is sorted (and logged once).

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"
#include "coreengine/XML/SAXCallback.h"

#include <cstddef>
#include <cstdint>

class CGUILayer;
class CMySound;
class CTextObject;
class CTextureHandle;

class CRankBar final : public ISAXCallback
{
public:
    static constexpr std::uint32_t kUnset = 0xFFFFFFFFu;

    struct TRank
    {
        std::uint32_t nThreshold = 0;
        std::uint32_t nProgress = 0;
        std::uint32_t nRemaining = 0;
        int bTopRank = 0;
        String name;
    };

    // Reads "Ranks.XML" from the data folder's XML folder; layout 0.
    CRankBar();
    // Reads the ranks from a document in memory (tests and the fuzzer).
    CRankBar(const void* pDocument, std::size_t nSize);
    ~CRankBar() override;
    CRankBar(const CRankBar&) = delete;
    CRankBar& operator=(const CRankBar&) = delete;

    // Loads the textures and makes the three layers (hidden).
    void Initialize();
    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override;

    TRank FindRank(std::uint32_t nPoints) const;
    // Snaps the display to the current points.
    void Refresh();
    void Update();
    void Render();
    void SetMenuLayout() { SetLayout(0); }
    void SetShowOffLayout() { SetLayout(1); }

    // The points the bar shows: the profile's progress points, else the game manager's rank points.
    static std::uint32_t CurrentPoints();

    // What tests read.
    int GetRankCount() const { return m_aRankValues.GetSize(); }
    std::uint32_t GetRankValue(int i) const { return m_aRankValues[i]; }
    const String& GetRankName(int i) const { return m_aRankNames[i]; }
    std::uint32_t GetShownBase() const { return m_nShownBase; }
    std::uint32_t GetShownProgress() const { return m_nShownProgress; }
    std::uint32_t GetShownTotal() const { return m_nShownTotal; }
    const String& GetShownName() const { return m_sShownName; }
    int IsTopRank() const { return m_bTopRank; }
    int GetLayout() const { return m_nLayout; }
    float GetAlpha() const { return m_fAlpha; }
    void SetAlpha(float fAlpha) { m_fAlpha = fAlpha; }
    bool IsTicking() const { return m_pTickerSound != nullptr; }
    CGUILayer* GetBackLayer() const { return m_pBackLayer; }
    CGUILayer* GetFillLayer() const { return m_pFillLayer; }
    CGUILayer* GetIndicatorLayer() const { return m_pIndicatorLayer; }

private:
    void FinishReading();
    void SetLayout(int nLayout);
    void Snap();
    void CountUp();
    void Tick();
    void StopTicker();
    void PlaceLayers();
    void UpdateAlpha();
    void UpdateIndicatorIdle();
    float FillFraction() const;
    void DrawTexts();
    void DrawMissingPoints(CTextObject& text) const;

    float m_fAlpha = 0.0f;
    CTextureHandle* m_pBackTexture = nullptr;
    CTextureHandle* m_pFillTexture = nullptr;
    CGUILayer* m_pIndicatorLayer = nullptr;
    CGUILayer* m_pBackLayer = nullptr;
    CGUILayer* m_pFillLayer = nullptr;
    std::uint32_t m_nRankBase = kUnset;
    std::uint32_t m_nProgress = 0;
    std::uint32_t m_nRemaining = 0;
    String m_sRankName;
    std::uint32_t m_nShownBase = kUnset;
    std::uint32_t m_nShownProgress = 0;
    std::uint32_t m_nShownTotal = 0;
    String m_sShownName;
    CMySound* m_pTickerSound = nullptr;
    int m_bTopRank = 0;
    int m_nLayout = 0;
    int m_nBarX = 0;
    int m_nBarY = 0;
    int m_nFillLeft = 0;
    int m_nFillRight = 0;
    int m_nNumberX = 0;
    float m_fPulse = 0.0f;
    DynArray<String> m_aRankNames;
    DynArray<std::uint32_t> m_aRankValues;
};
