// Techniques and parameters of an effect on the null device: lookups by name and handle, what a
// missing name gives, conversions between types, and clones that share nothing that changes.

#include "platform/d3dx9/tests/Effect/EffectTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using fxtest::Ref;

// Exercises one effect, built afresh from the same source text for each fixture test, through its
// public interface on the null device. The tests write parameters by name or by handle and read
// them back as floats, so a conversion, a refusal or a leak between effects shows up as a changed
// number. Handle tests compare what the lookups return and pass in handles of the wrong kind or
// from another effect. Texture tests read ownership from reference counts. The clone tests change
// one effect and then check the other. Two further tests need no fixture and load an effect from a
// file path instead.
class EffectParameters : public ::testing::Test
{
protected:
    // A fatal assertion here makes the framework skip the test body, so the tests can use effect_
    // without checking it for null. The compiler's messages are printed when creation fails.
    void SetUp() override
    {
        ASSERT_TRUE(device_.Created());
        fxtest::Created created = fxtest::CreateEffect(device_.Get(), fxtest::kTintEffect);
        ASSERT_EQ(D3D_OK, created.result) << created.messages;
        effect_ = std::move(created.effect);
    }

    // Reads count floats of the named parameter. A failed read is recorded as a test failure but
    // does not stop the test, so a vector still comes back.
    std::vector<float> Floats(ID3DXEffect* effect, const char* name, UINT count)
    {
        // Filled with -99 first, so a component the effect never wrote stands out from a real zero
        // or one.
        std::vector<float> values(count, -99.0f);
        EXPECT_EQ(D3D_OK,
                  effect->GetFloatArray(effect->GetParameterByName(nullptr, name), values.data(), count));
        return values;
    }

    // Every numeric parameter's values, to show that a failed call changed none of them.
    std::vector<float> AllValues(ID3DXEffect* effect)
    {
        std::vector<float> all;
        // The counts are the full float size of each parameter, for example 12 for Table, which is
        // three float4 elements. Together they give 40 floats in a fixed order, so two snapshots
        // can be compared with a plain ==. Image is left out because a texture has no float
        // values.
        for (const auto& [name, count] : std::vector<std::pair<const char*, UINT>>{{"Scale", 1},
                                                                                   {"Offset", 2},
                                                                                   {"Unused", 3},
                                                                                   {"Tint", 4},
                                                                                   {"Transform", 16},
                                                                                   {"Mode", 1},
                                                                                   {"Invert", 1},
                                                                                   {"Table", 12}})
        {
            const std::vector<float> values = Floats(effect, name, count);
            all.insert(all.end(), values.begin(), values.end());
        }
        return all;
    }

    // Declared before effect_ because members are destroyed in reverse order: the effect lets go
    // of its device objects while the device still exists.
    d3d9test::TestDevice device_{fxtest::DeviceOf(D3D9Backend::Null)};
    Ref<ID3DXEffect> effect_;
};

