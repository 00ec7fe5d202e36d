#pragma once

#include <cstdint>

// The on-screen mark of a performed stunt: a short-lived line drawing in the level that fades in and
// out. A score combo owns its displayers, ages them every update and deletes them when finished.
class CBaseStuntDisplayer
{
public:
    CBaseStuntDisplayer() = default;
    virtual ~CBaseStuntDisplayer() = default;
    CBaseStuntDisplayer(const CBaseStuntDisplayer&) = delete;
    CBaseStuntDisplayer& operator=(const CBaseStuntDisplayer&) = delete;

    // Ages by the scene's frame time (nothing while the editor holds the world).
    virtual void Update();
    // The same lines in the main pass and in the glow pass.
    virtual void Render() = 0;
    virtual void RenderGlow() = 0;
    virtual bool IsFinished() const;

    float m_fAge = 0.0f;
    float m_fFadeIn = 0.25f;
    float m_fFadeOut = 0.25f;
    float m_fLife = 1.8f;
    std::uint32_t m_dwColor = 0xFF9BFF9Bu;
};
