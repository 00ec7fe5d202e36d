// The effects of content/manifest/files.txt, as Data.pak holds them, built on OpenGL (llvmpipe):
// each compiles, and every technique and parameter its row names has a handle.

#include "coreengine/FileIO/Packages.h"
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"
#include "tools/manifest/ManifestFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{

using namespace manifest;

// The comma-separated names of a "key=a,b,c" need.
std::vector<std::string> ListedNames(const TManifestRow& row, const std::string& key)
{
    // Needs are split at blanks, so a list must be written without spaces. Several needs with the
    // same key add up, and empty names are dropped: "params=a,,b" gives a and b.
    std::vector<std::string> names;
    for (const std::string& need : row.Needs)
    {
        if (need.compare(0, key.size(), key) != 0)
            continue;
        std::istringstream list(need.substr(key.size()));
        for (std::string name; std::getline(list, name, ',');)
            if (!name.empty())
                names.push_back(name);
    }
    return names;
}

std::vector<TManifestRow> EffectRows()
{
    std::ifstream in(std::string(RE_MANIFEST_DIR) + "/files.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<TManifestRow> rows;
    std::string error;
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. After
    // a parse error the rows read before it are still used.
    EXPECT_TRUE(ParseManifest(text.str(), rows, error)) << error;
    std::vector<TManifestRow> effects;
    for (const TManifestRow& row : rows)
        if (row.sKind == "fx")
            effects.push_back(row);
    return effects;
}

class ManifestEffectsTest : public graphics_test::GraphicsDeviceTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp is called, so that it finds the backend and the size in place.
        // The package is opened after it.
        m_Backend = D3D9Backend::OpenGL;
        m_nWidth = 64;
        m_nHeight = 64;
        GraphicsDeviceTest::SetUp();
        ASSERT_EQ(1, OpenGameDataPackage(RE_BUILT_DATA_PAK));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the package is closed before the base class tears down.
        CloseGamePackages();
        GraphicsDeviceTest::TearDown();
    }

    // The effect's bytes from the package, written where the device looks for effects.
    void StageFromPackage(const std::string& packageName, const std::string& fileName)
    {
        CMemoryStream file;
        ASSERT_EQ(1, LoadFromPack(packageName.c_str(), file, 1)) << packageName;
        // The size is passed along, so the text is copied whole without relying on a terminating
        // zero.
        WriteContent("Data/Shaders/" + fileName,
                     std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize()));
    }
};

TEST_F(ManifestEffectsTest, EveryEffectCompilesWithItsListedTechniquesAndParameters)
{
    const std::vector<TManifestRow> rows = EffectRows();
    // Without a lower limit, an empty list of rows would run no checks and the test would pass.
    ASSERT_GE(rows.size(), 19u);
    for (const TManifestRow& row : rows)
    {
        for (const std::string& name : ExpandPattern(row.sPath))
        {
            // Cuts the folders off: "a/b.fx" gives "b.fx". Without a slash, npos + 1 wraps to 0
            // and the whole name is kept.
            const std::string fileName = name.substr(name.find_last_of('/') + 1);
            SCOPED_TRACE(fileName);
            StageFromPackage(name, fileName);
            CBaseEffect* effect = m_Device->GetEffect(fileName.c_str());
            // ASSERT here, because the pointer is used below.
            ASSERT_NE(nullptr, effect) << "does not build:\n" << LogText();
            EXPECT_NE(nullptr, effect->GetTechnique(0)) << "does not build:\n" << LogText();
            // A row must list at least one technique, while a row without params= is accepted.
            const std::vector<std::string> techniques = ListedNames(row, "techniques=");
            EXPECT_FALSE(techniques.empty()) << "its row lists no technique";
            for (const std::string& technique : techniques)
                EXPECT_EQ(1, effect->SetTechniqueByName(technique.c_str())) << technique;
            for (const std::string& parameter : ListedNames(row, "params="))
                EXPECT_NE(nullptr, effect->GetParameterByName(parameter.c_str())) << parameter;
            // Gives back the effect taken by GetEffect in this pass. The checks since the null
            // test are EXPECTs, which do not leave the function, so a failed one still gets here.
            effect->Release();
        }
    }
}

} // namespace
