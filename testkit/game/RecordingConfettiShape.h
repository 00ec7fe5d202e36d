#pragma once

#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ConfettiShape.h"

#include <vector>

// A confetti shape for tests: has an emitter of its own and keeps, for every emission, the centre,
// count and offset with the transform, colour and emitter settings the shape had at that moment.
class CRecordingConfettiShape final : public CConfettiShape
{
public:
    struct TEmission
    {
        D3DXVECTOR3 vCentre;
        int nCount;
        float fOffset;
        D3DXMATRIX transform;
        std::uint32_t dwColor;
        CBaseEmitter emitter;
    };

    CRecordingConfettiShape() { m_pEmitter = new CBaseEmitter(); }

    int Emit(const D3DXVECTOR3& vCentre, int nCount, float fOffset) override
    {
        m_Emissions.push_back({vCentre, nCount, fOffset, m_Transform, m_Color, *m_pEmitter});
        return 0;
    }

    std::vector<TEmission> m_Emissions;
};
