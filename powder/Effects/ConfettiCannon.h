#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"
#include "powder/Effects/ConfettiSpline.h"

#include <cfloat>
#include <cstdint>

class CBaseEmitter;

// Burst patterns; 7 and 8 are only requests to the manager (two different patterns on the two sides).
inline constexpr int kCannonBurst = 0;
inline constexpr int kCannonStreamFromBelow = 1;
inline constexpr int kCannonFanFromBelow = 2;
inline constexpr int kCannonPulsesFromBelow = 3;
inline constexpr int kCannonStreamFromAbove = 4;
inline constexpr int kCannonFanFromAbove = 5;
inline constexpr int kCannonPulsesFromAbove = 6;
inline constexpr int kCannonTopAndBottomStreams = 7;
inline constexpr int kCannonTopAndBottomFans = 8;
inline constexpr int kCannonSideStream = 9;
inline constexpr int kCannonSideFan = 10;
inline constexpr int kCannonRain = 11;
inline constexpr int kCannonNone = 12;
// FirePattern's request for a random one of 0..11.
inline constexpr int kCannonRandomPattern = 12;

// Sound slots of the cannons.
inline constexpr int kSoundCannonPulse = 121;
inline constexpr int kSoundCannonStreams = 122;
inline constexpr int kSoundCannonSides = 123;
inline constexpr int kSoundCannonHorn = 124;

// A confetti cannon: where it shoots from, where to, how hard, and the parameters of its particles.
class CBaseConfettiCannon
{
public:
    CBaseConfettiCannon() { SetDefaults(); }
    virtual ~CBaseConfettiCannon() = default;
    CBaseConfettiCannon(const CBaseConfettiCannon&) = delete;
    CBaseConfettiCannon& operator=(const CBaseConfettiCannon&) = delete;

    virtual void Update() = 0;
    virtual void PostUpdate() = 0;
    virtual void Fire() = 0;
    virtual void SetPattern(int nPattern, int nSide) = 0;
    // The burst parameters' defaults.
    virtual void SetDefaults();
    // Idle, no pattern, nothing finished.
    virtual void Reset();

    D3DXVECTOR3 m_vPosition;
    D3DXVECTOR3 m_vDirection;
    int m_nPattern = kCannonNone;
    int m_bActive = 0;
    int m_bFinished = 0;
    float m_fTime = 0.0f;
    float m_fEndTime = FLT_MAX;
    float m_fAccumulator = 0.0f;
    float m_fPosSpread = 0.0f;
    float m_fVelSpread = 0.0f;
    float m_fPeakRate = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fSpeedSpread = 0.0f;
    float m_fStartAge = 0.0f;
    float m_fAxisSpread = 0.0f;
    D3DXVECTOR3 m_vBaseAxis;
};

// A cannon whose burst is three splines over its clock (position, direction, intensity) built by the
// pattern's builder, mirrored for its side, emitting into the scene's pop emitter.
class CConfettiCannon final : public CBaseConfettiCannon
{
public:
    CConfettiCannon() { m_nPattern = kCannonBurst; }

    void Update() override;
    void PostUpdate() override {}
    void Fire() override;
    void SetPattern(int nPattern, int nSide) override
    {
        m_nPattern = nPattern;
        m_nSide = nSide;
    }
    void PickRandomColour();

    // The builders of the patterns.
    void BuildBurst();
    void BuildStream(int bFromAbove);
    void BuildFan(int bFromAbove);
    void BuildPulses(int bFromAbove);
    void BuildSideStream();
    void BuildSideFan();
    void BuildRain();

    TVectorSpline m_PositionSpline;
    TVectorSpline m_DirectionSpline;
    TFloatSpline m_IntensitySpline;
    std::uint32_t m_dwColor = 0xFFFFFFFFu;
    int m_nSide = 0;
    int m_bPausing = 0;
    CBaseEmitter* m_pEmitter = nullptr;

private:
    void BuildPattern();
    void SetEmitterFor(float fRate);
    void Emit(int nCount, const D3DXVECTOR3& vEmitterVelocity, float T);
};

// The two cannons of the level, one each side: fires patterns on both, plays their sounds, keeps a rain
// going after the first burst that ran to its end, and takes F1 as the debug key that cycles patterns.
class CConfettiCannonManager
{
public:
    static CConfettiCannonManager& GetInstance();

    // 12 draws one of 0..11; above 11 nothing happens.
    void FirePattern(int nPattern);
    void FireBoth();
    void ResetAll();
    void PostUpdateAll();
    // Once per scene update.
    void Update();

    CConfettiCannon& Cannon(int i) { return *m_apCannons[i]; }
    int m_nDebugPattern = kCannonRain;

private:
    CConfettiCannonManager();
    ~CConfettiCannonManager();
    void FireRain();

    DynArray<CConfettiCannon*> m_apCannons;
};
