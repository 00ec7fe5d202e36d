#pragma once

#include "powder/Effects/BackScreens.h"
#include "powder/GUI/FrontEndState.h"
#include "powder/Scoring/FloatingDigits.h"
#include "powder/Scoring/StuntLines.h"
#include "powder/Scoring/StuntSprites.h"

#include <memory>
#include <string>
#include <vector>

// What the stunts show, noted for tests. Each fake installs itself while it lives.

// Sprites: every sprite made is a record of its own; restyles and links change the record.
class CRecordingStuntSprites final : public IStuntSprites
{
public:
    struct TSprite
    {
        TStuntSprite made;
        D3DXVECTOR3 vPos;
        float fFadeIn = -1.0f;
        std::uint32_t dwFlags = 0;
        float fAge = 0.0f;
        CTempSprite* pFollowed = nullptr;
        CTempSprite* pAttached = nullptr;
    };

    CRecordingStuntSprites() { m_pPrevious = SetStuntSprites(this); }
    ~CRecordingStuntSprites() override { SetStuntSprites(m_pPrevious); }
    CRecordingStuntSprites(const CRecordingStuntSprites&) = delete;
    CRecordingStuntSprites& operator=(const CRecordingStuntSprites&) = delete;

    CTempSprite* CreateSprite(const TStuntSprite& sprite) override;
    void Restyle(CTempSprite* pSprite, const TSpriteRestyle& restyle) override;
    D3DXVECTOR3 GetPosition(const CTempSprite* pSprite) override;
    void SetPosition(CTempSprite* pSprite, const D3DXVECTOR3& vPos) override;
    void SetFollowedSprite(CTempSprite* pSprite, CTempSprite* pFollowed) override;
    void SetAttachedObject(CTempSprite* pSprite, CTempSprite* pAttached) override;
    CTempSprite* GetAttachedObject(const CTempSprite* pSprite) override { return Of(pSprite).pAttached; }

    // The record behind a sprite this fake made (or a stand-in sprite made with Stand()).
    TSprite& Of(const CTempSprite* pSprite) const;
    // A sprite that some other part of the game made (a popup's sprite), for the stunts to link to.
    CTempSprite* Stand();
    int Count() const { return static_cast<int>(m_Sprites.size()); }
    TSprite& At(int i) const { return *m_Sprites[static_cast<std::size_t>(i)]; }

private:
    std::vector<std::unique_ptr<TSprite>> m_Sprites;
    IStuntSprites* m_pPrevious = nullptr;
};

// Lines: each polyline with its points, colour and width; flushes by pass.
class CRecordingStuntLines final : public IStuntLines
{
public:
    struct TLine
    {
        std::vector<D3DXVECTOR3> points;
        std::uint32_t dwColor;
        float fWidth;
    };

    CRecordingStuntLines() { m_pPrevious = SetStuntLines(this); }
    ~CRecordingStuntLines() override { SetStuntLines(m_pPrevious); }
    CRecordingStuntLines(const CRecordingStuntLines&) = delete;
    CRecordingStuntLines& operator=(const CRecordingStuntLines&) = delete;

    void AddPolyline(const D3DXVECTOR3* pPoints, int nCount, std::uint32_t dwColor, float fWidth) override
    {
        m_Lines.push_back({std::vector<D3DXVECTOR3>(pPoints, pPoints + nCount), dwColor, fWidth});
    }
    void Flush(int bMainPass) override { m_Flushes.push_back(bMainPass); }

    std::vector<TLine> m_Lines;
    std::vector<int> m_Flushes;

private:
    IStuntLines* m_pPrevious = nullptr;
};

// Floating numbers: text, place, speed, size, life and colour of each.
class CRecordingFloatingDigits final : public IFloatingDigits
{
public:
    struct TDigits
    {
        std::string text;
        D3DXVECTOR3 vPos;
        D3DXVECTOR3 vVelocity;
        float fSize;
        float fLife;
        std::uint32_t dwColor;
    };

    CRecordingFloatingDigits() { m_pPrevious = SetFloatingDigits(this); }
    ~CRecordingFloatingDigits() override { SetFloatingDigits(m_pPrevious); }
    CRecordingFloatingDigits(const CRecordingFloatingDigits&) = delete;
    CRecordingFloatingDigits& operator=(const CRecordingFloatingDigits&) = delete;

    void Draw(const char* pszText, const D3DXVECTOR3& vPos, const D3DXVECTOR3& vVelocity, float fSize,
              float fLife, std::uint32_t dwColor) override
    {
        m_Digits.push_back({pszText, vPos, vVelocity, fSize, fLife, dwColor});
    }

    std::vector<TDigits> m_Digits;

private:
    IFloatingDigits* m_pPrevious = nullptr;
};

// LED screens that note their flashes.
class CRecordingBackScreens final : public CBackScreens
{
public:
    void Flash(float fDuration, float fStrength) override { m_Flashes.push_back({fDuration, fStrength}); }
    // (duration, strength) of each flash.
    std::vector<std::pair<float, float>> m_Flashes;
};

// The front end in its playing state (or another) while it lives.
class CScopedFrontEndState
{
public:
    explicit CScopedFrontEndState(int nState = kFrontEndPlaying, int bMenuPending = 0)
        : m_Saved(gFrontEndState)
    {
        gFrontEndState.nState = nState;
        gFrontEndState.bMenuPending = bMenuPending;
    }
    ~CScopedFrontEndState() { gFrontEndState = m_Saved; }
    CScopedFrontEndState(const CScopedFrontEndState&) = delete;
    CScopedFrontEndState& operator=(const CScopedFrontEndState&) = delete;

private:
    TFrontEndState m_Saved;
};
