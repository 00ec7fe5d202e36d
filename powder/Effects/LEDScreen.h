#pragma once

// One LED screen of the back screens: its mesh, its grid of LEDs, its content window and the three
// tones (low, mid, high) its LEDs light in, per round of the event.

#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Templates/DynArray.h"
#include "platform/d3d9/D3D9Color.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Effects/ContentScroller.h"

#include <vector>

class CRenderObject;
class CTextureHandle;

enum EScreenTone
{
    SCREEN_TONE_LOW,
    SCREEN_TONE_MID,
    SCREEN_TONE_HIGH,
    SCREEN_TONE_COUNT
};

// One round's three tones, each hue (degrees), lightness and saturation.
struct ScreenTone
{
    float afTones[SCREEN_TONE_COUNT][3] = {};
};

// A screen's tones, one texel a LED. A device reset leaves it cleared, so it says whether it still
// holds what was drawn into it.
class CLEDToneTarget : public CBaseRenderTarget
{
public:
    void OnResetDevice() override
    {
        CBaseRenderTarget::OnResetDevice();
        m_bHolds = 0;
    }
    int m_bHolds = 0;
};

// What a screen's tones are made from: the picture, the three tones, and the content texel (before
// the picture repeats) under each column and each row of LEDs. While it stays the same, so do they.
struct TLEDToneSource
{
    const CTextureHandle* pContent = nullptr;
    D3DCOLOR aTones[SCREEN_TONE_COUNT] = {};
    std::vector<long long> columns;
    std::vector<long long> rows;
    bool operator==(const TLEDToneSource&) const = default;
};

class CLEDScreen
{
public:
    CLEDScreen() = default;
    ~CLEDScreen();
    CLEDScreen(const CLEDScreen&) = delete;
    CLEDScreen& operator=(const CLEDScreen&) = delete;

    // While the scene's current round has an entry: that round's tone and the tone shown now become
    // the values; otherwise nothing changes.
    void SetRoundTone(int nTone, const float afHLS[3]);
    // The mid and low tones made from the high one: (H, L / 2, sqrt S) and (H, 0.05, 0.7 min(sqrt S, S)).
    void DeriveTones();
    // The mesh's triangles as white outlines on the screen, through the debug drawing.
    void DrawOutline() const;
    // The tone shown now as a colour, opaque.
    D3DCOLOR GetToneColor(int nTone) const;

    CRenderObject* m_pMesh = nullptr;
    // One texel a LED: the colour its content texel lights it in this frame, made before the screen
    // is drawn so that drawing it fetches at interpolated coordinates only.
    CLEDToneTarget* m_pToneTarget = nullptr;
    TLEDToneSource m_TonedFrom;
    unsigned m_nColumns = 0;
    unsigned m_nRows = 0;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fContentScale = 1.0f;
    D3DXVECTOR3 m_vCentre{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vNormal{0.0f, 0.0f, -1.0f};
    CContentScroller m_Scroller;
    float m_afTones[SCREEN_TONE_COUNT][3] = {
        {130.0f, 0.0f, 0.5f}, {206.0f, 0.2f, 0.5f}, {179.0f, 0.52f, 0.18f}};
    DynArray<ScreenTone> m_RoundTones;
};

// The scene's current round, 0 without a scene.
int CurrentRoundIndex();
