// The confetti shapes' outline reading as a libFuzzer target. The entry point itself is compiled only
// into the fuzzer (RE_FUZZ_ENTRY); the test program replays the corpus through the same body.

#include "powder/fuzz/ConfettiShapeFuzz.h"

#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ConfettiShape.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Lines/LineLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

constexpr int kPieces = 16;

void Require(bool condition, const char* rule)
{
    if (!condition)
    {
        std::fprintf(stderr, "confetti shape reader broke a rule: %s\n", rule);
        std::abort();
    }
}

bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The shape's outline: one entry of length fewer than points, never falling, ending at the total.
void CheckOutline(const CConfettiShape& shape)
{
    Require(shape.m_Points.IsEmpty() || shape.m_Lengths.GetSize() == shape.m_Points.GetSize() - 1,
            "a length per segment");
    float fLast = 0.0f;
    for (int i = 0; i < shape.m_Lengths.GetSize(); ++i)
    {
        Require(std::isfinite(shape.m_Lengths[i]) && shape.m_Lengths[i] >= fLast,
                "lengths grow and are numbers");
        fLast = shape.m_Lengths[i];
    }
    Require(shape.m_fTotalLength == fLast, "the total is the last length");
}

// A burst from the origin: every piece starts there and flies to a point of the outline's box.
void CheckBurst(CConfettiShape& shape)
{
    CParticleSystem particles;
    particles.InstallGameServices();
    CParticleSystem* pPrevious = gGlobalParticleSystem;
    gGlobalParticleSystem = &particles;
    shape.m_pEmitter->m_fPosSpread = 0.0f;
    shape.m_pEmitter->m_fVelSpread = 0.0f;
    const int nResult = shape.Emit(D3DXVECTOR3(), kPieces, 0.0f);
    gGlobalParticleSystem = pPrevious;
    Require(nResult >= 0, "a shape with length throws");
    float fReach = 0.0f;
    for (const D3DXVECTOR3& p : shape.m_Points)
        fReach = std::max(fReach, std::max(std::fabs(p.x), std::fabs(p.y)));
    const CBaseParticleType& confetti = particles.GetSlice(PARTICLE_CONFETTI);
    Require(confetti.LiveCount() == static_cast<std::uint32_t>(kPieces), "every piece thrown");
    for (std::uint32_t i = confetti.m_nFirst; i < confetti.m_nLiveEnd; ++i)
    {
        const TParticle& piece = *particles.GetRecord(static_cast<int>(i));
        Require(IsFinite(piece.m_vPos) && IsFinite(piece.m_vVel) && IsFinite(piece.m_vAxis), "numbers");
        // Half a second on, on the outline: within its box (with rounding room).
        const float x = 0.5f * piece.m_vVel.x;
        const float y = 0.5f * piece.m_vVel.y;
        Require(std::fabs(x) <= fReach * 1.001f + 1e-3f && std::fabs(y) <= fReach * 1.001f + 1e-3f,
                "pieces fly to the outline");
    }
}

} // namespace

int ConfettiShapeFuzzOne(const std::uint8_t* data, std::size_t size)
{
    CLineLoader loader;
    CConfettiShape shape;
    if (loader.LoadOutlineFromMemory(data, size, "fuzz input", 2))
        shape.AppendOutlinePixels(loader.GetPoints(), 1.0f);
    shape.FinishOutlines();
    CheckOutline(shape);
    if (shape.IsEmpty())
    {
        Require(shape.Emit(D3DXVECTOR3(), kPieces, 0.0f) == -1, "an empty shape throws nothing");
        return 0;
    }
    CheckBurst(shape);
    return 0;
}

#ifdef RE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return ConfettiShapeFuzzOne(data, size);
}
#endif
