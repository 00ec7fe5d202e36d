#pragma once

#include <cstdint>

class CConfettiRibbon;
class CPowderBall;
class IParticleTimedOwner;

// The objects particles belong to, by 32-bit handle (the record has no room for a pointer): a slot of
// the owner table and the slot's generation. An owner registers itself before particles take its
// handle and retires when it goes; the handles its particles still carry then read as no owner, also
// after the slot (or the object's memory, such as a pooled powder-ball record) serves another owner.
// Each owner has a kind, and a handle is only read back as the kind it was registered with. The table
// belongs to the main thread.
inline constexpr std::uint32_t kNoParticleOwner = 0;

enum class EParticleOwnerKind : std::uint8_t
{
    None,
    // The powder ball that shed a drop.
    PowderBall,
    // What text glyphs follow (a temporary sprite).
    TimedOwner,
    // The streamer of a confetti piece.
    Ribbon,
};

// The owner's live handle; the same handle while it stays registered. Registering an object again as
// another kind retires its old handle first.
std::uint32_t RegisterParticleOwner(CPowderBall* pOwner);
std::uint32_t RegisterParticleOwner(IParticleTimedOwner* pOwner);
std::uint32_t RegisterParticleOwner(CConfettiRibbon* pOwner);
// Every handle of the object reads as no owner from now on; nothing for an object not registered.
void RetireParticleOwner(const void* pOwner);

// The live handle of a registered object; kNoParticleOwner for null and for an object that is not
// registered (emitters carry plain pointers and take their owner's handle this way).
std::uint32_t FindParticleOwner(const void* pOwner);
// The owner of a handle as its kind; null for no owner, a retired handle or another kind.
CPowderBall* ParticlePowderOwner(std::uint32_t nHandle);
IParticleTimedOwner* ParticleTimedOwner(std::uint32_t nHandle);
CConfettiRibbon* ParticleRibbonOwner(std::uint32_t nHandle);
EParticleOwnerKind ParticleOwnerKind(std::uint32_t nHandle);
// Live owners in the table (tests).
int CountParticleOwners();
