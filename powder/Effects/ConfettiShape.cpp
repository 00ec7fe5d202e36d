#include "powder/Effects/ConfettiShape.h"

#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "powder/Effects/BaseEmitter.h"
#include "powder/NotBuiltYet.h"

CConfettiShape::CConfettiShape()
{
    D3DXMatrixIdentity(&m_Transform);
}

CConfettiShape::~CConfettiShape()
{
    delete m_pEmitter;
}

void CConfettiShape::SetParticleLife(float fLife, float fSpread)
{
    if (!m_pEmitter)
        return;
    m_pEmitter->m_fLife = fLife;
    m_pEmitter->m_fLifeSpread = fSpread;
}

int CConfettiShape::Emit(const D3DXVECTOR3&, int, float)
{
    NOT_BUILT_YET("CConfettiShape::Emit");
    return -1;
}
