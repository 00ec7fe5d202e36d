// Drawing a render object: the matrices and camera its effect gets, a draw for every pass, nothing
// without an effect, and the references it holds on effects and textures.

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Render/RenderObject.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/tests/Graphics/RenderTestSupport.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/Effect/D3DXEffectCommon.h"
#include "testkit/graphics/RecordingEffect.h"

#include <memory>

namespace
{

using graphics_test::RenderTest;
using testkit::RecordingEffect;

// Each test builds one quad, hands it a RecordingEffect or a cached effect, and compares what the
// effect and the null device recorded with values worked out in the test. Parameters are set by
// name, so the list given to RecordingEffect decides which values Render can pass on. A new effect
// starts with a reference that belongs to the test; SetEffect makes the object hold another, so
// the test still has to call Release. Objects sit in an ObjectPtr and let go of their effect and
// texture when it leaves scope.
struct DeleteObject
{
    void operator()(CRenderObject* object) const { delete object; }
};
using ObjectPtr = std::unique_ptr<CRenderObject, DeleteObject>;

// Compares element by element within 1e-5, because products worked out here and inside Render may
// round differently. A failure prints the name, row and column, so "World 30" is row 3, column 0.
void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, const char* name)
{
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(expected.m[row][column], actual.m[row][column], 1e-5f)
                << name << " " << row << column;
    }
}

class RenderObjectsDrawTest : public RenderTest
{
protected:
    // Gives a quad centred on the origin whose full edges of 2 put its corners at -1 and 1. No
    // texture is loaded here; a test that needs one calls LoadTexture itself.
    ObjectPtr TexturedQuad()
    {
        ObjectPtr quad(new CRenderObject());
        quad->CreateQuad(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(0, 2, 0));
        return quad;
    }
};

TEST_F(RenderObjectsDrawTest, RenderSetsTheSevenParametersAndDrawsEveryPass)
{
    WriteTexture("Data/Textures/Plain.dds", 4, 4, 0xFF336699u);
    ObjectPtr quad = TexturedQuad();
    ASSERT_EQ(1, quad->LoadTexture("Plain.dds"));
    // The second argument is the number of passes, so one Render has to give two BeginPass and
    // EndPass pairs and two draws.
    auto* effect = new RecordingEffect(
        {"BaseTexture", "World", "View", "Projection", "WorldViewProj", "WorldView", "CamPos"}, 2);
    quad->SetEffect(effect);
    // The world matrix is a plain field of the object, and Render reads it at draw time. A
    // translation, a rotation and an off-centre projection are used because they do not commute,
    // so a product taken in the wrong order shows up.
    D3DXMatrixTranslation(&quad->m_matWorld, 1, 2, 3);
    D3DXMATRIX view;
    D3DXMATRIX projection;
    D3DXMatrixRotationZ(&view, 0.5f);
    D3DXMatrixOrthoOffCenterLH(&projection, 0, 1920, 0, 1080, 0, 10);
    m_Device->SetViewMatrix(view);
    m_Device->SetProjectionMatrix(projection);
    m_Device->SetCameraPosition(D3DXVECTOR3(7, 8, 9));
    // Drops whatever the setup logged, so the two draws counted below can come from Render alone.
    ClearDraws();

    EXPECT_EQ(1, quad->Render(1));

    D3DXMATRIX worldView;
    D3DXMATRIX worldViewProjection;
    // Vectors are rows in D3DX, so the order is world, then view, then projection; WorldViewProj
    // reuses the WorldView product.
    D3DXMatrixMultiply(&worldView, &quad->m_matWorld, &view);
    D3DXMatrixMultiply(&worldViewProjection, &worldView, &projection);
    ExpectMatrixNear(quad->m_matWorld, effect->matrices["World"], "World");
    ExpectMatrixNear(view, effect->matrices["View"], "View");
    ExpectMatrixNear(projection, effect->matrices["Projection"], "Projection");
    ExpectMatrixNear(worldView, effect->matrices["WorldView"], "WorldView");
    ExpectMatrixNear(worldViewProjection, effect->matrices["WorldViewProj"], "WorldViewProj");
    EXPECT_EQ((std::vector<float>{7, 8, 9}), effect->floats["CamPos"]);
    EXPECT_EQ(quad->GetTexture(), effect->textureHandles["BaseTexture"]);
    // A single entry shows that Begin ran once for both passes. With these flags the effect
    // neither saves nor restores device state, so what a pass sets stays set after End.
    EXPECT_EQ((std::vector<DWORD>{D3DXFX_DONOTSAVESTATE | D3DXFX_DONOTSAVESHADERSTATE}), effect->beginFlags);
    EXPECT_EQ((std::vector<std::string>{"Begin", "BeginPass 0", "EndPass", "BeginPass 1", "EndPass", "End"}),
              effect->journal);
    const auto draws = Draws(D3D9LogKind::DrawIndexedPrimitive);
    ASSERT_EQ(2u, draws.size());
    // Both passes repeat the same whole quad: four vertices, two triangles, starting at index 0.
    for (const D3D9DrawRecord& draw : draws)
    {
        EXPECT_EQ(D3DPT_TRIANGLELIST, draw.PrimitiveType);
        EXPECT_EQ(4u, draw.NumVertices);
        EXPECT_EQ(2u, draw.PrimitiveCount);
        EXPECT_EQ(0u, draw.StartIndex);
        EXPECT_EQ(sizeof(TRenderVertex), draw.StreamStrides[0]);
        EXPECT_EQ(D3DPtrOf<IDirect3DVertexDeclaration9>(m_Device->GetRenderObjectDeclaration()),
                  draw.Declaration);
    }
    // Gives up the test's own reference; the quad still holds one until it is destroyed at the end
    // of the scope.
    effect->Release();
}

