// The font reader's fuzz seeds: the fuzz body runs over each of them under the sanitizers, and of
// the seeds only the sound font file is accepted; every other one is refused with its reason.

#include "coreengine/Graphics/Font/BitmapFont.h"
#include "coreengine/Graphics/Font/FontLoader.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/fuzz/FontFileFuzz.h"
#include "testkit/TempDir.h"
#include "testkit/fuzz/CorpusRunner.h"

#include "SourceDir.h"
#include <gtest/gtest.h>

namespace
{

const char kCorpus[] = RE_SOURCE_DIR "/coreengine/fuzz/corpus/font";

TEST(FontFuzzCorpus, ReplaysEverySeed)
{
    EXPECT_GE(fuzzcorpus::RunFuzzEntryOverCorpus(kCorpus, FontFileFuzzOne), 14u);
}

TEST(FontFuzzCorpus, OnlyTheSoundSeedIsAcceptedAndEveryRefusalSaysWhy)
{
    for (const auto& path : fuzzcorpus::CorpusFiles(kCorpus))
    {
        SCOPED_TRACE(path.filename().string());
        const std::string bytes = testkit::ReadWholeFile(path);
        CMemoryStream file;
        ASSERT_EQ(1, file.SetSize(bytes.size()));
        file.Write(bytes.data(), bytes.size());
        file.SetPosition(0);
        TBitmapFont font;
        CFontLoaderBinaryFormat loader(file, &font, String("Data\\Fonts\\Seed.fnt"));
        const bool sound = path.filename().string().rfind("good-", 0) == 0;
        EXPECT_EQ(sound ? 1 : 0, loader.Load());
        EXPECT_EQ(sound, loader.GetError().empty()) << loader.GetError();
        if (sound)
        {
            EXPECT_GT(font.glyphs.size(), 200u);
        }
    }
}

} // namespace
