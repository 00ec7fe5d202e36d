/*
 * Loads entries of one open package from four threads at once and checks that each load returns
 * the right bytes. The package is opened before the threads start, and they are joined before the
 * shared count of wrong results is read.
 */
#include "coreengine/FileIO/Packages.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/tests/FileIO/FileIOTestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{

using fileio_test::FileIOTest;

class PackagesThreadTest : public FileIOTest
{
};

// Length and letter both follow from the number, so a mixed-up load shows: file 1 is 113 times
// 'b', file 27 is 451 times 'b'.
std::string Content(int file)
{
    return std::string(static_cast<std::size_t>(100 + file * 13), static_cast<char>('a' + file % 26));
}

TEST_F(PackagesThreadTest, LoadsFromManyThreadsShareOnePackage)
{
    constexpr int kFiles = 40;
    testkit::ZipBuilder zip;
    for (int i = 0; i < kFiles; ++i)
        zip.File("Data/File" + std::to_string(i) + ".bin", Content(i));
    ASSERT_TRUE(WritePackage(zip, "Data.pak"));
    ASSERT_EQ(OpenGamePackages("Data.pak"), 1);

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t, &wrong]
            {
                CMemoryStream stream;
                for (int round = 0; round < 100; ++round)
                {
                    // Each thread starts one file further on, so round 0 asks for files 0 to 3 and
                    // round 6 for 2 to 5.
                    const int file = (round * 7 + t) % kFiles;
                    const std::string name = "data\\FILE" + std::to_string(file) + ".bin";
                    const bool ok = LoadGameFile(name.c_str(), stream, 1) == 1 &&
                                    std::string(reinterpret_cast<const char*>(stream.GetData()),
                                                stream.GetSize()) == Content(file);
                    if (!ok)
                        ++wrong;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