// Lookups that find nothing return null, while setters given something unusable return
// D3DERR_INVALIDCALL and keep the current technique.
TEST_F(EffectParameters, TechniquesAreFoundByNameIndexAndHandleOnly)
{
    EXPECT_EQ(nullptr, effect_->GetTechniqueByName("Missing"));
    EXPECT_EQ(nullptr, effect_->GetTechniqueByName("flat")) << "names are case-sensitive";
    EXPECT_EQ(nullptr, effect_->GetTechniqueByName(nullptr));
    // The effect has two techniques, so 2 is the first index past the end.
    EXPECT_EQ(nullptr, effect_->GetTechnique(2));
    const D3DXHANDLE textured = effect_->GetTechniqueByName("Textured");
    ASSERT_NE(nullptr, textured);
    EXPECT_EQ(textured, effect_->GetTechnique(1));
    EXPECT_EQ(effect_->GetTechnique(0), effect_->GetCurrentTechnique()) << "the first technique is current";

    EXPECT_EQ(D3DERR_INVALIDCALL, effect_->SetTechnique(nullptr));
    EXPECT_EQ(D3DERR_INVALIDCALL, effect_->SetTechnique("Missing"));
    // Parameters and techniques share the D3DXHANDLE type, so the compiler accepts this call and
    // the effect itself has to tell the two kinds apart.
    EXPECT_EQ(D3DERR_INVALIDCALL, effect_->SetTechnique(effect_->GetParameterByName(nullptr, "Tint")));
    EXPECT_EQ(effect_->GetTechnique(0), effect_->GetCurrentTechnique()) << "failed calls change nothing";
    EXPECT_EQ(D3D_OK, effect_->SetTechnique("Textured")) << "a name stands in for a handle";
    EXPECT_EQ(textured, effect_->GetCurrentTechnique());
    UINT passes = 0;
    // Begin reports the pass count of the current technique. Getting 2 here shows that the switch
    // to Textured took effect, since Flat has one pass.
    ASSERT_EQ(D3D_OK, effect_->Begin(&passes, 0));
    EXPECT_EQ(2u, passes);
    // The handle itself is valid, so the refusal comes from the open Begin alone. End must follow
    // to close it.
    EXPECT_EQ(D3DERR_INVALIDCALL, effect_->SetTechnique(effect_->GetTechnique(0))) << "not while begun";
    EXPECT_EQ(D3D_OK, effect_->End());
}

// A technique uses a parameter when one of its passes hands it to a program, as a uniform or as a
// sampler's texture: the texture only the technique that samples it, a parameter no shader declares none.
TEST_F(EffectParameters, ATechniqueUsesTheParametersItsProgramsDeclareAndTheTexturesItSamples)
{
    const D3DXHANDLE flat = effect_->GetTechniqueByName("Flat");
    const D3DXHANDLE textured = effect_->GetTechniqueByName("Textured");
    ASSERT_NE(nullptr, flat);
    ASSERT_NE(nullptr, textured);
    // One row per parameter: its name and the answer expected for each of the two techniques. The
    // answers are BOOL, the type IsParameterUsed returns, so they compare directly.
    struct Case
    {
        const char* name;
        BOOL byFlat;
        BOOL byTextured;
    };
    // The rows cover the three possible outcomes: used by both techniques, used by Textured alone
    // (Image), and used by neither (Unused).
    const Case cases[] = {{"Transform", TRUE, TRUE}, {"Offset", TRUE, TRUE}, {"Table", TRUE, TRUE},
                          {"Invert", TRUE, TRUE},    {"Image", FALSE, TRUE}, {"Unused", FALSE, FALSE}};
    for (const Case& c : cases)
    {
        const D3DXHANDLE parameter = effect_->GetParameterByName(nullptr, c.name);
        // Without this check a misspelt name would give a null handle, and a row expecting FALSE
        // twice would pass for the wrong reason.
        ASSERT_NE(nullptr, parameter) << c.name;
        EXPECT_EQ(c.byFlat, effect_->IsParameterUsed(parameter, flat)) << c.name;
        EXPECT_EQ(c.byTextured, effect_->IsParameterUsed(parameter, textured)) << c.name;
    }
    const D3DXHANDLE tint = effect_->GetParameterByName(nullptr, "Tint");
    // A null or a handle of the wrong kind in either position answers FALSE; this method has no
    // error code to return.
    EXPECT_FALSE(effect_->IsParameterUsed(nullptr, flat));
    EXPECT_FALSE(effect_->IsParameterUsed(tint, nullptr));
    EXPECT_FALSE(effect_->IsParameterUsed(flat, flat)) << "a technique is no parameter";
    EXPECT_FALSE(effect_->IsParameterUsed(tint, tint)) << "nor a parameter a technique";
    EXPECT_TRUE(effect_->IsParameterUsed("Tint", "Flat")) << "names stand in for handles";
}

