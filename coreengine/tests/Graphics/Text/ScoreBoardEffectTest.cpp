// The score boards' effect compiles on OpenGL with every technique and parameter the boards set.
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"

#include <gtest/gtest.h>

#include "SourceDir.h"
#include <filesystem>

namespace
{

// Loads the effect straight from the device without drawing: the test looks at names and at
// whether techniques can be selected.
class ScoreBoardEffectTest : public graphics_test::GraphicsDeviceTest
{
protected:
    void SetUp() override
    {
        m_Backend = D3D9Backend::OpenGL;
        // The file has to be in the test's data folder before GetEffect asks for it by its bare
        // name.
        const std::filesystem::path shaders = m_Dir.Path() / "Data" / "Shaders";
        std::filesystem::create_directories(shaders);
        std::filesystem::copy_file(std::filesystem::path(RE_SOURCE_DIR) /
                                       "content/Data/Shaders/ScoreBoardText.fx",
                                   shaders / "ScoreBoardText.fx");
        GraphicsDeviceTest::SetUp();
    }
};

TEST_F(ScoreBoardEffectTest, EveryTechniqueAndParameterOfTheBoardsIsThere)
{
    CBaseEffect* effect = m_Device->GetEffect("ScoreBoardText.fx");
    // A failed load ends the test here, before the null pointer is used.
    ASSERT_NE(nullptr, effect);
    for (const char* technique : {"DefaultTechnique", "HBlur", "ComboBar", "BonusBar", "Points"})
    {
        EXPECT_NE(nullptr, effect->GetTechniqueByName(technique)) << technique;
        // Selecting is checked apart from the lookup, since a technique can be listed and still be
        // refused by the device.
        EXPECT_EQ(1, effect->SetTechniqueByName(technique)) << technique;
    }
    for (const char* parameter : {"MaskTexture", "MaskMin", "ScaleColor", "AlphaScale", "fBarValue"})
        EXPECT_NE(nullptr, effect->GetParameterByName(parameter)) << parameter;
    // GetEffect handed this test a reference of its own, which it gives back.
    effect->Release();
}

} // namespace
