// The kept file textures shared by the loader thread, which makes textures, and the main thread,
// which opens and closes level loads.
#include "coreengine/Graphics/KeptFileTextures.h"
#include "coreengine/tests/Graphics/CountedTexture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
// Whatever the two threads' steps interleave to, every reference the list took is given back once.
TEST(KeptFileTexturesThreads, TheLoaderThreadKeepsAndFindsWhileLoadsOpenAndClose)
{
    constexpr int kFiles = 4;
    constexpr int kRounds = 2000;
    std::array<CCountedTexture, kFiles> textures;
    std::array<std::vector<std::uint8_t>, kFiles> files;
    for (int i = 0; i < kFiles; ++i)
        files[i] = {'D', 'D', 'S', static_cast<std::uint8_t>(i)};
    {
        CKeptFileTextures kept;
        std::thread loader(
            [&]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    const int i = round % kFiles;
                    if (CWGraphicsTexture* pFound = kept.Find(files[i], D3DFMT_UNKNOWN))
                        pFound->Release();
                    else
                        kept.Keep(files[i], D3DFMT_UNKNOWN, &textures[i]);
                }
            });
        for (int round = 0; round < kRounds; ++round)
        {
            kept.BeginLevel(round % 3 == 0 ? "Cavern" : "Sample");
            kept.EndLevel();
        }
        loader.join();
    }
    for (const CCountedTexture& texture : textures)
        EXPECT_EQ(1u, texture.Count());
}
} // namespace
