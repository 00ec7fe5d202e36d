#include "platform/d3d9/core/Storage.h"

#include <cstdlib>
#include <new>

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

void MemoryStorage::FreeLevel::operator()(BYTE* memory) const
{
    std::free(memory);
}

MemoryStorage::MemoryStorage(const StorageDesc& desc) : Storage(desc)
{
    levels_.reserve(desc.levels);
    for (UINT level = 0; level < desc.levels; ++level)
    {
        const size_t bytes = static_cast<size_t>(LevelSlicePitch(level)) * LevelDepth(level);
        auto* memory = static_cast<BYTE*>(std::calloc(bytes == 0 ? 1 : bytes, 1));
        if (!memory)
            throw std::bad_alloc();
        levels_.emplace_back(memory);
    }
}

BYTE* MemoryStorage::LevelMemory(UINT level)
{
    return level < levels_.size() ? levels_[level].get() : nullptr;
}

} // namespace d3d9core
