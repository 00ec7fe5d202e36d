/*
 * Turns the objects that particles belong to into 32-bit handles and back. A map leads from an
 * object's address to its current handle, and the handle's low half leads to a slot with the
 * address, kind and generation. Registering fills a slot, reused or appended; retiring empties it,
 * moves its generation on and queues it for reuse. Slots, free list and map describe one state and
 * must change together.
 */
#include "powder/Effects/ParticleOwners.h"

#include "powder/Effects/PointerHandleMap.h"

#include <vector>

namespace
{
// A handle is the slot's generation in the high half and slot + 1 in the low half, so no live handle
// is 0 and a slot's next owner never matches the handles of its last one (until 65,535 owners later
// in that one slot).
constexpr std::uint32_t kSlotBits = 16;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1u;
constexpr std::uint32_t kGenerationMask = 0xFFFFu;

struct TOwnerSlot
{
    const void* pOwner = nullptr;
    std::uint32_t nGeneration = 1;
    EParticleOwnerKind eKind = EParticleOwnerKind::None;
};

struct TOwnerTable
{
    std::vector<TOwnerSlot> slots;
    std::vector<std::uint32_t> freeSlots;
    CPointerHandleMap handles;
};

TOwnerTable& Table()
{
    // Built on the first call, so an owner registered during another file's static initialisation
    // still finds a ready table.
    static TOwnerTable table;
    return table;
}

// Slot 2 in generation 3 gives 0x00030003.
std::uint32_t HandleOf(std::uint32_t nSlot, const TOwnerSlot& slot)
{
    return (slot.nGeneration << kSlotBits) | (nSlot + 1u);
}

// Null for handle 0, a slot past the table, an empty slot or another generation. The pointer goes
// stale when Register appends a slot, so use it at once.
const TOwnerSlot* LiveSlot(std::uint32_t nHandle)
{
    const TOwnerTable& table = Table();
    const std::uint32_t nSlotPlusOne = nHandle & kSlotMask;
    if (nSlotPlusOne == 0 || nSlotPlusOne > table.slots.size())
        return nullptr;
    const TOwnerSlot& slot = table.slots[nSlotPlusOne - 1];
    if (!slot.pOwner || slot.nGeneration != (nHandle >> kSlotBits))
        return nullptr;
    return &slot;
}

std::uint32_t Register(const void* pOwner, EParticleOwnerKind eKind)
{
    if (!pOwner)
        return kNoParticleOwner;
    TOwnerTable& table = Table();
    if (const std::uint32_t* pFound = table.handles.Find(pOwner))
    {
        // LiveSlot cannot be null here: the map holds an object only while its slot is live, since
        // RetireParticleOwner clears both.
        if (LiveSlot(*pFound)->eKind == eKind)
            return *pFound;
        // Puts the slot on top of the free list, so the code below takes that same slot again
        // under its new generation.
        RetireParticleOwner(pOwner);
    }
    std::uint32_t nSlot = 0;
    if (!table.freeSlots.empty())
    {
        nSlot = table.freeSlots.back();
        table.freeSlots.pop_back();
    }
    else
    {
        // Past the last slot a handle can name, owners go unregistered: their particles have no owner.
        if (table.slots.size() >= kSlotMask)
            return kNoParticleOwner;
        nSlot = static_cast<std::uint32_t>(table.slots.size());
        table.slots.emplace_back();
    }
    TOwnerSlot& slot = table.slots[nSlot];
    slot.pOwner = pOwner;
    slot.eKind = eKind;
    const std::uint32_t nHandle = HandleOf(nSlot, slot);
    table.handles.Insert(pOwner, nHandle);
    return nHandle;
}

// The kind check is what makes the callers' static_cast from void* valid.
void* OwnerOfKind(std::uint32_t nHandle, EParticleOwnerKind eKind)
{
    const TOwnerSlot* pSlot = LiveSlot(nHandle);
    return pSlot && pSlot->eKind == eKind ? const_cast<void*>(pSlot->pOwner) : nullptr;
}
} // namespace

std::uint32_t RegisterParticleOwner(CPowderBall* pOwner)
{
    return Register(pOwner, EParticleOwnerKind::PowderBall);
}

// The address kept is that of the IParticleTimedOwner part. Under multiple inheritance it can
// differ from the whole object's address, and finding or retiring the owner matches only the one
// kept.
std::uint32_t RegisterParticleOwner(IParticleTimedOwner* pOwner)
{
    return Register(pOwner, EParticleOwnerKind::TimedOwner);
}

std::uint32_t RegisterParticleOwner(CConfettiRibbon* pOwner)
{
    return Register(pOwner, EParticleOwnerKind::Ribbon);
}

void RetireParticleOwner(const void* pOwner)
{
    TOwnerTable& table = Table();
    const std::uint32_t* pFound = table.handles.Find(pOwner);
    if (!pFound)
        return;
    const std::uint32_t nSlot = (*pFound & kSlotMask) - 1u;
    TOwnerSlot& slot = table.slots[nSlot];
    slot.pOwner = nullptr;
    slot.eKind = EParticleOwnerKind::None;
    // Generation 0 is skipped so that a handle never has an empty high half by accident.
    slot.nGeneration = (slot.nGeneration & kGenerationMask) == kGenerationMask ? 1u : slot.nGeneration + 1u;
    table.freeSlots.push_back(nSlot);
    table.handles.Erase(pOwner);
}

std::uint32_t FindParticleOwner(const void* pOwner)
{
    const std::uint32_t* pFound = Table().handles.Find(pOwner);
    return pFound ? *pFound : kNoParticleOwner;
}

CPowderBall* ParticlePowderOwner(std::uint32_t nHandle)
{
    return static_cast<CPowderBall*>(OwnerOfKind(nHandle, EParticleOwnerKind::PowderBall));
}

IParticleTimedOwner* ParticleTimedOwner(std::uint32_t nHandle)
{
    return static_cast<IParticleTimedOwner*>(OwnerOfKind(nHandle, EParticleOwnerKind::TimedOwner));
}

CConfettiRibbon* ParticleRibbonOwner(std::uint32_t nHandle)
{
    return static_cast<CConfettiRibbon*>(OwnerOfKind(nHandle, EParticleOwnerKind::Ribbon));
}

EParticleOwnerKind ParticleOwnerKind(std::uint32_t nHandle)
{
    const TOwnerSlot* pSlot = LiveSlot(nHandle);
    return pSlot ? pSlot->eKind : EParticleOwnerKind::None;
}

// Counts map entries, because the slots vector never shrinks and also holds retired slots.
int CountParticleOwners()
{
    return static_cast<int>(Table().handles.Size());
}
