/*
 * Runs effects through their whole life on a test device: loading, compiling, caching on disk,
 * use, cloning and device loss. Tests of sharing go through the device's GetEffect, which keeps
 * one object per name in memory and holds a reference of its own. Tests of the compiled copy build
 * CEffect_DX9 objects directly, so that every load goes back to the files instead of finding the
 * object in that cache. Operations report 1 for success and 0 for failure, and an effect that
 * could not be loaded is still an object whose operations fail quietly.
 */
#include "coreengine/Graphics/Effect_DX9.h"
#include "coreengine/Graphics/GraphicsEffectResource.h"
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"

#include <filesystem>

namespace
{

using graphics_test::GraphicsDeviceTest;
using graphics_test::PlainEffectText;

// Gives null for an effect without a wrapper, which is how the tests tell an inert effect from a
// loaded one. The casts are unchecked, so the effect must really be a CEffect_DX9.
ID3DXEffect* D3DXEffectOf(CBaseEffect* effect)
{
    CWGraphicsEffect* wrapper = static_cast<CEffect_DX9*>(effect)->GetWrapper();
    return wrapper ? static_cast<ID3DXEffect*>(static_cast<IUnknown*>(wrapper->GetD3DPtr())) : nullptr;
}

class EffectTest : public GraphicsDeviceTest
{
protected:
    // The suffix is appended to the full name, extension included: "Simple.fx" becomes
    // "cache/Simple.fxobj_w32".
    std::filesystem::path CachedCopy(const std::string& name) const
    {
        return m_Dir.Path() / "cache" / (name + "obj_w32");
    }
};

TEST_F(EffectTest, TheCacheSharesOneEffectPerNameIgnoringCase)
{
    WriteContent("Data/Shaders/Simple.fx", PlainEffectText());
    CBaseEffect* first = m_Device->GetEffect("Simple.fx");
    ASSERT_NE(nullptr, first);
    CBaseEffect* second = m_Device->GetEffect("SIMPLE.FX");
    EXPECT_EQ(first, second);
    EXPECT_EQ(3, first->GetRefCount()); // the cache's and the two callers'
    EXPECT_EQ(1, m_Device->GetEffectCacheSize());
    // One compile message for two requests shows that the second was answered from memory.
    EXPECT_EQ(1, LogCount("CEffect_DX9::CreateEffectFromFile: Compiling Data/Shaders/Simple.fx"));
    EXPECT_EQ(1, m_Device->GetEffectCount());
    // Release returns 0 while other references remain. After both callers have let go, the cache's
    // reference keeps the object alive, so reading its count is still valid.
    EXPECT_EQ(0, first->Release());
    EXPECT_EQ(0, second->Release());
    EXPECT_EQ(1, first->GetRefCount());
}

TEST_F(EffectTest, AMissingEffectIsCachedInert)
{
    CBaseEffect* effect = m_Device->GetEffect("Missing.fx");
    ASSERT_NE(nullptr, effect);
    // The object exists but has no D3DX effect behind it, so callers can go on using it without a
    // null check and get 0 or null from its operations.
    EXPECT_EQ(nullptr, static_cast<CEffect_DX9*>(effect)->GetWrapper());
    UINT passes = 7;
    EXPECT_EQ(0, effect->Begin(&passes, 0));
    EXPECT_EQ(0, effect->SetTechniqueByName("Plain"));
    EXPECT_EQ(0, effect->CommitChanges());
    EXPECT_EQ(nullptr, effect->GetParameterByName("Color"));
    CBaseEffect* clone = nullptr;
    EXPECT_EQ(0, effect->Clone(&clone));
    // The failed load is remembered too: the same object comes back, with a second reference,
    // hence the two releases below. The effect count stays 0 because nothing was loaded.
    EXPECT_EQ(effect, m_Device->GetEffect("missing.fx"));
    EXPECT_EQ(0, m_Device->GetEffectCount());
    effect->Release();
    effect->Release();
}

TEST_F(EffectTest, AnEffectWhoseCacheCannotBeWrittenStillLoads)
{
    // The folder does not exist, so writing the copy fails while the effect compiled in memory
    // stays usable.
    m_Device->SetEffectCacheFolder((m_Dir.Path() / "no" / "such" / "folder/").string().c_str());
    WriteContent("Data/Shaders/Simple.fx", PlainEffectText());
    CBaseEffect* effect = m_Device->GetEffect("Simple.fx");
    ASSERT_NE(nullptr, D3DXEffectOf(effect));
    EXPECT_EQ(1, effect->SetTechniqueByName("Other"));
    EXPECT_EQ(1, LogCount("Cannot write the compiled effect"));
    effect->Release();
}

TEST_F(EffectTest, TheCompiledCopyIsUsedOnlyForTheTextItWasCompiledFrom)
{
    // The technique name tells which text an effect was built from. The last argument shifts the
    // file's date, here to before the copy that is about to be written.
    WriteContent("Data/Shaders/Simple.fx", PlainEffectText("First"), -100);
    CEffect_DX9 compiled("Simple.fx");
    ASSERT_EQ(1, compiled.CreateEffectFromFile("Simple.fx"));
    ASSERT_TRUE(std::filesystem::exists(CachedCopy("Simple.fx")));
    // An unchanged write time later proves that the copy was not written again.
    const auto writtenAt = std::filesystem::last_write_time(CachedCopy("Simple.fx"));

    // The same text saved again, newer than the copy: the copy serves and is not written again.
    WriteContent("Data/Shaders/Simple.fx", PlainEffectText("First"), 100);
    CEffect_DX9 fromCache("Simple.fx");
    ASSERT_EQ(1, fromCache.CreateEffectFromFile("Simple.fx"));
    EXPECT_EQ(1, fromCache.SetTechniqueByName("First"));
    EXPECT_EQ(writtenAt, std::filesystem::last_write_time(CachedCopy("Simple.fx")));

    // Another text dated before the copy (an older file put back, a copy that kept its date) is
    // compiled all the same, and the copy rewritten.
    WriteContent("Data/Shaders/Simple.fx", PlainEffectText("Second"), -50);
    CEffect_DX9 recompiled("Simple.fx");
    ASSERT_EQ(1, recompiled.CreateEffectFromFile("Simple.fx"));
    // "First" must be gone and "Second" present. A choice made by date alone would have served the
    // old copy, which is newer than this text.
    EXPECT_EQ(0, recompiled.SetTechniqueByName("First"));
    EXPECT_EQ(1, recompiled.SetTechniqueByName("Second"));

    // A broken text is not hidden behind the copy of the last good one.
    WriteContent("Data/Shaders/Simple.fx", "this is not an effect", -50);
    CEffect_DX9 broken("Simple.fx");
    EXPECT_EQ(0, broken.CreateEffectFromFile("Simple.fx"));
    EXPECT_EQ(nullptr, broken.GetWrapper());

    // Without a text the copy is all there is.
    std::filesystem::remove(m_Dir.Path() / "Data/Shaders/Simple.fx");
    CEffect_DX9 withoutSource("Simple.fx");
    ASSERT_EQ(1, withoutSource.CreateEffectFromFile("Simple.fx"));
    // Finding "Second" here also shows that the failed compile just before left the last good copy
    // in place.
    EXPECT_EQ(1, withoutSource.SetTechniqueByName("Second"));
}

TEST_F(EffectTest, AShippedCompiledCopyLoadsWithoutASource)
{
    WriteContent("Data/Shaders/Simple.fx", PlainEffectText("Shipped"));
    {
        // This effect is built just to get a compiled copy on disk and is destroyed before the
        // copy is moved.
        CEffect_DX9 compiled("Simple.fx");
        ASSERT_EQ(1, compiled.CreateEffectFromFile("Simple.fx"));
    }
    // Moving the copy out of the cache folder and deleting the source leaves the file in
    // Data/Shaders as the one thing to load from.
    std::filesystem::rename(CachedCopy("Simple.fx"), m_Dir.Path() / "Data/Shaders/Simple.fxobj_w32");
    std::filesystem::remove(m_Dir.Path() / "Data/Shaders/Simple.fx");
    CEffect_DX9 shipped("Simple.fx");
    ASSERT_EQ(1, shipped.CreateEffectFromFile("Simple.fx"));
    EXPECT_EQ(1, shipped.SetTechniqueByName("Shipped"));
}

TEST_F(EffectTest, ABrokenSourceLeavesTheEffectInertWithTheMessagesLogged)
{
    // The pass names a shader that is not defined anywhere in the text, so compiling fails.
    WriteContent("Data/Shaders/Broken.fx", "technique T { pass { VertexShader = Nowhere; } }");
    CEffect_DX9 effect("Broken.fx");
    EXPECT_EQ(0, effect.CreateEffectFromFile("Broken.fx"));
    EXPECT_EQ(nullptr, effect.GetWrapper());
    EXPECT_GE(LogCount("error"), 1);
    // A failed compile must not leave a copy behind, or a later load could pick it up.
    EXPECT_FALSE(std::filesystem::exists(CachedCopy("Broken.fx")));
}

TEST_F(EffectTest, OperationsForwardToTheEffect)
{
    WriteContent("Data/Shaders/Simple.fx", PlainEffectText());
    CBaseEffect* effect = m_Device->GetEffect("Simple.fx");
    ID3DXEffect* d3dx = D3DXEffectOf(effect);
    ASSERT_NE(nullptr, d3dx);

    EXPECT_EQ(0, effect->SetTechniqueByName("NoSuchTechnique"));
    EXPECT_EQ(0, effect->SetTechniqueByName(nullptr));
    EXPECT_EQ(0, effect->SetTechnique(nullptr));
    // Technique indexes start at 0, so 1 is the second technique.
    EXPECT_EQ(1, effect->SetTechnique(effect->GetTechnique(1)));

    D3DXHANDLE color = effect->GetParameterByName("Color");
    ASSERT_NE(nullptr, color);
    const float three[3] = {0.25f, 0.5f, 0.75f};
    ASSERT_EQ(1, effect->SetFloat3(color, three));
    float read[4] = {};
    // Reads the value back from the D3DX effect itself, so the check does not depend on the
    // wrapper that set it.
    ASSERT_EQ(D3D_OK, d3dx->GetFloatArray(color, read, 4));
    EXPECT_EQ(0.75f, read[2]);
    EXPECT_EQ(1.0f, read[3]); // only three values were set
    EXPECT_EQ(0, effect->SetFloat(effect->GetParameterByName("NoSuchParameter"), 1.0f));

    // Begin never saves state: what the pass sets stays set after End.
    CWGraphicsDevice* device = m_Device->GetDeviceWrapper();
    ASSERT_EQ(1, effect->SetTechniqueByName("Plain"));
    // Blending is switched off first, so the TRUE read after End can have come from the pass
    // alone. With flags of 0, D3DX by itself would save the state at Begin and restore it at End.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    UINT passes = 0;
    ASSERT_EQ(1, effect->Begin(&passes, 0));
    EXPECT_EQ(1u, passes);
    ASSERT_EQ(1, effect->BeginPass(0));
    EXPECT_EQ(1, effect->CommitChanges());
    EXPECT_EQ(1, effect->EndPass());
    EXPECT_EQ(1, effect->End());
    DWORD blend = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(static_cast<DWORD>(TRUE), blend);
    effect->Release();
}

// Render objects set before each draw only the parameters some technique of the effect reads.
TEST_F(EffectTest, AParameterIsReadWhenAnyTechniqueReadsIt)
{
    // WorldViewProj is used by the vertex shader of both techniques, Tint by the second
    // technique's pixel shader alone, and View is declared but used by no shader. A check of just
    // the first technique would miss Tint.
    WriteContent("Data/Shaders/Reads.fx",
                 "float4x4 WorldViewProj;\n"
                 "float4x4 View;\n"
                 "float4 Tint = {1, 1, 1, 1};\n"
                 "vertexshader V\n%{\n"
                 "layout(location = D3D9_POSITION0) in vec4 position;\n"
                 "uniform mat4 WorldViewProj;\n"
                 "void main() { gl_Position = WorldViewProj * position; }\n%}\n"
                 "pixelshader White\n%{\nvoid main() { d3d9_FragColor = vec4(1.0); }\n%}\n"
                 "pixelshader Tinted\n%{\nuniform vec4 Tint;\n"
                 "void main() { d3d9_FragColor = Tint; }\n%}\n"
                 "technique Plain\n{\n    pass P0\n    {\n"
                 "        VertexShader = V;\n        PixelShader = White;\n    }\n}\n"
                 "technique Tinted\n{\n    pass P0\n    {\n"
                 "        VertexShader = V;\n        PixelShader = Tinted;\n    }\n}\n");
    CBaseEffect* effect = m_Device->GetEffect("Reads.fx");
    ASSERT_NE(nullptr, D3DXEffectOf(effect));
    EXPECT_TRUE(effect->IsParameterRead(effect->GetParameterByName("WorldViewProj")));
    EXPECT_TRUE(effect->IsParameterRead(effect->GetParameterByName("Tint")))
        << "read by the second technique";
    EXPECT_FALSE(effect->IsParameterRead(effect->GetParameterByName("View")));
    EXPECT_FALSE(effect->IsParameterRead(nullptr));
    effect->Release();

    CBaseEffect* missing = m_Device->GetEffect("Missing.fx");
    // A D3DXHANDLE is a string pointer type, so a parameter's name can stand in for its handle
    // here.
    EXPECT_FALSE(missing->IsParameterRead("WorldViewProj")) << "an inert effect reads nothing";
    missing->Release();
}

TEST_F(EffectTest, ACloneIsNamedAfterItsSourceAndRegisteredButNotCached)
{
    WriteContent("Data/Shaders/Font.fx", PlainEffectText());
    CBaseEffect* font = m_Device->GetEffect("Font.fx");
    CBaseEffect* clone = nullptr;
    ASSERT_EQ(1, font->Clone(&clone));
    EXPECT_STREQ("Font.fx__Clone__", clone->GetName().c_str());
    // Both effects are registered, so the count is 2, while the cache still holds the source
    // alone.
    EXPECT_EQ(2, m_Device->GetEffectCount());
    EXPECT_EQ(1, m_Device->GetEffectCacheSize());
    D3DXHANDLE amount = clone->GetParameterByName("Amount");
    ASSERT_EQ(1, clone->SetFloat(amount, 2.0f));
    float original = -1.0f;
    D3DXEffectOf(font)->GetFloatArray(font->GetParameterByName("Amount"), &original, 1);
    // The clone has its own parameter values: setting its Amount to 2 leaves the source's at 0.
    EXPECT_EQ(0.0f, original);
    // The cache holds no reference to a clone, so this release is the last one. It returns 1, and
    // the effect drops out of the device's count.
    EXPECT_EQ(1, clone->Release());
    EXPECT_EQ(1, m_Device->GetEffectCount());
    font->Release();
}

TEST_F(EffectTest, DeviceLossReachesEveryLoadedEffect)
{
    WriteContent("Data/Shaders/Simple.fx", PlainEffectText());
    CBaseEffect* effect = m_Device->GetEffect("Simple.fx");
    // The loss must be announced before the reset, in that order. Afterwards the effect has to
    // work without being loaded again.
    m_Device->OnLostDevice();
    ASSERT_EQ(1, m_Device->OnResetDevice());
    EXPECT_EQ(1, effect->SetTechniqueByName("Other"));
    effect->Release();
}

} // namespace
