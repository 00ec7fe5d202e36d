#include "powder/Effects/ParticleOwners.h"

#include <unordered_map>
#include <vector>

namespace
{
struct TOwnerTable
{
    std::vector<const void*> owners;
    std::unordered_map<const void*, std::uint32_t> handles;
};

TOwnerTable& Table()
{
    static TOwnerTable table;
    return table;
}
} // namespace

std::uint32_t ParticleOwnerHandle(const void* pOwner)
{
    if (!pOwner)
        return kNoParticleOwner;
    TOwnerTable& table = Table();
    const auto found = table.handles.find(pOwner);
    if (found != table.handles.end())
        return found->second;
    table.owners.push_back(pOwner);
    const auto nHandle = static_cast<std::uint32_t>(table.owners.size());
    table.handles.emplace(pOwner, nHandle);
    return nHandle;
}

void* ParticleOwnerOf(std::uint32_t nHandle)
{
    const TOwnerTable& table = Table();
    if (nHandle == kNoParticleOwner || nHandle > table.owners.size())
        return nullptr;
    return const_cast<void*>(table.owners[nHandle - 1]);
}
