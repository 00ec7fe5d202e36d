#pragma once

// The LED screens behind a stage: flat meshes drawn as grids of LEDs that show a slowly wandering
// window onto a content picture in three tones (which may change from round to round), with a blurred
// glow over them that flashes when a stunt is performed. The scene owns at most one; in play no stage
// makes one (the scene's slot stays empty), while tools, tests and the background editor do. The
// flash is virtual so that tests can note it.

#include "coreengine/Templates/DynArray.h"
#include "coreengine/XML/SAXCallback.h"
#include "platform/d3dx9/D3DXVector.h"

#include <cfloat>

// A performed stunt flashes the screens' glow for 2 s at strength 0.2.
inline constexpr float kStuntFlashDuration = 2.0f;
inline constexpr float kStuntFlashStrength = 0.2f;

class CBaseEffect;
class CBaseRenderTarget;
class CLEDScreen;
class CLEDToneTarget;
class CTextureHandle;

class CBackScreens : public ISAXCallback
{
public:
    static constexpr float kDefaultLEDSize = 4.0f;

    CBackScreens() = default;
    ~CBackScreens() override;
    CBackScreens(const CBackScreens&) = delete;
    CBackScreens& operator=(const CBackScreens&) = delete;

    // Builds the screens of the current event from its "CMF/<name>NN.CMF" meshes; without a first
    // mesh there are no screens and every per-frame call does nothing.
    void Create();
    // "LED.XML" of the event's folder: read from the packages or the disk (the editors' overlay
    // first under "--edit"); written into the overlay. Reading never fails: what the file lacks keeps
    // its value, and every round starts with the screen's current tones. Save returns 1 when written.
    void LoadSettings();
    int SaveSettings();
    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override;

    // Every screen's LED grid from its size.
    void SetLEDSize(float fSize);
    // Once per frame: the screens' placement at the camera's default view, their tones for the
    // round, their content windows.
    void Update();
    // Each screen's LEDs into its tone target, one texel a LED in the colour its content texel gives;
    // a screen whose picture, tones and LEDs' texels are those of its last tones keeps them.
    void RenderTones();
    // The screens (into the glow's target, or blended over the frame), their tones made first.
    void RenderScreens(int bToTarget);
    // The screens into the half-size target, down to the glow target, blurred fine along x into half
    // its columns and along y into the eighth-size targets, where the wide blur follows; the last of
    // them is the glow drawn over the frame.
    void RenderGlow();
    // The screens (unless only their glow shows), then the glow over the frame.
    void Render();
    // The glow flashes for the seconds, strongest halfway, with the strength.
    virtual void Flash(float fDuration, float fStrength);
    // The flash's share of the glow now: 0 outside a flash.
    float FlashAmount(float fNow) const;
    void SetToneAll(int nTone, float fHue, float fLightness, float fSaturation);
    // Orders the screens back to front.
    void SortScreens();
    // 1 when every vertex of a lies in front of b's plane while not every vertex of b lies in front of
    // a's; -1 the other way round; 0 otherwise.
    static int CompareScreens(const CLEDScreen& a, const CLEDScreen& b);

    const DynArray<CLEDScreen*>& Screens() const { return m_Screens; }
    CTextureHandle* ContentTexture() const { return m_pContentTexture; }

    CTextureHandle* m_pLEDTexture = nullptr;
    // The LED picture's light, each texel with its neighbours' along x, y and both: the four texels a
    // filtered fetch of the picture blends, had by one unfiltered fetch.
    CLEDToneTarget* m_pLEDQuadTarget = nullptr;
    CTextureHandle* m_pContentTexture = nullptr;
    CBaseRenderTarget* m_pScreenTarget = nullptr;
    CBaseRenderTarget* m_pGlowTarget = nullptr;
    CBaseRenderTarget* m_pWideGlowScratch = nullptr;
    CBaseRenderTarget* m_pWideGlowTarget = nullptr;
    float m_fFlashStart = FLT_MAX;
    float m_fFlashDuration = 0.0f;
    float m_fFlashStrength = 0.0f;
    float m_fBaseSpeed = 0.05f;
    float m_fLEDSize = kDefaultLEDSize;
    int m_bGlowOnly = 0;
    float m_fCenterX = 0.0f;
    float m_fCenterY = 0.0f;
    float m_fCenterZ = 1.0f;

protected:
    DynArray<CLEDScreen*> m_Screens;

private:
    bool IsShowing() const;
    // The LED picture's size in texels, one texel without a picture.
    D3DXVECTOR4 LEDTexel() const;
    void RenderLEDQuads(CBaseEffect* pEffect);
    // The glow over the frame, by its alpha, through the screens' own technique: it only fetches, where
    // a pass-through that also tints by a colour costs far more when shading runs on the CPU.
    void RenderGlowOver();
    void AddScreen(const char* pszPath);
    void SortRange(int nStart, int nEnd);

    DynArray<CLEDScreen*> m_Front;
    DynArray<CLEDScreen*> m_Back;
};
