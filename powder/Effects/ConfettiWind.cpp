#include "powder/Effects/ConfettiWind.h"

#include <cmath>

namespace
{
constexpr float kShortestWind = 1e-6f;
constexpr float kFaintWind = 0.01f;
} // namespace

void CConfettiWind::Init(float x, float y, float dx, float dy, float fRadius)
{
    m_vPos = D3DXVECTOR3(x, y, 0.0f);
    m_vDir = D3DXVECTOR3(dx, dy, 0.0f);
    m_fStrength = std::sqrt(dx * dx + dy * dy);
    // Also a vector whose length is not a number: its direction could not be either.
    if (!(m_fStrength >= kShortestWind))
    {
        m_vDir = D3DXVECTOR3(kFaintWind, 0.0f, 0.0f);
        m_fStrength = kFaintWind;
    }
    m_vUnitDir = D3DXVECTOR3(m_vDir.x / m_fStrength, m_vDir.y / m_fStrength, 0.0f);
    m_fRadius = fRadius;
}
