#include "coreengine/Templates/MemoryStream.h"
#include "powder/App/SaveGame.h"
#include "powder/Online/SteamFunctions.h"

#include <cstring>
#include <vector>

namespace
{

constexpr const char* kGenerationNames[kSaveGenerations] = {"savegame.dat", "savegame.dat.1",
                                                            "savegame.dat.2"};

} // namespace

const char* SaveGenerationName(int nGeneration)
{
    return nGeneration >= 0 && nGeneration < kSaveGenerations ? kGenerationNames[nGeneration] : "";
}

int WriteSaveGenerations(CMemoryStream& image)
{
    if (!IsSoundSaveImage(image.GetData(), image.GetSize()))
        return 0;
    // Which generations hold a sound image now; the newest one also tells an unchanged image.
    std::vector<int> sound;
    for (int g = 0; g < kSaveGenerations; ++g)
    {
        CMemoryStream stored;
        if (!SteamReadCloudFile(kGenerationNames[g], &stored))
            continue;
        if (g == 0 && stored.GetSize() == image.GetSize() &&
            std::memcmp(stored.GetData(), image.GetData(), image.GetSize()) == 0)
            return 1;
        if (IsSoundSaveImage(stored.GetData(), stored.GetSize()))
            sound.push_back(g);
    }
    // The two newest sound images become generations 1 and 2: the older first, so that every rename
    // lands on a name already moved on, a damaged image or the one that drops out.
    std::vector<ISteamRemoteStorage::Rename_t> renames;
    for (int slot = kSaveGenerations - 1; slot >= 1; --slot)
    {
        const std::size_t keep = static_cast<std::size_t>(slot - 1);
        if (keep < sound.size() && sound[keep] != slot && sound[keep] < slot)
            renames.push_back({kGenerationNames[sound[keep]], kGenerationNames[slot]});
    }
    return SteamWriteCloudFileAfterRenames(kGenerationNames[0], &image, renames.data(),
                                           static_cast<int>(renames.size()));
}