// Tries handles that name no parameter of this effect on seven setters, then proves from the
// values that nothing was written.
TEST_F(EffectParameters, AMissingNameIsANullHandleThroughWhichNothingIsSet)
{
    const D3DXHANDLE missing = effect_->GetParameterByName(nullptr, "g_Missing");
    EXPECT_EQ(nullptr, missing);
    EXPECT_EQ(nullptr, effect_->GetParameterByName(effect_->GetParameterByName(nullptr, "Tint"), "x"))
        << "parameters have no members";
    // Built from the same text, so it has the same parameter names and layout. Its Tint handle is
    // valid there but must mean nothing to effect_.
    Ref<ID3DXEffect> other = fxtest::CreateEffect(device_.Get(), fxtest::kTintEffect).effect;
    const D3DXHANDLE foreign = other->GetParameterByName(nullptr, "Tint");
    ASSERT_NE(nullptr, foreign);

    // Taken before the loop so the comparison afterwards covers the combined result of all the
    // refused calls.
    const std::vector<float> before = AllValues(effect_.Get());
    // Sixteen floats are enough for the largest parameter, Transform, so the refusals cannot be
    // put down to a count that is too small.
    const float values[16] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    const D3DXVECTOR4 vector(5, 5, 5, 5);
    D3DXMATRIX matrix;
    Ref<IDirect3DTexture9> texture = fxtest::MakeTexture(device_.Get(), 2, 2, std::vector<D3DCOLOR>(4, 0));
    // The four cases are a null handle, a handle owned by another effect, a string that matches no
    // parameter, and a handle of this effect that belongs to a technique.
    for (D3DXHANDLE handle : {missing, foreign, D3DXHANDLE("g_Missing"), effect_->GetTechnique(0)})
    {
        EXPECT_EQ(D3DERR_INVALIDCALL, effect_->SetFloat(handle, 5.0f));
        EXPECT_EQ(D3DERR_INVALIDCALL, effect_->SetInt(handle, 5));
        EXPECT_EQ(D3DERR_INVALIDCALL, effect_->SetFloatArray(handle, values, 16));
        EXPECT_EQ(D3DERR_INVALIDCALL, effect_->SetVector(handle, &vector));
        EXPECT_EQ(D3DERR_INVALIDCALL, effect_->SetVectorArray(handle, &vector, 1));
        EXPECT_EQ(D3DERR_INVALIDCALL, effect_->SetMatrix(handle, &matrix));
        EXPECT_EQ(D3DERR_INVALIDCALL, effect_->SetTexture(handle, texture.Get()));
    }
    EXPECT_EQ(before, AllValues(effect_.Get()));
    // The foreign handle does point at a parameter in the other effect, so a write could have
    // landed there. Its Tint must still hold the four ones it was created with.
    EXPECT_EQ(std::vector<float>(4, 1.0f), Floats(other.Get(), "Tint", 4))
        << "the other effect is untouched too";
}