TEST_F(RenderObjectsDrawTest, WithoutTheBaseTextureFlagOrAParameterNothingIsSetThroughIt)
{
    WriteTexture("Data/Textures/Plain.dds", 4, 4, 0xFF336699u);
    ObjectPtr quad = TexturedQuad();
    quad->LoadTexture("Plain.dds");
    auto* effect = new RecordingEffect({"BaseTexture", "World"});
    quad->SetEffect(effect);
    // With 0 the texture is held back although one is loaded and the effect has a BaseTexture
    // parameter. The matrices do not depend on the flag, so World is still set, while the
    // parameters the effect lacks are skipped.
    quad->Render(0);
    EXPECT_EQ(0u, effect->textureHandles.size());
    EXPECT_EQ(1u, effect->matrices.size());
    EXPECT_EQ(0u, effect->floats.size());
    effect->Release();
}

TEST_F(RenderObjectsDrawTest, WithoutAnEffectNothingIsDrawn)
{
    ObjectPtr quad = TexturedQuad();
    ClearDraws();
    // Having no effect is not an error: Render still returns 1 and simply issues no draw.
    EXPECT_EQ(1, quad->Render(1));
    EXPECT_TRUE(Draws(D3D9LogKind::DrawIndexedPrimitive).empty());
}

TEST_F(RenderObjectsDrawTest, LoadingATextureAgainReleasesTheFirstHandle)
{
    WriteTexture("Data/Textures/A.dds", 4, 4, 0xFF0000FFu);
    WriteTexture("Data/Textures/B.dds", 8, 8, 0xFF00FF00u);
    ObjectPtr quad = TexturedQuad();
    const int handles = m_Device->GetTextureHandleCount();
    ASSERT_EQ(1, quad->LoadTexture("A.dds"));
    CTextureHandle* first = quad->GetTexture();
    // The extra reference keeps the first handle alive after the object drops it, so its count can
    // still be read. A count of 1 then means that the test is the last holder.
    first->AddRef();
    ASSERT_EQ(1, quad->LoadTexture("B.dds"));
    EXPECT_NE(first, quad->GetTexture());
    EXPECT_EQ(1, first->GetRefCount()) << "the object let go of the first handle";
    first->Release();
    EXPECT_EQ(handles + 1, m_Device->GetTextureHandleCount());
    // A failed load also drops the texture held before: the object is left with none, and the
    // handle count falls back to where it began.
    EXPECT_EQ(0, quad->LoadTexture("Missing.dds"));
    EXPECT_EQ(nullptr, quad->GetTexture());
    EXPECT_EQ(handles, m_Device->GetTextureHandleCount());
}

TEST_F(RenderObjectsDrawTest, EffectsFromTheCacheAreHeldOnceAndGivenBack)
{
    // GetEffect hands the caller a reference, which the Release at the end gives back. The count
    // read next already includes it and serves as the baseline.
    CBaseEffect* cached = m_Device->GetEffect("BasicEffect.fx");
    ASSERT_NE(nullptr, cached);
    const int references = cached->GetRefCount();
    {
        ObjectPtr quad = TexturedQuad();
        ASSERT_EQ(1, quad->LoadEffect("BasicEffect.fx"));
        EXPECT_EQ(cached, quad->GetEffect());
        EXPECT_EQ(references + 1, cached->GetRefCount());
        // Loading the same effect again must not add up: the count stays one above the baseline,
        // or the effect would outlive the objects that use it.
        ASSERT_EQ(1, quad->LoadEffect("BasicEffect.fx"));
        EXPECT_EQ(references + 1, cached->GetRefCount());
    }
    EXPECT_EQ(references, cached->GetRefCount());
    cached->Release();
}

TEST_F(RenderObjectsDrawTest, AClonedEffectIsTheObjectsOwn)
{
    auto* effect = new RecordingEffect({"World"});
    ObjectPtr quad = TexturedQuad();
    ASSERT_EQ(1, quad->SetEffectClone(effect));
    EXPECT_NE(effect, quad->GetEffect());
    // The clone's one reference is the object's, so the test has just the original to release.
    EXPECT_EQ(1, quad->GetEffect()->GetRefCount());
    EXPECT_EQ(1, effect->clones);
    effect->Release();
}

} // namespace
