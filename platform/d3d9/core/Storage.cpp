#include "platform/d3d9/core/Storage.h"

namespace d3d9core
{

Storage::Storage(const StorageDesc& desc) : desc_(desc), format_(FindFormat(desc.format)) {}

Region Storage::WholeLevel(UINT level) const
{
    return Region{0, 0, LevelWidth(level), LevelHeight(level), 0, LevelDepth(level)};
}

BYTE* Storage::LevelMemory(UINT /*level*/)
{
    return nullptr;
}

MemoryStorage::MemoryStorage(const StorageDesc& desc) : Storage(desc)
{
    levels_.resize(desc.levels);
    for (UINT level = 0; level < desc.levels; ++level)
        levels_[level].assign(static_cast<size_t>(LevelSlicePitch(level)) * LevelDepth(level), 0);
}

BYTE* MemoryStorage::LevelMemory(UINT level)
{
    return level < levels_.size() ? levels_[level].data() : nullptr;
}

} // namespace d3d9core