// The steps build on each other: later checks rely on values that earlier calls left in Table and
// Mode, so reordering them changes the expected numbers.
TEST_F(EffectParameters, ValuesConvertAndFitTheParameter)
{
    // The value given, then the values read back (as floats) from the parameter.
    ID3DXEffect* e = effect_.Get();
    EXPECT_EQ(D3D_OK, e->SetFloat("Mode", 2.9f));
    EXPECT_EQ(std::vector<float>{2.0f}, Floats(e, "Mode", 1)) << "floats truncate into ints";
    EXPECT_EQ(D3D_OK, e->SetInt("Scale", 3));
    EXPECT_EQ(std::vector<float>{3.0f}, Floats(e, "Scale", 1));
    // Any nonzero integer is stored as 1 in a bool, so 7 reads back as 1.0 and not as 7.0.
    EXPECT_EQ(D3D_OK, e->SetInt("Invert", 7));
    EXPECT_EQ(std::vector<float>{1.0f}, Floats(e, "Invert", 1)) << "bools hold 0 or 1";
    const D3DXVECTOR4 v(1, 2, 3, 4);
    // Offset has two components, so x and y are taken and z and w dropped. Scale, set from the
    // same vector below, takes x alone.
    EXPECT_EQ(D3D_OK, e->SetVector("Offset", &v));
    EXPECT_EQ((std::vector<float>{1, 2}), Floats(e, "Offset", 2))
        << "a vector fills the components there are";
    EXPECT_EQ(D3D_OK, e->SetVector("Scale", &v));
    EXPECT_EQ(std::vector<float>{1.0f}, Floats(e, "Scale", 1));

    // Table holds 3 * 4 = 12 floats, so of these 20 the first 12 are stored and 13 to 20 are
    // dropped. The call still succeeds.
    const float many[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(D3D_OK, e->SetFloatArray("Table", many, 20))
        << "extra values are ignored, not written past the end";
    EXPECT_EQ(std::vector<float>(many, many + 12), Floats(e, "Table", 12));
    // Five vectors for three elements: the rows of nines, eights and sevens are stored, and those
    // of sixes and fives are ignored.
    const D3DXVECTOR4 rows[5] = {{9, 9, 9, 9}, {8, 8, 8, 8}, {7, 7, 7, 7}, {6, 6, 6, 6}, {5, 5, 5, 5}};
    EXPECT_EQ(D3D_OK, e->SetVectorArray("Table", rows, 5));
    EXPECT_EQ((std::vector<float>{9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7}), Floats(e, "Table", 12));
    // Writes two floats over the first row, which held four nines from the call above, so the row
    // reads 1, 2, 9, 9.
    EXPECT_EQ(D3D_OK, e->SetFloatArray("Table", many, 2));
    EXPECT_EQ((std::vector<float>{1, 2, 9, 9}), Floats(e, "Table", 4)) << "fewer values leave the rest";

    D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(D3D_OK, e->SetMatrix("Transform", &m));
    // The sixteen floats are compared in memory order, row after row. A transposition in either
    // SetMatrix or GetFloatArray would put 5 where 2 is expected.
    EXPECT_EQ(std::vector<float>(&m.m[0][0], &m.m[0][0] + 16), Floats(e, "Transform", 16)) << "rows as given";
    EXPECT_EQ(D3DERR_INVALIDCALL, e->SetMatrix("Tint", &m)) << "only a matrix takes a matrix";
    // Textures and numbers do not convert into each other: a float into Image fails, and so does a
    // texture into Tint below.
    EXPECT_EQ(D3DERR_INVALIDCALL, e->SetFloat("Image", 1.0f));
    Ref<IDirect3DTexture9> texture = fxtest::MakeTexture(device_.Get(), 2, 2, std::vector<D3DCOLOR>(4, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, e->SetTexture("Tint", texture.Get()));
    // A null array with a nonzero count is refused rather than read.
    EXPECT_EQ(D3DERR_INVALIDCALL, e->SetFloatArray("Tint", nullptr, 4));
    // Mode was set from 2.9 at the start of the test, so the integer getter must give the
    // truncated 2 as well.
    INT mode = 0;
    EXPECT_EQ(D3D_OK, e->GetInt("Mode", &mode));
    EXPECT_EQ(2, mode);
}

TEST_F(EffectParameters, TexturesAreHeldWithAReference)
{
    Ref<IDirect3DTexture9> texture = fxtest::MakeTexture(device_.Get(), 2, 2, std::vector<D3DCOLOR>(4, 0));
    ASSERT_EQ(D3D_OK, effect_->SetTexture("Image", texture.Get()));
    // Release returns the count that remains, so an AddRef followed by a Release reads the current
    // count without changing it.
    texture->AddRef();
    EXPECT_EQ(2u, texture->Release()) << "ours and the effect's";
    // GetTexture hands out a reference of its own, and the caller must release it. Were it kept,
    // the last count in this test would be 2, not 1.
    IDirect3DBaseTexture9* read = nullptr;
    ASSERT_EQ(D3D_OK, effect_->GetTexture("Image", &read));
    EXPECT_EQ(texture.Get(), read);
    read->Release();
    // Setting null is how a caller makes the effect drop its texture. One reference is then left,
    // the one held by this test.
    ASSERT_EQ(D3D_OK, effect_->SetTexture("Image", nullptr));
    texture->AddRef();
    EXPECT_EQ(1u, texture->Release());
}

// Changes Tint, Image and the technique before cloning, so a clone rebuilt with the effect's
// defaults would fail the first comparisons.
TEST_F(EffectParameters, ACloneSharesNothingThatChanges)
{
    Ref<IDirect3DTexture9> texture = fxtest::MakeTexture(device_.Get(), 2, 2, std::vector<D3DCOLOR>(4, 0));
    const D3DXVECTOR4 red(1, 0, 0, 1);
    ASSERT_EQ(D3D_OK, effect_->SetVector("Tint", &red));
    ASSERT_EQ(D3D_OK, effect_->SetTexture("Image", texture.Get()));
    ASSERT_EQ(D3D_OK, effect_->SetTechnique("Textured"));
    Ref<ID3DXEffect> clone;
    ASSERT_EQ(D3D_OK, effect_->CloneEffect(device_.Get(), clone.Out()));
    EXPECT_EQ((std::vector<float>{1, 0, 0, 1}), Floats(clone.Get(), "Tint", 4)) << "values are copied";
    // Compared with the clone's own handle for Textured, because handles differ between the two
    // effects even for the same name.
    EXPECT_EQ(clone->GetTechniqueByName("Textured"), clone->GetCurrentTechnique());
    EXPECT_NE(effect_->GetParameterByName(nullptr, "Tint"), clone->GetParameterByName(nullptr, "Tint"))
        << "each has its own handles";
    // The original's handle is still valid for the original, yet the clone refuses it, just as it
    // would one from an unrelated effect.
    EXPECT_EQ(D3DERR_INVALIDCALL, clone->SetFloat(effect_->GetParameterByName(nullptr, "Scale"), 2.0f));

    const D3DXVECTOR4 blue(0, 0, 1, 1);
    // Each side now changes something different: the clone its Tint and technique, the original
    // its Scale. The checks below read each change from the opposite effect, which must still have
    // the old value.
    ASSERT_EQ(D3D_OK, clone->SetVector("Tint", &blue));
    ASSERT_EQ(D3D_OK, effect_->SetFloat("Scale", 4.0f));
    ASSERT_EQ(D3D_OK, clone->SetTechnique("Flat"));
    EXPECT_EQ((std::vector<float>{1, 0, 0, 1}), Floats(effect_.Get(), "Tint", 4));
    EXPECT_EQ(std::vector<float>{1.0f}, Floats(clone.Get(), "Scale", 1));
    EXPECT_EQ(effect_->GetTechniqueByName("Textured"), effect_->GetCurrentTechnique());

    // The texture outlives the original's hold on it, and Begin state is per effect.
    ASSERT_EQ(D3D_OK, effect_->SetTexture("Image", nullptr));
    // The original has just dropped the texture, so the two remaining references are this test's
    // and the one the clone took when it was made.
    texture->AddRef();
    EXPECT_EQ(2u, texture->Release()) << "ours and the clone's";
    UINT passes = 0;
    ASSERT_EQ(D3D_OK, effect_->Begin(&passes, 0));
    // The original is still between Begin and End here, and the clone can begin all the same. It
    // overwrites passes with 1, the pass count of Flat, where the original has 2 for Textured. The
    // two are ended in reverse order, so each End undoes its own Begin.
    EXPECT_EQ(D3D_OK, clone->Begin(&passes, 0));
    EXPECT_EQ(1u, passes);
    EXPECT_EQ(D3D_OK, clone->End());
    EXPECT_EQ(D3D_OK, effect_->End());
}

// The flag is fixed at creation, so this test makes its own effect instead of using the fixture's.
TEST_F(EffectParameters, AnEffectMadeNotCloneableRefusesToBeCloned)
{
    // Copied into a string to get the length that D3DXCreateEffect takes next to the pointer.
    const std::string text = fxtest::kTintEffect;
    Ref<ID3DXEffect> effect;
    ASSERT_EQ(D3D_OK, D3DXCreateEffect(device_.Get(), text.data(), static_cast<UINT>(text.size()), nullptr,
                                       nullptr, D3DXFX_NOT_CLONEABLE, nullptr, effect.Out(), nullptr));
    Ref<ID3DXEffect> clone;
    EXPECT_EQ(D3DERR_INVALIDCALL, effect->CloneEffect(device_.Get(), clone.Out()));
    // A refused clone leaves the output empty, so a caller has nothing to release.
    EXPECT_FALSE(clone);
}

// Creates the effect from the file alone and looks its names up one by one. The lookups do not
// stop at a failure, so one run lists all the missing names.
TEST(EffectFile, AblurHasEveryTechniqueAndParameterTheGameNames)
{
    d3d9test::TestDevice device(fxtest::DeviceOf(D3D9Backend::Null));
    ASSERT_TRUE(device.Created());
    Ref<ID3DXEffect> effect;
    Ref<ID3DXBuffer> errors;
    ASSERT_EQ(D3D_OK, D3DXCreateEffectFromFileA(device.Get(), fxtest::AblurPath().c_str(), nullptr, nullptr,
                                                0, nullptr, effect.Out(), errors.Out()))
        << fxtest::BufferText(errors.Get());
    for (const char* technique :
         {"Downsample4x4", "BlurDynamicHQ", "BlurDynamic", "BlurGenericHQ", "BlurGeneric", "AlphaCircles",
          "PassThroughColor", "LineRender", "PerPixelBlur", "PerPixelBlurAlpha"})
        EXPECT_NE(nullptr, effect->GetTechniqueByName(technique)) << technique;
    for (const char* parameter : {"arrSampleWeightsOffsets", "g_tex0", "g_tex1", "g_linetex", "g_iNumCircles",
                                  "g_arrvCircles", "Color", "mat", "g_fLerpAmount"})
        EXPECT_NE(nullptr, effect->GetParameterByName(nullptr, parameter)) << parameter;
    // The same 64 floats serve both calls: the vector call reads them as 16 vectors of four, which
    // is exactly the whole buffer. Both calls must succeed.
    const float tooMany[64] = {};
    EXPECT_EQ(D3D_OK, effect->SetFloatArray("arrSampleWeightsOffsets", tooMany, 64));
    EXPECT_EQ(D3D_OK,
              effect->SetVectorArray("g_arrvCircles", reinterpret_cast<const D3DXVECTOR4*>(tooMany), 16));
}

// A path that cannot be opened gives D3DERR_NOTFOUND and no effect, and the error buffer is still
// filled in.
TEST(EffectFile, AMissingFileFailsWithItsName)
{
    d3d9test::TestDevice device(fxtest::DeviceOf(D3D9Backend::Null));
    Ref<ID3DXEffect> effect;
    Ref<ID3DXBuffer> errors;
    EXPECT_EQ(D3DERR_NOTFOUND, D3DXCreateEffectFromFileA(device.Get(), "/nonexistent/None.fx", nullptr,
                                                         nullptr, 0, nullptr, effect.Out(), errors.Out()));
    EXPECT_FALSE(effect);
    // The caller's full path has to appear in the message, which may have other text around it.
    EXPECT_NE(std::string::npos, fxtest::BufferText(errors.Get()).find("/nonexistent/None.fx"));
}

} // namespace
